#pragma once

#include "domain/entities/complex_entity.h"

#include <QList>
#include <QPainterPath>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;
class RoomEditBloc;

// The room data tab's list of drawn outlines: a card per outline (a small drawing,
// the height and the six measures, a menu to edit or delete it) and the buttons
// that start a new one in either editor. Rebuilt whenever the room editor answers.
class RoomDataComplexWidget : public QWidget {
    Q_OBJECT
public:
    explicit RoomDataComplexWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent = nullptr);

    // The editor route that opens the outline at `index`: the sketch editor's for an
    // outline it wrote, the wall-based editor's otherwise.
    QString editRoute(int index) const;
    void edit(int index);
    // Asks first; only a confirmation deletes.
    void remove(int index);
    void addNew(bool secondGeneration);

    QList<QWidget*> cards() const;
    QPushButton* addButton() const { return m_add; }
    QPushButton* addV2Button() const { return m_addV2; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    QWidget* makeCard(int index, const ComplexEntity& outline);

    std::shared_ptr<RoomEditBloc> m_bloc;
    QLabel* m_heading = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_addV2 = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
};

// The 100 × 100 drawing of an outline on a card: the outline scaled to 90 % of the
// box, centred, white with a grey wall line edged in black, on light grey. An
// outline without corners shows the grey box alone.
class ComplexPreview : public QWidget {
    Q_OBJECT
public:
    explicit ComplexPreview(ComplexEntity outline, QWidget* parent = nullptr);
    // The outline's path placed in a box of `side` (empty without corners).
    static QPainterPath placedPath(const ComplexEntity& outline, double side);
    QSize sizeHint() const override { return {100, 100}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ComplexEntity m_outline;
};
