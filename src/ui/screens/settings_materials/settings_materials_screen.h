#pragma once

#include "ui/screens/settings_materials/catalogue_screen_holders.h"
#include "ui/widgets/list_page.h"

#include <QList>
#include <QStringList>

#include <optional>

class NetworkPicture;
class QLabel;
class QLineEdit;
class QAbstractScrollArea;
class QToolButton;
class QVBoxLayout;

// The materials catalogue ("settings/materials", and one page per rubric level): the
// rubric's sub-rubrics while the search is empty, the materials matching the search,
// an add button, "delete unused" and a menu per material.
class SettingsMaterialsScreen : public ListPage {
    Q_OBJECT
public:
    explicit SettingsMaterialsScreen(std::optional<SettingRubricEntity> rubric = std::nullopt,
        CatalogueScreenHolders holders = {}, QWidget* parent = nullptr);
    ~SettingsMaterialsScreen() override;

    void retranslate() override;

    QLineEdit* searchField() const { return m_search; }
    QAbstractScrollArea* scrollArea() const { return m_scroll; }
    QString titleText() const;
    bool hasParent() const { return m_parent.has_value(); }
    QToolButton* leadingButton() const { return m_leading; }
    // Rubric titles shown (none while a search is typed).
    QStringList rubricTitles() const;
    // Per material row shown so far: title and "1 unit = price".
    QList<QStringList> materialTexts() const { return m_materialTexts; }
    // Rows loaded so far: the list comes a page at a time as it scrolls.
    int materialCount() const { return m_materials ? static_cast<int>(m_materials->size()) : 0; }
    bool allMaterialsLoaded() const { return m_materialsComplete; }

    void openRubric(int index);
    void goUp();
    void addMaterial();
    void syncMaterial(int index);
    void editMaterial(int index);
    void deleteMaterial(int index);
    void deleteUnused();

protected:
    bool connectHolders() override;
    // A deeper rubric page or the form may have selected something else meanwhile.
    void reload() override;
    void offerTour() override;

private:
    void onMaterialsState();
    void onRubricsState();
    void onEditState();
    void showRubrics();
    void showMaterials();
    void appendMaterialCards();
    void openMaterialMenu(int index, QWidget* anchor);
    QCoro::Task<> loadParent();

    std::optional<SettingRubricEntity> m_rubric;
    std::optional<SettingRubricEntity> m_parent;
    CatalogueScreenHolders m_holders;
    bool m_deleteUnusedSent = false;
    std::optional<QList<SettingRubricEntity>> m_rubrics;
    std::optional<QList<SettingMaterialEntity>> m_materials;
    bool m_materialsComplete = true;
    bool m_moreAsked = false; // the next page is on its way
    int m_built = 0;
    // Cards are kept and refilled: making widgets costs far more than setting texts.
    struct MaterialCard {
        QWidget* card = nullptr;
        NetworkPicture* picture = nullptr;
        QLabel* title = nullptr;
        QLabel* subtitle = nullptr;
    };
    QList<MaterialCard> m_cards;
    MaterialCard makeMaterialCard(int index);
    QList<QStringList> m_materialTexts;

    QToolButton* m_leading = nullptr;
    QToolButton* m_menu = nullptr;
    QWidget* m_searchStrip = nullptr;
    QLineEdit* m_search = nullptr;
    QAbstractScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_rubricHost = nullptr;
    QVBoxLayout* m_rubricRows = nullptr;
    QWidget* m_materialHost = nullptr;
    QVBoxLayout* m_materialRows = nullptr;
};
