/*
 * Declares the stage list page, whose rows can be dragged into a new order, and the form page that
 * edits a stage's name. The list page keeps the last stages received and rebuilds its rows from
 * them, and it remembers the first row's menu button for the guided tour. The form keeps a
 * complete stage and sends it to the steps holder on saving.
 */
#pragma once

#include "domain/entities/setting_step_entity.h"
#include "ui/screens/settings_materials/catalogue_screen_holders.h"
#include "ui/widgets/list_page.h"
#include "ui/widgets/name_form_page.h"

#include <QList>
#include <QStringList>

#include <optional>

class AppBar;
class LoaderWidget;
class MyFloatButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ReorderableListSimple;

// The stages list ("settings/steps"): drag to reorder, edit and delete from a row menu.
class SettingsStepsScreen : public ListPage {
    Q_OBJECT
public:
    explicit SettingsStepsScreen(CatalogueScreenHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsStepsScreen() override;

    void retranslate() override;

    QStringList rowTitles() const;
    ReorderableListSimple* list() const { return m_list; }
    // Does nothing when the index is outside the loaded list.
    void editStep(int index);
    // Asks for confirmation first, and needs resolved holders as well as a valid index.
    void deleteStep(int index);

protected:
    bool connectHolders() override;
    void reload() override;
    void offerTour() override;

private:
    void onStepsState();
    void showSteps();

    CatalogueScreenHolders m_holders;
    // No value until the first list arrives; an empty list counts as loaded.
    std::optional<QList<SettingStepEntity>> m_steps;

    ReorderableListSimple* m_list = nullptr;
    // Belongs to the first row of the current build, and is null while there are no rows.
    QToolButton* m_firstMenu = nullptr;
};

// The stage form ("settings/steps/edit"): the stage's name.
class SettingsStepsEditScreen : public NameFormPage {
    Q_OBJECT
public:
    explicit SettingsStepsEditScreen(
        std::optional<SettingStepEntity> step, CatalogueScreenHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsStepsEditScreen() override;

protected:
    Texts texts() const override;
    bool store(const QString& name) override;

private:
    // Carries the stage's other fields from opening to saving, as only the title is edited.
    SettingStepEntity m_step;
    CatalogueScreenHolders m_holders;
};
