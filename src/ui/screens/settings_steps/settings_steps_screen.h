#pragma once

#include "domain/entities/setting_step_entity.h"
#include "ui/screens/settings_materials/catalogue_screen_holders.h"
#include "ui/widgets/name_form_page.h"
#include "ui/widgets/page.h"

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
class SettingsStepsScreen : public Page {
    Q_OBJECT
public:
    explicit SettingsStepsScreen(CatalogueScreenHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsStepsScreen() override;

    void retranslate() override;
    void visibleAgain() override;

    QStringList rowTitles() const;
    ReorderableListSimple* list() const { return m_list; }
    MyFloatButton* addButton() const { return m_add; }
    void editStep(int index);
    void deleteStep(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectHolders();
    void onStepsState();
    void showSteps();

    CatalogueScreenHolders m_holders;
    bool m_connected = false;
    bool m_tourOffered = false;
    std::optional<QList<SettingStepEntity>> m_steps;

    AppBar* m_bar = nullptr;
    QStackedWidget* m_body = nullptr;
    LoaderWidget* m_loader = nullptr;
    ReorderableListSimple* m_list = nullptr;
    MyFloatButton* m_add = nullptr;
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
    SettingStepEntity m_step;
    CatalogueScreenHolders m_holders;
};
