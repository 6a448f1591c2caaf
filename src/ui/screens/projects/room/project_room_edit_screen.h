#pragma once

#include "bloc/room_edit/room_edit_state.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/page.h"

#include <QPointer>
#include <QVariant>

#include <memory>
#include <optional>

class AppBar;
class LoaderWidget;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QPushButton;
class RoomEditBloc;

// The room editor ("projects/detail/room/edit"): three tabs (data, works,
// materials) over the shared room editor holder, with the calculator, "recalculate"
// and Save. Leaving with edits asks as every form does (Page::askToSaveOnLeave); a
// save tells the sync engine, the project and its room list, then closes the page.
class ProjectRoomEditScreen : public Page {
    Q_OBJECT
public:
    enum Tab { DataTab, WorksTab, MaterialsTab };

    ProjectRoomEditScreen(std::optional<qint64> projectId, std::optional<qint64> roomId, QVariant initialSketch = {},
        QWidget* parent = nullptr);
    ~ProjectRoomEditScreen() override;

    void retranslate() override;

    bool isLoading() const;
    int currentTab() const;
    void setCurrentTab(int tab);
    // The widget of the tab in view (made anew each time the tab is shown).
    QWidget* tabContent() const;
    QTabBar* tabBar() const { return m_tabs; }
    QPushButton* saveButton() const { return m_save; }
    AppBar* bar() const { return m_bar; }
    QString title() const;
    void recalculate();
    void save();
    // Leaves without saving: the holder undoes what was stored on the way, then the
    // page closes.
    void discard();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onState();
    void showTab(int tab);
    void closeScreen();

    std::optional<qint64> m_projectId;
    std::optional<qint64> m_roomId;
    QVariant m_initialSketch;
    std::shared_ptr<RoomEditBloc> m_bloc;
    RoomPtr m_room;
    bool m_started = false;
    bool m_sketchOpened = false;
    bool m_closing = false;
    bool m_initProbe = false;
    AppBar* m_bar = nullptr;
    QToolButton* m_calculator = nullptr;
    QToolButton* m_menu = nullptr;
    QPushButton* m_save = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    LoaderWidget* m_loader = nullptr;
    QWidget* m_tabHost = nullptr;
    QPointer<QWidget> m_tabContent;
    FormChanges m_changes;
};
