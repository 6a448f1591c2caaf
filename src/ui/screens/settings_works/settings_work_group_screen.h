#pragma once

#include "domain/entities/setting_work_group_entity.h"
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
class SettingsWorkGroupScreen : public Page {
    Q_OBJECT
public:
    SettingsWorkGroupScreen(SettingApplicabilityEntity applicability, std::optional<SettingWorkEntity> work,
        WorksCatalogueHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsWorkGroupScreen() override;

    void retranslate() override;

    bool isLoading() const { return m_loading; }
    QLineEdit* nameField() const { return m_name; }
    QLabel* nameError() const { return m_nameError; }
    QComboBox* typeChoice() const { return m_type; }
    QComboBox* unitChoice() const { return m_unit; }
    QPushButton* addMemberButton() const { return m_addMember; }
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

    SettingApplicabilityEntity m_applicability;
    SettingWorkEntity m_work;
    WorksCatalogueHolders m_holders;
    bool m_connected = false;
    bool m_loading = true;
    std::optional<QList<SettingWorkGroupEntity>> m_members;
    QList<QStringList> m_memberTexts;

    AppBar* m_bar = nullptr;
    QPushButton* m_save = nullptr;
    QStackedWidget* m_body = nullptr;
    LoaderWidget* m_loader = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QLabel* m_typeLabel = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_unitLabel = nullptr;
    QComboBox* m_unit = nullptr;
    QLabel* m_heading = nullptr;
    QPushButton* m_addMember = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QWidget* m_cardsHost = nullptr;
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
