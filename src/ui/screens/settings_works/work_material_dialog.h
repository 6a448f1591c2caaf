#pragma once

#include "domain/entities/base_store_result_entity.h"
#include "domain/entities/setting_work_material_entity.h"
#include "ui/screens/settings_materials/catalogue_screen_holders.h"
#include "ui/widgets/page.h"

#include <QList>

#include <memory>
#include <optional>

class AppBar;
class QLabel;
class QLineEdit;
class QPushButton;
class TypeAheadField;

enum class WorkMaterialDialogType { add = 0, edit = 1 };

// The material norm dialog of the work form, pushed as a modal page: adds a norm to
// the work's edit buffer, or changes the numbers of one in it. The material comes
// from the catalogue or, when adding, from the retailer (stored as a new catalogue
// material when picked).
class WorkMaterialDialog : public Page {
    Q_OBJECT
public:
    WorkMaterialDialog(SettingWorkEntity work, std::shared_ptr<SettingWorkMaterialEntity> norm,
        WorkMaterialDialogType type, CatalogueScreenHolders holders, QWidget* parent = nullptr);
    ~WorkMaterialDialog() override;

    void retranslate() override;

    TypeAheadField* materialField() const { return m_material; }
    QLineEdit* consumptionField() const { return m_consumption; }
    QLineEdit* amountField() const { return m_amount; }
    QLabel* unitLabel() const { return m_unitLabel; }
    QLabel* workUnitLabel() const { return m_workUnit; }
    QLabel* materialError() const { return m_materialError; }
    QLabel* consumptionError() const { return m_consumptionError; }
    QLabel* amountError() const { return m_amountError; }
    const std::optional<SettingMaterialEntity>& chosenMaterial() const { return m_chosen; }

    void setRetailerStore(std::optional<BaseStoreResultEntity> store) { m_store = std::move(store); }
    // The suggestions for a text, as the field lists them: catalogue materials
    // (SettingMaterialEntity), then, when adding, retailer products (ItemEntity).
    QCoro::Task<QList<QVariant>> suggestions(QString text);
    // False when refused (no material when adding, a number that is not one, a work
    // amount of 0 or less).
    bool save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> loadStore();
    QCoro::Task<> choose(QVariant value);
    void setChosen(const SettingMaterialEntity& material);
    void showUnits();

    SettingWorkEntity m_work;
    std::shared_ptr<SettingWorkMaterialEntity> m_norm;
    WorkMaterialDialogType m_type;
    CatalogueScreenHolders m_holders;
    std::optional<SettingMaterialEntity> m_chosen;
    std::optional<BaseStoreResultEntity> m_store;
    bool m_started = false;

    AppBar* m_bar = nullptr;
    QPushButton* m_action = nullptr;
    TypeAheadField* m_material = nullptr;
    QLabel* m_materialError = nullptr;
    QLabel* m_heading = nullptr;
    QLineEdit* m_consumption = nullptr;
    QLabel* m_unitLabel = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_workUnit = nullptr;
    QLabel* m_consumptionError = nullptr;
    QLabel* m_amountError = nullptr;
};
