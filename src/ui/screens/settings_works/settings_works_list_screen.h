#pragma once

#include "ui/screens/settings_works/works_catalogue_holders.h"
#include "ui/widgets/list_page.h"

#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SpeedDial;

// The works of one section and work type, with a live search over their titles;
// opened from the sections page with its search text.
class SettingsWorksListScreen : public ListPage {
    Q_OBJECT
public:
    SettingsWorksListScreen(SettingApplicabilityEntity applicability, QString searchText,
        WorksCatalogueHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsWorksListScreen() override;

    void retranslate() override;

    int workType() const { return m_type; }
    const std::optional<QList<SettingWorkEntity>>& works() const { return m_works; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* installationButton() const { return m_installation; }
    QPushButton* demolitionButton() const { return m_demolition; }
    SpeedDial* addButton() const { return m_add; }
    QString titleText() const;
    // Per row: the label, the title, the unit-and-price line and the count line.
    QList<QStringList> rowTexts() const;

    // The assistant's microphone calls this after it changed the catalogue.
    void refreshFromAssistant();
    void changeType();
    void syncWork(int index);
    void editWork(int index);
    void deleteWork(int index);

protected:
    bool connectHolders() override;
    void reload() override;
    void offerTour() override;

private:
    void load();
    void onWorksState();
    void onSyncState();
    void showWorks();
    void openForm(const SettingWorkEntity* work, bool group);

    SettingApplicabilityEntity m_applicability;
    WorksCatalogueHolders m_holders;
    int m_type = 0;
    std::optional<QList<SettingWorkEntity>> m_works;

    QLineEdit* m_search = nullptr;
    QPushButton* m_installation = nullptr;
    QPushButton* m_demolition = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QList<QStringList> m_rowTexts;
    SpeedDial* m_add = nullptr;
    QWidget* m_firstMenu = nullptr;
};
