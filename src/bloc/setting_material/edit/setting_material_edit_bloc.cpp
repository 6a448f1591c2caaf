/*
 * Prepares catalogue materials for storing and answers lookups around them. A retailer product
 * becomes an unsaved material through materialFromProduct, and SaveSettingMaterial then settles
 * its unit text, decides between insert and update, and writes it. The form reaches the same save
 * through an event and gets a state back, while direct callers receive the stored material or the
 * exception. Reading the other way, a material leads through its norms to the works and from there
 * to their sections.
 */
#include "bloc/setting_material/edit/setting_material_edit_bloc.h"

#include "bloc/setting_material/edit/retailer_unit_table.h"
#include "constants/constants_localized.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_rubric_repository.h"
#include "data/repository/setting_work_material_repository.h"
#include "data/repository/setting_work_repository.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

namespace {
// Used only when neither the unit text nor the measurement leads to an entry of the list.
const QString kFallbackUnit = QStringLiteral("шт.");
}

// The repositories made here belong to this object and share one provider. The catalogue search is
// shared with the caller and is null when the default argument applies, so users of
// catalogSearch() must allow for that.
SettingMaterialEditBloc::SettingMaterialEditBloc(
    DatabaseProvider& provider, std::shared_ptr<CatalogSearchRepository> catalogSearch, QObject* parent)
    : Bloc(SettingMaterialEditInitial {}, parent)
    , m_materials(std::make_unique<SettingMaterialRepository>(provider))
    , m_rubrics(std::make_unique<SettingRubricRepository>(provider))
    , m_norms(std::make_unique<SettingWorkMaterialRepository>(provider))
    , m_works(std::make_unique<SettingWorkRepository>(provider))
    , m_sections(std::make_unique<SettingApplicabilityRepository>(provider))
    , m_catalogSearch(std::move(catalogSearch))
{
}

SettingMaterialEditBloc::~SettingMaterialEditBloc() = default;

QStringList SettingMaterialEditBloc::systemUnitTexts()
{
    return getMeasurementMaterialByL10n(*loadSystemAppLocalizations());
}

QString SettingMaterialEditBloc::validUnit(
    const std::optional<QString>& unit, qint64 measurement, const QStringList& units)
{
    // A listed text wins even if the measurement points elsewhere. Otherwise the position decides:
    // with 11 units, an unlisted text and measurement 3 give units[3], while measurement 11 gives
    // the fallback.
    if (unit && !unit->isEmpty() && units.contains(*unit))
        return *unit;
    // Both bounds are checked on the 64-bit value, before it is narrowed to int for indexing.
    if (measurement >= 0 && measurement < units.size())
        return units[static_cast<int>(measurement)];
    return kFallbackUnit;
}

QCoro::Task<SettingMaterialEntity> SettingMaterialEditBloc::SaveSettingMaterial(SettingMaterialEntity material)
{
    // Must come first, since it settles isNew, which decides below whether the id is dropped.
    material.save();
    // A missing measurement counts as 0, so a material with neither unit nor measurement gets the
    // first text of the list.
    material.unit = validUnit(material.unit, material.measurement.value_or(0), systemUnitTexts());
    // A material that had no uuid is a new record.
    if (material.isNew)
        material.id.reset();
    // Marked for the next sync's materials step, which sends it.
    SettingMaterialEntity saved = co_await m_materials->saveSettingMaterial(std::move(material));
    co_return saved;
}

SettingMaterialEntity SettingMaterialEditBloc::productMaterial(
    const ItemEntity& product, std::optional<qint64> rubricId)
{
    SettingMaterialFields f;
    // A placeholder: SaveSettingMaterial clears the id of a material that save() finds new, so 0
    // does not serve as a key.
    f.id = 0;
    f.rubricId = rubricId;
    f.code = product.code;
    f.title = product.name;
    f.uri = product.slug;
    f.stock = 0;
    // Still the retailer's spelling. On saving, validUnit swaps it for our own text unless the
    // list holds the same one: "Вдр" has measurement 6 and so ends up with the text at position 6.
    f.unit = product.unit.name;
    f.brand = QString();
    f.breadcrumbs = QString();
    f.measurement = retailerUnitMeasurement(product.unit.name);
    f.count = 0.0;
    f.price = product.price;
    f.uuid = QString();
    return SettingMaterialEntity(f);
}

QCoro::Task<SettingMaterialEntity> SettingMaterialEditBloc::materialFromProduct(ItemEntity product)
{
    std::optional<qint64> rubricId;
    // Guards last(), which must not be called on an empty list.
    if (!product.categories.isEmpty()) {
        const std::optional<SettingRubricEntity> rubric
            = co_await m_rubrics->getRubricByUri(product.categories.last().code);
        if (rubric)
            rubricId = rubric->id;
    }
    SettingMaterialEntity material = productMaterial(product, rubricId);
    co_return material;
}

QCoro::Task<QList<SettingWorkEntity>> SettingMaterialEditBloc::getWorksByMaterial(qint64 materialId)
{
    const QList<SettingWorkMaterialEntity> norms = co_await m_norms->getBySettingMaterial(materialId);
    QList<SettingWorkEntity> works;
    for (const SettingWorkMaterialEntity& norm : norms) {
        // A norm without a work, or whose work is no longer found, is skipped, so the result can
        // be shorter than the norms.
        if (!norm.settingWork)
            continue;
        const std::optional<SettingWorkEntity> work = co_await m_works->getById(*norm.settingWork);
        if (work)
            works.push_back(*work);
    }
    co_return works;
}

QCoro::Task<QList<std::pair<SettingApplicabilityEntity, SettingWorkEntity>>>
SettingMaterialEditBloc::getWorksWithSectionsByMaterial(qint64 materialId)
{
    QList<std::pair<SettingApplicabilityEntity, SettingWorkEntity>> rows;
    const QList<SettingWorkEntity> works = co_await getWorksByMaterial(materialId);
    if (works.isEmpty())
        co_return rows;
    const QList<SettingApplicabilityEntity> sections = co_await m_sections->getAllSettingApplicabilities();
    for (const SettingWorkEntity& work : works) {
        for (const SettingApplicabilityEntity& section : sections) {
            // The first test matters because two empty optionals compare equal: without it, a work
            // with no section uuid would be paired with a section that has none.
            if (section.uuid && section.uuid == work.applicability_uuid) {
                rows.push_back({section, work});
                // Ends the search at the first match, so each work gives at most one row.
                break;
            }
        }
    }
    co_return rows;
}

QCoro::Task<std::optional<SettingRubricEntity>> SettingMaterialEditBloc::rubricByUri(QString uri)
{
    // A plain return, not co_return: this is no coroutine itself and passes the repository's task
    // on, so a failure surfaces where the caller awaits it.
    return m_rubrics->getRubricByUri(std::move(uri));
}

QCoro::Task<QList<SettingMaterialEntity>> SettingMaterialEditBloc::searchMaterials(QString text)
{
    return m_materials->getSearchSettingMaterials(std::move(text));
}

QCoro::Task<> SettingMaterialEditBloc::on(SettingMaterialEditSaveEvent event)
{
    try {
        co_await SaveSettingMaterial(std::move(event.material));
    } catch (const std::exception& e) {
        emitState(SettingMaterialEditErrorState {QString::fromUtf8(e.what())});
        co_return;
    }
    // Reached only once the save has gone through; the error branch has already returned.
    emitState(SettingMaterialEditSavedState {});
}
