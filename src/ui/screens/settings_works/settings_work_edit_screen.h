#pragma once

#include "domain/entities/setting_step_entity.h"
#include "domain/entities/setting_work_material_entity.h"
#include "ui/screens/settings_materials/catalogue_screen_holders.h"
#include "ui/screens/settings_works/work_form.h"
#include "ui/screens/settings_works/works_catalogue_holders.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

// The work form ("settings/works/edit"): name, stage, type, unit, the two prices, the
// sill and TOP flags and the material norms. Norms live in the works holder's edit
// buffer until the work is saved.
class SettingsWorkEditScreen : public WorkForm {
    Q_OBJECT
public:
    SettingsWorkEditScreen(SettingApplicabilityEntity applicability, std::optional<SettingWorkEntity> work,
        CatalogueScreenHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsWorkEditScreen() override;

    void retranslate() override;

    const SettingWorkEntity& work() const { return m_work; }
    QComboBox* stageChoice() const { return m_stage; }
    QLineEdit* priceField() const { return m_price; }
    QLineEdit* priceExecField() const { return m_priceExec; }
    QLabel* priceError() const { return m_priceError; }
    QLabel* priceExecError() const { return m_priceExecError; }
    QCheckBox* sillSwitch() const { return m_sill; }
    QCheckBox* topSwitch() const { return m_top; }
    // Per norm card: the material's title and the usage line.
    QList<QStringList> normTexts() const { return m_normTexts; }

    void save();
    void openNorm(int index); // -1: a new norm
    void deleteNorm(int index);

private:
    void buildPrices(QGridLayout* grid);
    void connectHolders();
    void onWorksState();
    void showStages();
    void showNorms();

    CatalogueScreenHolders m_holders;
    bool m_connected = false;
    bool m_saving = false;
    QList<SettingStepEntity> m_steps;
    QList<std::shared_ptr<SettingWorkMaterialEntity>> m_norms;
    QList<QStringList> m_normTexts;

    QLabel* m_stageLabel = nullptr;
    QComboBox* m_stage = nullptr;
    QLabel* m_priceLabel = nullptr;
    QLineEdit* m_price = nullptr;
    QLabel* m_priceError = nullptr;
    QLabel* m_priceExecLabel = nullptr;
    QLineEdit* m_priceExec = nullptr;
    QLabel* m_priceExecError = nullptr;
    QCheckBox* m_sill = nullptr;
    QCheckBox* m_top = nullptr;
};
