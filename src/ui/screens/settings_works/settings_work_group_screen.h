#pragma once

#include "domain/entities/setting_work_group_entity.h"
#include "ui/screens/settings_works/work_form.h"
#include "ui/screens/settings_works/works_catalogue_holders.h"
#include "ui/widgets/page.h"

#include <QList>

#include <optional>

class AppBar;
class LoaderWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TypeAheadField;

// The group work form ("settings/works/group"): name, type, unit and members. The
// members are held by the works holder's edit buffer until the group is saved.
class SettingsWorkGroupScreen : public WorkForm {
    Q_OBJECT
public:
    SettingsWorkGroupScreen(SettingApplicabilityEntity applicability, std::optional<SettingWorkEntity> work,
        WorksCatalogueHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsWorkGroupScreen() override;

    void retranslate() override;

    QPushButton* addMemberButton() const { return addButton(); }
    // Per member card: title and the unit-and-price line.
    QList<QStringList> memberTexts() const { return m_memberTexts; }

    void save();
    void deleteMember(int position);
    void openPicker();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectHolders();
    void onWorksState();
    void showMembers();

    WorksCatalogueHolders m_holders;
    bool m_connected = false;
    std::optional<QList<SettingWorkGroupEntity>> m_members;
    QList<QStringList> m_memberTexts;
};

// The member picker of the group form: a type-ahead search over the plain works of
// the group's section and the chosen type.
class WorkGroupDialog : public Page {
    Q_OBJECT
public:
    WorkGroupDialog(SettingApplicabilityEntity applicability, qint64 type, SettingWorkEntity group,
        WorksCatalogueHolders holders, QWidget* parent = nullptr);
    ~WorkGroupDialog() override;

    void retranslate() override;

    TypeAheadField* searchField() const { return m_field; }
    const std::optional<SettingWorkEntity>& chosenWork() const { return m_chosen; }
    QLabel* hint() const { return m_hint; }
    void add();

private:
    SettingApplicabilityEntity m_applicability;
    qint64 m_type;
    SettingWorkEntity m_group;
    WorksCatalogueHolders m_holders;
    std::optional<SettingWorkEntity> m_chosen;

    AppBar* m_bar = nullptr;
    QPushButton* m_add = nullptr;
    TypeAheadField* m_field = nullptr;
    QLabel* m_hint = nullptr;
};
