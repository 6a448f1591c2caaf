#pragma once

#include "core/services/sync_engine.h"
#include "domain/entities/applicability_blocking_project.h"
#include "ui/screens/settings_works/works_catalogue_holders.h"
#include "ui/widgets/page.h"

#include <QList>

class AppBar;
class LoaderWidget;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class ReorderableListSimple;
class SpeedDial;

// The top page of the works catalogue ("settings/works/applicabilities"): the
// sections in their order, a search over all works, drag reorder, the section menus
// and the catalogue-wide server actions.
class SettingsWorksApplicabilitiesScreen : public Page {
    Q_OBJECT
public:
    explicit SettingsWorksApplicabilitiesScreen(WorksCatalogueHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsWorksApplicabilitiesScreen() override;

    void retranslate() override;

    const QList<SettingApplicabilityEntity>& applicabilities() const { return m_applicabilities; }
    QLineEdit* searchField() const { return m_search; }
    QToolButton* menuButton() const { return m_menu; }
    SpeedDial* addButton() const { return m_add; }
    ReorderableListSimple* list() const { return m_list; }
    LoaderWidget* loader() const { return m_loader; }
    bool isBusy() const { return m_busy; }
    // The rows' own widgets (title, badge, menu), in list order.
    QList<QWidget*> rows() const { return m_rows; }

    // The row actions, as the row menus call them.
    void openApplicability(int index);
    void editApplicability(int index);
    void deleteApplicability(int index);
    // The main menu's actions.
    void exportWorks();
    void exportWorksExcel();
    void importWorks();
    void importWorksExcel();
    void uploadToServer();
    // Opens the sync data page with the request.
    void openSyncData(const SyncRequest& request);
    void downloadFromServer();
    void deleteAllWorks();
    // The assistant's microphone calls this after it changed the catalogue.
    void refreshFromAssistant() { load(); }
    // A drop reported by the list.
    void reorder(int oldIndex, int newIndex);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectHolders();
    void load();
    void onWorksState();
    void onSectionsState();
    void onSyncState();
    void showList();
    void showBlockedProjects(const QList<ApplicabilityBlockingProject>& projects);
    // The import mode the user picks ("replace", "insert", "merge"), or nothing.
    std::optional<QString> chooseImportMode();
    QRect shareOrigin() const;

    WorksCatalogueHolders m_holders;
    bool m_connected = false;
    bool m_shownOnce = false;
    QList<SettingApplicabilityEntity> m_applicabilities;
    bool m_loaded = false;
    bool m_busy = false;
    QString m_busyText;

    AppBar* m_bar = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_menu = nullptr;
    QStackedWidget* m_body = nullptr;
    LoaderWidget* m_loader = nullptr;
    ReorderableListSimple* m_list = nullptr;
    SpeedDial* m_add = nullptr;
    QList<QWidget*> m_rows;
};
