#pragma once

#include "data/dao/connection_records.h"
#include "data/dao/project_sync_dao.h"

// A user's writes of a project's invoices and acts, each on a connection inside the
// caller's transaction and with the project marked edited there too: the next upload
// carries the document, and a download in between does not delete it. A write that
// would store the values already stored changes and marks nothing (opening an act
// stores its total again).
namespace ProjectDocumentWrites {

template <typename E>
qint64 insert(Connection& c, const E& entity)
{
    const qint64 id = ConnectionRecords::insertRow(c, entity);
    ProjectSyncDao::markEdited(c, entity.projectUUID.value_or(QString()));
    return id;
}

// Rows changed: 0 for no id or no such row, 1 otherwise (also when nothing differed).
template <typename E>
qint64 updateIfChanged(Connection& c, const E& entity)
{
    using Fields = typename E::Fields;
    if (!entity.id)
        return 0;
    // Compared as the application reads them (a NULL the mapper reads as 0 is no
    // change), and as they would be stored (dates as their texts).
    const QList<E> stored = ConnectionRecords::readEntities<E>(
        c, QStringLiteral(" WHERE id = ?"), {ConnectionRecords::idValue(*entity.id)});
    if (stored.isEmpty())
        return 0;
    const Fields& before = stored.front();
    const Fields& wanted = entity;
    if (Fields::definition().toValues(before) == Fields::definition().toValues(wanted))
        return 1;
    const qint64 changed = ConnectionRecords::updateRow(c, entity);
    const QString project = wanted.projectUUID.value_or(QString());
    ProjectSyncDao::markEdited(c, project);
    if (before.projectUUID.value_or(QString()) != project)
        ProjectSyncDao::markEdited(c, before.projectUUID.value_or(QString()));
    return changed;
}

// Releases the rows linked to the document (`releaseSql` binds 0, "" and the uuid),
// then deletes the document of `table` with this uuid; documents deleted.
inline qint64 releaseAndDelete(Connection& c, const QString& table, const QString& releaseSql, const QString& uuid)
{
    const SqlRows owner = c.query(QStringLiteral("SELECT projectUUID FROM \"%1\" WHERE uuid = ?").arg(table), {uuid});
    c.execute(releaseSql, {ConnectionRecords::idValue(0), QString(QLatin1String("")), uuid});
    const qint64 deleted = c.execute(QStringLiteral("DELETE FROM \"%1\" WHERE uuid = ?").arg(table), {uuid});
    if (deleted > 0 && !owner.empty())
        ProjectSyncDao::markEdited(c, owner.front().value(QStringLiteral("projectUUID")).toString());
    return deleted;
}

} // namespace ProjectDocumentWrites
