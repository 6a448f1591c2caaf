#pragma once

#include "bloc/room_edit/room_edit_state.h"
#include "ui/widgets/page.h"

#include <QPointer>
#include <QVariant>

#include <memory>
#include <optional>

class AppBar;
class LoaderWidget;
class QDialog;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QPushButton;
class RoomEditBloc;

// The room editor ("projects/detail/room/edit"): three tabs (data, works,
// materials) over the shared room editor holder, with the calculator, "recalculate"
// and Save. Leaving asks whether to save; a save tells the sync engine, the project
// and its room list, then closes the page.
class ProjectRoomEditScreen : public Page {
    Q_OBJECT
public:
    enum Tab { DataTab, WorksTab, MaterialsTab };

    ProjectRoomEditScreen(std::optional<qint64> projectId, std::optional<qint64> roomId, QVariant initialSketch = {},
        QWidget* parent = nullptr);
    ~ProjectRoomEditScreen() override;

    void retranslate() override;
    // Never lets the page go by itself: opens the leave dialog instead.
    QCoro::Task<bool> willPop() override;

    bool isLoading() const;
    int currentTab() const;
    void setCurrentTab(int tab);
    // The widget of the tab in view (made anew each time the tab is shown).
    QWidget* tabContent() const;
    QTabBar* tabBar() const { return m_tabs; }
    QDialog* leaveDialog() const;
    QPushButton* saveButton() const { return m_save; }
    QString title() const;
    void recalculate();
    void save();
    void openLeaveDialog();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onState();
    void showTab(int tab);
    void closeDialog();
    void closeScreen();

    std::optional<qint64> m_projectId;
    std::optional<qint64> m_roomId;
    QVariant m_initialSketch;
    std::shared_ptr<RoomEditBloc> m_bloc;
    RoomPtr m_room;
    bool m_started = false;
    bool m_dialogFlag = false;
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
    QPointer<QDialog> m_dialog;
};
