#pragma once

#include "domain/repositories/preference_storage/preference_keys.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class PreferenceStorage;
class QPushButton;

// One stop of a guided tour: the widget it points at and the text shown below it.
struct TourTarget {
    QString identifier;
    QPointer<QWidget> widget;
    QString text;
};

// A guided tour over a window: the window dimmed black at 80 %, a rounded cut-out
// around the current target, its text in white below it, and a skip control at the
// bottom right. A click anywhere moves to the next target; after the last one the
// tour finishes. Either way the overlay then deletes itself. While the current
// target is hidden (another page opened over its own) the overlay is hidden too.
class TourOverlay : public QWidget {
    Q_OBJECT
public:
    TourOverlay(QList<TourTarget> targets, const QString& skipLabel, QWidget* window);

    // Stores `flag` = true in `storage` when the tour finishes or is skipped, so that
    // the screen plays it once.
    void rememberIn(std::shared_ptr<PreferenceStorage> storage, PreferenceKey<bool> flag);

    // Shows the first target (targets that are gone are passed over).
    void start();
    int currentIndex() const { return m_index; }
    QString currentIdentifier() const;
    QPushButton* skipButton() const { return m_skip; }
    // The cut-out of the current target, in the overlay's coordinates.
    QRectF holeRect() const;

    void next();
    void skip();

Q_SIGNALS:
    void finished();
    void skipped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void end();
    QWidget* currentTarget() const;

    QList<TourTarget> m_targets;
    int m_index = -1;
    QPushButton* m_skip = nullptr;
    bool m_ended = false;
};
