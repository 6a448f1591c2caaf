#pragma once

#include "domain/entities/user_entity.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class AppBar;
class Page;
class PreferenceStorage;
class QLabel;
class QVariantAnimation;
#include "core/services/user_session.h"
#include "ui/widgets/tour_overlay.h"
struct UserSessionState;

// One entry of the side menu: a picture, a label and the route it opens.
class DrawerEntry : public QWidget {
    Q_OBJECT
public:
    DrawerEntry(QString route, QString picture, bool first, QWidget* parent);
    QString route() const { return m_route; }
    void setLabel(const QString& label);
    QString label() const;
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_route;
    QLabel* m_text = nullptr;
    bool m_selected = false;
};

// The side menu of the main screens: who is signed in, one entry per area, and the
// program's version. It slides in over a dimmed barrier from the app bar's menu
// button; the hosting page passes the route name it is registered under, so that
// the entry of that route is marked and only closes the menu. The first time a
// signed-in user opens it, a guided tour points at four entries.
class DrawerWidget : public QWidget {
    Q_OBJECT
public:
    DrawerWidget(const QString& routeName, Page* host);
    ~DrawerWidget() override;

    // Makes the menu of `host` and puts its button at the front of `bar`.
    static DrawerWidget* attach(Page* host, AppBar* bar, const QString& routeName);

    void open();
    void close();
    bool isOpen() const { return m_open; }
    // The panel is still sliding in or out.
    bool isSliding() const;
    QString routeName() const { return m_routeName; }

    DrawerEntry* entry(const QString& route) const;
    QList<DrawerEntry*> entries() const { return m_entries; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* versionLabel() const { return m_version; }
    TourOverlay* tour() const { return m_tour; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void showHeader();
    void onUserState(const UserSessionState& state);
    void entryTapped(const QString& route);
    void nameTapped();
    bool stillOpen(int generation) const { return m_open && generation == m_generation; }
    QCoro::Task<> checkTour(int generation, bool userArrived);
    void showTutorial();
    void initTutorial();
    QCoro::Task<> showTourLater(int generation);
    std::shared_ptr<PreferenceStorage> storage() const;
    void placePanel(qreal shown);

    QString m_routeName;
    // A plain widget pointer: the menu may outlive the page part of its host while the
    // host is being destroyed.
    QPointer<QWidget> m_host;
    QWidget* m_panel = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_version = nullptr;
    QList<DrawerEntry*> m_entries;
    QVariantAnimation* m_slide = nullptr;
    QPointer<UserSession> m_session;
    std::optional<UserEntity> m_user;
    bool m_open = false;
    int m_generation = 0;
    bool m_tutorialStarted = false;
    QPointer<TourOverlay> m_tour;
};
