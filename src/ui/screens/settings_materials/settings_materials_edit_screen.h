#pragma once

#include "domain/entities/base_store_result_entity.h"
#include "domain/entities/item_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "ui/screens/settings_materials/catalogue_screen_holders.h"
#include "ui/widgets/page.h"

#include <QList>
#include <QStringList>

#include <optional>

class AppBar;
class MyFloatButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TypeAheadField;

// The material form ("settings/materials/edit"): title (typed, or a retailer product
// picked from the suggestions), unit, count, price, the picture and the works that
// use the material.
class SettingsMaterialsEditScreen : public Page {
    Q_OBJECT
public:
    SettingsMaterialsEditScreen(std::optional<SettingRubricEntity> rubric,
        std::optional<SettingMaterialEntity> material, CatalogueScreenHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsMaterialsEditScreen() override;

    void retranslate() override;

    const SettingMaterialEntity& material() const { return m_material; }
    TypeAheadField* titleField() const { return m_title; }
    QComboBox* unitChoice() const { return m_unit; }
    QLineEdit* countField() const { return m_count; }
    QLineEdit* priceField() const { return m_price; }
    QLabel* titleError() const { return m_titleError; }
    QLabel* countError() const { return m_countError; }
    QLabel* priceError() const { return m_priceError; }
    // Titles of the "used in works" rows; empty while loading or when none.
    QStringList usedInTitles() const { return m_usedTitles; }
    bool usedInLoaded() const { return m_usedLoaded; }
    void openWork(int index);
    // The retailer store the suggestions ask (read from the preferences on the first show).
    void setRetailerStore(std::optional<BaseStoreResultEntity> store) { m_store = std::move(store); }
    // The retailer products for the text (none without a store).
    QCoro::Task<QList<ItemEntity>> productSuggestions(QString text);
    // Replaces the form's material by a new one made from the product.
    QCoro::Task<> pickProduct(ItemEntity product);
    // False when something is refused (empty title, a count or price that is not a number).
    bool save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGridLayout* buildFields(QWidget* form, bool stored);
    QCoro::Task<> loadUsedIn();
    QCoro::Task<> loadStore();
    void showUsedIn();
    void chooseUnit(int index);

    std::optional<SettingRubricEntity> m_rubric;
    SettingMaterialEntity m_material;
    CatalogueScreenHolders m_holders;
    bool m_started = false;
    std::optional<BaseStoreResultEntity> m_store;
    bool m_usedLoaded = false;
    QList<std::pair<SettingApplicabilityEntity, SettingWorkEntity>> m_used;
    QStringList m_usedTitles;

    AppBar* m_bar = nullptr;
    TypeAheadField* m_title = nullptr;
    QLabel* m_titleError = nullptr;
    QLabel* m_unitLabel = nullptr;
    QComboBox* m_unit = nullptr;
    QLabel* m_countLabel = nullptr;
    QLineEdit* m_count = nullptr;
    QLabel* m_countError = nullptr;
    QLabel* m_priceLabel = nullptr;
    QLineEdit* m_price = nullptr;
    QLabel* m_priceError = nullptr;
    QVBoxLayout* m_pictureBox = nullptr;
    QWidget* m_picture = nullptr;
    QWidget* m_usedHost = nullptr;
    QVBoxLayout* m_usedRows = nullptr;
    MyFloatButton* m_save = nullptr;
};
