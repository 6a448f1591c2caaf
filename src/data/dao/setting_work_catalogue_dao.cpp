/*
 * Saves, deletes and clears catalogue works together with the norms, member links and sections
 * tied to them. The coroutine methods hand the provider a job that opens one transaction with an
 * immediate lock; the static overloads do the same work inside a transaction the caller has
 * opened. How a work row is stored and how a group's count drops is left to CatalogueWrites.
 */
#include "data/dao/setting_work_catalogue_dao.h"

#include "data/dao/catalogue_writes.h"
#include "data/dao/record_statements.h"
#include "data/dao/settings_applicability_dao.h"
#include "data/models/setting_work_model.h"
#include "data/sqlite/database_provider.h"

namespace {

QVariant catalogueInt(qint64 v)
{
    return QVariant::fromValue<qint64>(v);
}

template <typename T>
QVariantList updateArgs(const RecordDefinition<T>& definition, const T& record, const std::optional<qint64>& id)
{
    // The id goes last, after the column values. A record without one binds NULL, which matches no
    // row in an equality test.
    QVariantList args = RecordStatements::values(RecordStatements::toRow(definition, record));
    args << (id ? catalogueInt(*id) : QVariant());
    return args;
}

void writeSections(Connection& c, const QList<SettingApplicabilityEntity>& sections)
{
    for (const SettingApplicabilityEntity& section : sections)
        SettingsApplicabilityDao::write(c, section);
}

} // namespace

QCoro::Task<qint64> SettingWorkCatalogueDao::saveWork(WorkSave save)
{
    return m_provider.run([save = std::move(save)](Connection& c) {
        return c.transaction(
            [&](Connection& t) -> qint64 {
                const auto& normDef = SettingWorkMaterialFields::definition();
                const auto& memberDef = SettingWorkGroupFields::definition();
                // A missing id, 0 or a negative one counts as a new work here.
                const bool stored = save.work.id && *save.work.id >= 1;
                // This write comes first: a new work has no id before it, and the norms and
                // members below must point to that id.
                const qint64 id = *CatalogueWrites::saveWork(t, save.work.deMapDB()).id;
                // The sections are written only along with a new work; for a stored one
                // sectionUpdates is not used.
                if (!stored)
                    writeSections(t, save.sectionUpdates);
                // Each norm is copied as its plain fields, so the caller's entity stays unchanged.
                // Its id is dropped because the row is new and must not claim an existing one.
                for (SettingWorkMaterialFields norm : save.newNorms) {
                    norm.id.reset();
                    norm.settingWork = id;
                    t.insert(normDef.table(), RecordStatements::toRow(normDef, norm));
                }
                for (SettingWorkGroupFields member : save.newMembers) {
                    member.id.reset();
                    member.groupId = id;
                    t.insert(memberDef.table(), RecordStatements::toRow(memberDef, member));
                }
                for (qint64 normId : save.normDeletes)
                    t.execute(QStringLiteral("DELETE FROM SettingWorkMaterial WHERE id = ?"), {catalogueInt(normId)});
                for (const SettingWorkMaterialFields& norm : save.normUpdates)
                    t.execute(RecordStatements::updateById(normDef),
                        updateArgs(normDef, static_cast<const SettingWorkMaterialFields&>(norm), norm.id));
                for (qint64 memberId : save.memberDeletes)
                    t.execute(QStringLiteral("DELETE FROM SettingWorkGroup WHERE id = ?"), {catalogueInt(memberId)});
                return id;
            },
            Connection::Lock::Immediate);
    });
}

void SettingWorkCatalogueDao::deleteWork(Connection& t, qint64 id, bool markGroups)
{
    // The links are counted before they are deleted, as the counts come from them. A work linked
    // twice to group 7 gives lost = 2 for that group. The work's own id is excluded because its
    // row is deleted below.
    const SqlRows groups = t.query(QStringLiteral("SELECT groupId, COUNT(*) AS lost FROM SettingWorkGroup "
                                                  "WHERE settingWork = ? AND groupId IS NOT NULL AND groupId <> ? "
                                                  "GROUP BY groupId"),
        {catalogueInt(id), catalogueInt(id)});
    t.execute(QStringLiteral("DELETE FROM SettingWorkMaterial WHERE settingWork = ?"), {catalogueInt(id)});
    // This covers both roles of the work: the links it holds as a group and those that name it as
    // a member.
    t.execute(QStringLiteral("DELETE FROM SettingWorkGroup WHERE groupId = ? OR settingWork = ?"),
        {catalogueInt(id), catalogueInt(id)});
    for (const SqlRow& group : groups)
        CatalogueWrites::lowerCount(t, group.value(QStringLiteral("groupId")).toLongLong(),
            CatalogueWrites::LostCount::works, group.value(QStringLiteral("lost")).toLongLong(), markGroups);
    t.execute(QStringLiteral("DELETE FROM SettingWork WHERE id = ?"), {catalogueInt(id)});
}

QCoro::Task<> SettingWorkCatalogueDao::deleteWork(qint64 id)
{
    return m_provider.run([id](Connection& c) {
        // Passing true leaves the groups that lose this work marked as changed.
        c.transaction([&](Connection& t) { deleteWork(t, id, true); }, Connection::Lock::Immediate);
    });
}

void SettingWorkCatalogueDao::clearWorks(Connection& t, const QList<SettingApplicabilityEntity>& sections)
{
    // No group count is lowered here, since the groups are rows of SettingWork themselves and go
    // with the rest.
    t.execute(QStringLiteral("DELETE FROM SettingWork"));
    t.execute(QStringLiteral("DELETE FROM SettingWorkGroup"));
    t.execute(QStringLiteral("DELETE FROM SettingWorkMaterial"));
    writeSections(t, sections);
}

QCoro::Task<> SettingWorkCatalogueDao::clearWorks(QList<SettingApplicabilityEntity> sections)
{
    return m_provider.run([sections = std::move(sections)](Connection& c) {
        c.transaction([&](Connection& t) { clearWorks(t, sections); }, Connection::Lock::Immediate);
    });
}
