/*
 * Runs the works catalogue: it loads sections and works, buffers the edits of one work and writes
 * them out together. SettingWorkEditInitEvent fills the buffer, and the group and material events
 * then change only memory, noting stored rows to delete or update. SettingWorkSaveEvent hands the
 * buffer to saveWork(), which sends it to the catalogue as one WorkSave. The section, type and
 * text of the last SettingWorkInitEvent are kept, so that reloadWorks() can read the same list
 * again after a save or delete. Failures end in emitError() with the name of the operation.
 */
#include "bloc/setting_work/setting_work_bloc.h"

#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_step_repository.h"
#include "data/repository/setting_work_repository.h"
#include "ground/dev_log.h"
#include "ground/uuid_generator.h"

namespace {

const QString kSettingWorkBlocTag = QStringLiteral("SettingWorkBloc");

// True only for a positive id. An id of -5 is not stored here but is saved before for
// isSavedBefore(); 0 and a missing id fail both.
bool isStored(const std::optional<qint64>& id)
{
    return id && *id > 0;
}
// Where a save decides between insert and keep, any id but 0 counts as stored.
bool isSavedBefore(const std::optional<qint64>& id)
{
    return id && *id != 0;
}

} // namespace

SettingWorkBloc::SettingWorkBloc(DatabaseProvider& provider, WorksExchangeSeams seams, QObject* parent)
    : Bloc(SettingWorkInitial {}, parent)
    , m_applicabilityRepository(std::make_unique<SettingApplicabilityRepository>(provider))
    , m_workRepository(std::make_unique<SettingWorkRepository>(provider))
    , m_stepRepository(std::make_unique<SettingStepRepository>(provider))
    , m_catalogue(provider)
    , m_exchange(provider)
    , m_seams(std::move(seams))
{
    // The imports (the only kinds that are not concurrent) wait in one queue in the
    // order they came, whatever their format, so two never plan on one catalogue.
    setOneAtATime(true);
}

SettingWorkBloc::~SettingWorkBloc() = default;

// The state copies the list of norms but not the norms: its pointers lead to the buffer's own
// objects, so a later change to a norm shows through states already emitted.
void SettingWorkBloc::emitEditState()
{
    emitState(SettingWorkEditInitState {m_steps, m_materials, m_groups});
}

void SettingWorkBloc::emitError(const QString& operation, const std::exception& error)
{
    const QString message = QString::fromUtf8(error.what());
    devLog(kSettingWorkBlocTag, operation + QStringLiteral(" failed: ") + message);
    emitState(SettingWorkErrorState {operation, message});
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkApplicabilitiesInitEvent event)
{
    try {
        QList<SettingApplicabilityEntity> sections;
        // Only the full list refreshes the counts, and it does so before the read so that the
        // sections are read after the update. A search goes straight to the repository.
        if (event.text.isEmpty()) {
            co_await m_applicabilityRepository->updateCounts();
            sections = co_await m_applicabilityRepository->getAllSettingApplicabilities();
        } else {
            sections = co_await m_applicabilityRepository->getSearch(event.text);
        }
        m_applicabilities = sections;
    } catch (const std::exception& e) {
        emitError(QStringLiteral("load"), e);
        co_return;
    }
    emitState(SettingWorkApplicabilitiesInitState {m_applicabilities});
}

// Reads the works for the remembered query into m_works and emits nothing; a failure throws to the
// handler. With no section chosen yet the filter is nullopt, while a chosen section without a uuid
// gives an empty string.
QCoro::Task<> SettingWorkBloc::reloadWorks()
{
    std::optional<QString> section;
    if (m_queryApplicability)
        section = m_queryApplicability->uuid.value_or(QString());
    const std::optional<qint64> type = m_queryType;
    const std::optional<QString> query = m_queryText;
    auto reading = m_workRepository->getSearchReusing(type, section, std::nullopt, query, m_knownWorks);
    SettingWorkDao::StampedWorks read = co_await std::move(reading);
    // Copied before the move below, which may empty read.works.
    m_works = read.works;
    // A list made of known works leaves the wider list known.
    if (!read.reused)
        m_knownWorks = std::move(read);
}

// Answers the caller directly and leaves m_works and the remembered query alone, so a member
// search does not disturb the list on screen.
QCoro::Task<QList<SettingWorkEntity>> SettingWorkBloc::searchWorks(
    QString section, qint64 type, QString text, std::optional<qint64> isGroup)
{
    return m_workRepository->getSearch(type, std::move(section), isGroup, std::move(text));
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkInitEvent event)
{
    // Remembered before the load and kept even if it fails, so the next reloadWorks() uses the
    // newest query.
    m_queryApplicability = event.applicability;
    m_queryType = event.type;
    m_queryText = event.text;
    try {
        co_await reloadWorks();
    } catch (const std::exception& e) {
        emitError(QStringLiteral("load"), e);
        co_return;
    }
    devLog(kSettingWorkBlocTag,
        QStringLiteral("SettingWorkInitEvent: applicability=%1, type=%2, query=\"%3\", loaded=%4")
            .arg(event.applicability.uuid.value_or(QString()))
            .arg(event.type)
            .arg(event.text)
            .arg(m_works.size()));
    emitState(SettingWorkInitState {m_works});
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkEditInitEvent event)
{
    // Everything pending goes first, or deletes and updates left from an abandoned edit would be
    // written with the next work saved.
    m_materials.clear();
    m_groups.clear();
    m_materialsToDelete.clear();
    m_materialsToUpdate.clear();
    m_groupsToDelete.clear();
    try {
        // A new work has no norms or members to read, so its buffer stays empty and only the
        // stages are loaded.
        if (isStored(event.work.id)) {
            const QList<SettingWorkMaterialEntity> norms = co_await m_workRepository->getMaterialsByWork(event.work);
            for (const SettingWorkMaterialEntity& norm : norms)
                m_materials.push_back(std::make_shared<SettingWorkMaterialEntity>(norm));
            m_groups = co_await m_workRepository->getGroupsByWork(event.work);
        }
        m_steps = co_await m_stepRepository->getAllSettingSteps();
    } catch (const std::exception& e) {
        emitError(QStringLiteral("load"), e);
        co_return;
    }
    emitEditState();
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkGroupAddEvent event)
{
    m_groups.push_back(std::move(event.member));
    emitEditState();
    co_return;
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkGroupDeleteEvent event)
{
    // A position outside the list removes nothing, yet the edit state is still emitted.
    if (event.position >= 0 && event.position < m_groups.size()) {
        // The id has to be noted before removeAt(), after which this position holds the next
        // member or none. A member that was never stored needs no delete.
        if (isStored(m_groups[event.position].id))
            m_groupsToDelete.push_back(*m_groups[event.position].id);
        m_groups.removeAt(event.position);
    }
    emitEditState();
    co_return;
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkMaterialAddEvent event)
{
    if (event.norm)
        m_materials.push_back(std::move(event.norm));
    emitEditState();
    co_return;
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkMaterialUpdateEvent event)
{
    if (event.norm) {
        m_materialsToUpdate.push_back(event.norm);
        for (const auto& entry : m_materials) {
            // Stored norms match by id, so the event may carry a different object for the same
            // row. New norms match by pointer: two of them without ids would compare equal by id
            // and both take the edit.
            const bool same = isStored(event.norm->id) ? entry->id == event.norm->id : entry == event.norm;
            if (same) {
                entry->consumption = event.norm->consumption;
                entry->unit = event.norm->unit;
            }
        }
    }
    emitEditState();
    co_return;
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkMaterialDeleteEvent event)
{
    if (event.norm) {
        const std::shared_ptr<SettingWorkMaterialEntity> norm = event.norm;
        // Only a stored norm leaves an id for the next save to delete; a new one just drops out of
        // the buffer, found by pointer.
        if (isStored(norm->id)) {
            m_materialsToDelete.push_back(*norm->id);
            m_materials.removeIf([&](const auto& entry) { return entry->id == norm->id; });
        } else {
            m_materials.removeIf([&](const auto& entry) { return entry == norm; });
        }
    }
    emitEditState();
    co_return;
}

// Turns the buffer into one WorkSave and lets a failed write throw to the caller. The pending
// lists and section counts change only after the write, so the edits are still there after a
// failure; the chosen unit is dropped either way.
QCoro::Task<> SettingWorkBloc::saveWork(SettingWorkEntity work)
{
    m_chosenMeasurement.reset();
    work.save();

    SettingWorkCatalogueDao::WorkSave save {work, {}, {}, m_materialsToDelete, {}, m_groupsToDelete, {}};
    for (const auto& norm : m_materials) {
        if (isSavedBefore(norm->id))
            continue;
        // save() runs on a copy, which leaves the buffer's object as it is should the write fail.
        SettingWorkMaterialEntity fresh = *norm;
        fresh.save();
        save.newNorms.push_back(fresh);
    }
    for (const SettingWorkGroupEntity& member : m_groups) {
        if (!isSavedBefore(member.id))
            save.newMembers.push_back(member);
    }
    for (const auto& norm : m_materialsToUpdate)
        save.normUpdates.push_back(*norm);
    // A missing id, 0 or a negative one makes the work new; 1 and up is an existing work, which
    // leaves the section counts alone.
    const bool isNew = !(work.id && *work.id >= 1);
    QList<SettingApplicabilityEntity> counted = m_applicabilities;
    if (isNew) {
        for (SettingApplicabilityEntity& section : counted) {
            // The first test keeps a section without a uuid from matching a work without one, as
            // two empty optionals compare equal. A count of 4 becomes 5 and a missing count
            // becomes 1.
            if (section.uuid && section.uuid == work.applicability_uuid) {
                section.count = section.count.value_or(0) + 1;
                save.sectionUpdates.push_back(section);
            }
        }
    }

    const qint64 id = co_await m_catalogue.saveWork(std::move(save));
    // Only a stored save changes what is held.
    if (isNew)
        m_applicabilities = counted;
    m_materialsToDelete.clear();
    m_materialsToUpdate.clear();
    m_groupsToDelete.clear();
    for (const auto& norm : m_materials) {
        if (!isSavedBefore(norm->id))
            norm->settingWork = id;
    }
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkSaveEvent event)
{
    // The uuid is given here so that the save state can name the stored work.
    SettingWorkEntity work = event.work;
    UuidGenerator::ensure(work.uuid);
    const QString uuid = work.uuid.value_or(QString());
    try {
        co_await saveWork(work);
    } catch (const std::exception& e) {
        emitError(QStringLiteral("save"), e);
        co_return;
    }
    // Emitted before the list is read again, so a failed reload is reported as "load" after the
    // save has already been announced.
    emitState(SettingWorkSaveState {uuid});
    try {
        co_await reloadWorks();
    } catch (const std::exception& e) {
        emitError(QStringLiteral("load"), e);
        co_return;
    }
    emitState(SettingWorkInitState {m_works});
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkDeleteEvent event)
{
    try {
        if (event.work.id)
            co_await m_catalogue.deleteWork(*event.work.id);
    } catch (const std::exception& e) {
        emitError(QStringLiteral("delete"), e);
        co_return;
    }
    // A try of its own, so that a failure after the delete is reported as "load" and not as
    // "delete".
    try {
        for (SettingApplicabilityEntity& section : m_applicabilities) {
            if (section.uuid && section.uuid == event.work.applicability_uuid) {
                section.count = section.count.value_or(0) - 1;
                const SettingApplicabilityEntity written = section;
                co_await m_applicabilityRepository->updateSettingsApplicability(written);
            }
        }
        co_await reloadWorks();
    } catch (const std::exception& e) {
        emitError(QStringLiteral("load"), e);
        co_return;
    }
    emitState(SettingWorkInitState {m_works});
}

QCoro::Task<> SettingWorkBloc::on(SettingWorkDeleteAllWorksEvent)
{
    // Zeroed on a copy that replaces m_applicabilities only once the catalogue has been cleared; a
    // failure keeps the old counts.
    QList<SettingApplicabilityEntity> cleared = m_applicabilities;
    for (SettingApplicabilityEntity& section : cleared) {
        section.count = 0;
        section.save();
    }
    try {
        co_await m_catalogue.clearWorks(cleared);
    } catch (const std::exception& e) {
        emitError(QStringLiteral("clear"), e);
        co_return;
    }
    m_applicabilities = cleared;
    emitState(SettingWorkApplicabilitiesInitState {m_applicabilities});
}

QCoro::Task<> SettingWorkBloc::on(SaveApplicabilitiesOrderEvent event)
{
    QList<SettingApplicabilityEntity> ordered = event.applicabilities;
    // The place in the list becomes the sort, counted from 0: three sections get 0, 1 and 2
    // whatever sorts they came with.
    for (int i = 0; i < ordered.size(); ++i)
        ordered[i].sort = i;
    try {
        for (const SettingApplicabilityEntity& section : ordered) {
            const SettingApplicabilityEntity written = section;
            co_await m_applicabilityRepository->updateSettingsApplicability(written);
        }
    } catch (const std::exception& e) {
        emitError(QStringLiteral("order"), e);
        co_return;
    }
    // Taken over only after the last section is written. The list state goes out before the saved
    // notice, so a listener has the new order when the notice arrives.
    m_applicabilities = ordered;
    emitState(SettingWorkApplicabilitiesInitState {m_applicabilities});
    emitState(ApplicabilitiesOrderSavedState {});
}
