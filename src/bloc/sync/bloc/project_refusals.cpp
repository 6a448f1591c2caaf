/*
 * Keeps a list of server refusals in memory beside the stored ones and answers from it whether a
 * project is worth sending. load() replaces the list; until it has run, the look-ups see only what
 * note() added. note() and forget() change the stored records first and the list second, so an
 * exception from the DAO leaves the list as it was. Uuids are compared without regard to case.
 */
#include "bloc/sync/bloc/project_refusals.h"

#include "ground/date_time_value.h"

namespace {
QString updateTextOf(const ProjectEntity& project)
{
    return project.dateUpdate ? dateTimeToText(*project.dateUpdate) : QString();
}
} // namespace

ProjectRefusals::ProjectRefusals(DatabaseProvider& provider, QString program)
    : m_dao(provider)
    , m_program(std::move(program))
{
}

bool ProjectRefusals::lasting(int status, bool replace)
{
    if (tooLarge(status))
        return true;
    return !replace && (status == 400 || status == 422);
}

QCoro::Task<> ProjectRefusals::load()
{
    m_onRecord = co_await m_dao.all();
}

std::optional<int> ProjectRefusals::refusedStatus(const ProjectEntity& project) const
{
    // Compared as text because note() stores the same text; a project without an update time gives
    // an empty one, which matches a refusal noted without it.
    const QString update = updateTextOf(project);
    for (const ProjectUploadRefusalDao::Refusal& refusal : m_onRecord)
        if (refusal.uuid.compare(project.uuid, Qt::CaseInsensitive) == 0 && refusal.version == project.version
            && refusal.dateUpdate == update && refusal.program == m_program)
            return refusal.status;
    return std::nullopt;
}

bool ProjectRefusals::onRecord(const QString& uuid) const
{
    for (const ProjectUploadRefusalDao::Refusal& refusal : m_onRecord)
        if (refusal.uuid.compare(uuid, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<qint64> ProjectRefusals::tooLargeFrom(const QString& uuid) const
{
    // Version and update time are left out on purpose, so the size still counts after an edit. An
    // entry with 0 bytes is skipped: as a limit, it would hold back a record of any size.
    for (const ProjectUploadRefusalDao::Refusal& refusal : m_onRecord)
        if (refusal.uuid.compare(uuid, Qt::CaseInsensitive) == 0 && tooLarge(refusal.status)
            && refusal.program == m_program && refusal.bytes > 0)
            return refusal.bytes;
    return std::nullopt;
}

QCoro::Task<> ProjectRefusals::note(ProjectEntity project, int status, qint64 bytes)
{
    ProjectUploadRefusalDao::Refusal refusal;
    refusal.uuid = project.uuid;
    refusal.version = project.version;
    refusal.dateUpdate = updateTextOf(project);
    refusal.status = status;
    refusal.program = m_program;
    refusal.bytes = bytes;
    co_await m_dao.note(refusal);
    // Drops the project's older entry, so the look-ups, which stop at the first match, cannot
    // answer from it.
    m_onRecord.removeIf([&refusal](const ProjectUploadRefusalDao::Refusal& r) {
        return r.uuid.compare(refusal.uuid, Qt::CaseInsensitive) == 0;
    });
    m_onRecord << refusal;
}

QCoro::Task<> ProjectRefusals::forget(QStringList uuids)
{
    if (uuids.isEmpty())
        co_return;
    co_await m_dao.forget(uuids);
    m_onRecord.removeIf(
        [&uuids](const ProjectUploadRefusalDao::Refusal& r) { return uuids.contains(r.uuid, Qt::CaseInsensitive); });
}

SyncProjectRefusedState ProjectRefusals::told(const QList<Refused>& refused)
{
    SyncProjectRefusedState state;
    state.syncType = SyncType::projects;
    state.totalProcessed = int(refused.size());
    // A 413 with the title "  " puts its uuid in tooLarge; a 422 with " House " puts "House" in
    // notAccepted.
    for (const Refused& r : refused) {
        // A project saved without a title is named by its uuid, which is unique.
        const QString title = r.project.title.value_or(QString()).trimmed();
        (tooLarge(r.status) ? state.tooLarge : state.notAccepted) << (title.isEmpty() ? r.project.uuid : title);
    }
    return state;
}
