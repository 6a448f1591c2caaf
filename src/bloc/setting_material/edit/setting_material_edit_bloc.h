#pragma once

#include "domain/entities/item_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_rubric_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "state_holder/bloc.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <utility>

class CatalogSearchRepository;
class DatabaseProvider;
class SettingApplicabilityRepository;
class SettingMaterialRepository;
class SettingRubricRepository;
class SettingWorkMaterialRepository;
class SettingWorkRepository;

struct SettingMaterialEditSaveEvent {
    SettingMaterialEntity material;
};
using SettingMaterialEditEvent = std::variant<SettingMaterialEditSaveEvent>;

struct SettingMaterialEditInitial { };
struct SettingMaterialEditSavedState { };
// A save failed; nothing of it was stored.
struct SettingMaterialEditErrorState {
    QString message;
};
using SettingMaterialEditState
    = std::variant<SettingMaterialEditInitial, SettingMaterialEditSavedState, SettingMaterialEditErrorState>;

// Stores catalogue materials: for the material form, and directly (SaveSettingMaterial)
// for the norm dialog and the room editor when they take over a retailer product.
// Holds the retailer search and the rubric lookup those callers share.
class SettingMaterialEditBloc : public Bloc<SettingMaterialEditEvent, SettingMaterialEditState> {
    Q_OBJECT
public:
    explicit SettingMaterialEditBloc(DatabaseProvider& provider,
        std::shared_ptr<CatalogSearchRepository> catalogSearch = nullptr, QObject* parent = nullptr);
    ~SettingMaterialEditBloc() override;

    // Marks the material (save(), and as edited for the next sync's materials step,
    // its version raised), puts a valid unit text on it (below) and inserts it
    // when save() found it new, else updates it by id. The material as stored, with
    // its new id after an insert. Throws when the database fails.
    QCoro::Task<SettingMaterialEntity> SaveSettingMaterial(SettingMaterialEntity material);
    // The catalogue works whose norms name the material, in the norms' order (a work
    // with two such norms comes twice).
    QCoro::Task<QList<SettingWorkEntity>> getWorksByMaterial(qint64 materialId);
    // The same works, each with its section, for the material form's "used in" list;
    // a work whose section is gone has no form to open and is left out.
    QCoro::Task<QList<std::pair<SettingApplicabilityEntity, SettingWorkEntity>>> getWorksWithSectionsByMaterial(
        qint64 materialId);
    // The catalogue materials whose title holds the text (the norm dialog's search):
    // the first 10 for an empty text, otherwise at most 100.
    QCoro::Task<QList<SettingMaterialEntity>> searchMaterials(QString text);

    // A unit text that is none of `units` becomes the text of the material's
    // measurement, or "шт." for a measurement outside the list.
    static QString validUnit(const std::optional<QString>& unit, qint64 measurement, const QStringList& units);
    // The 11 material unit texts in the operating system's language (English when the
    // catalogue lacks it).
    static QStringList systemUnitTexts();

    // A new catalogue material (not stored) made from a retailer product: its rubric is
    // the one whose uri is the code of the product's last category (none without
    // categories or without such a rubric), its measurement from the retailer unit table.
    QCoro::Task<SettingMaterialEntity> materialFromProduct(ItemEntity product);
    static SettingMaterialEntity productMaterial(const ItemEntity& product, std::optional<qint64> rubricId);

    std::shared_ptr<CatalogSearchRepository> catalogSearch() const { return m_catalogSearch; }
    // The rubric whose uri is the given one, if any.
    QCoro::Task<std::optional<SettingRubricEntity>> rubricByUri(QString uri);

    QCoro::Task<> on(SettingMaterialEditSaveEvent event);

protected:
    QCoro::Task<> onEvent(SettingMaterialEditEvent event) override { return dispatchEvent(this, std::move(event)); }

private:
    std::unique_ptr<SettingMaterialRepository> m_materials;
    std::unique_ptr<SettingRubricRepository> m_rubrics;
    std::unique_ptr<SettingWorkMaterialRepository> m_norms;
    std::unique_ptr<SettingWorkRepository> m_works;
    std::unique_ptr<SettingApplicabilityRepository> m_sections;
    std::shared_ptr<CatalogSearchRepository> m_catalogSearch;
};
