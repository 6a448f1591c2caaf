/*
 * Holds the statements on table "Project": filtered lists, single lookups, the count and the row
 * writes. The two list reads share one filter, so a reused list and a fresh one select the same
 * rows in the same order. An update first lifts the version above the stored one in the same job,
 * while an insert writes the entity as it comes.
 */
#include "data/dao/project_dao.h"

#include "data/dao/connection_records.h"
#include "data/dao/project_sync_dao.h"
#include "ground/string_extension.h"

ProjectDao::ProjectDao(DatabaseProvider& provider)
    : RecordDao(provider)
{
}

ProjectDao::Filter ProjectDao::listFilter(const std::optional<QString>& query, const std::optional<qint64>& status)
{
    // A search without a status (or with a negative one) keeps out archived projects.
    const bool allButArchived = !status || *status < 0;
    // No status, or -1, gives "status < ?" bound to 7; status 3 gives "status = ?" bound to 3. A
    // row whose status is NULL passes neither test.
    const QString statusClause = allButArchived ? QStringLiteral("status < ?") : QStringLiteral("status = ?");
    const qint64 statusArg = allButArchived ? kArchivedStatus : *status;
    Filter filter;
    if (query && !query->isEmpty()) {
        // SQLite's LIKE folds case for ASCII letters only, so other alphabets need the text tried
        // as typed, in lower case, in upper case and capitalized.
        const QStringList forms {*query, query->toLower(), query->toUpper(), capitalize(*query)};
        filter.where = QStringLiteral("(title LIKE ? OR title LIKE ? OR title LIKE ? OR title LIKE ? OR "
                                      "street LIKE ? OR street LIKE ? OR street LIKE ? OR street LIKE ?) AND ")
            + statusClause;
        // The arguments must follow the placeholders: four forms for title, the same four for
        // street, then the status appended below. A search thus binds nine values, a plain list
        // one.
        for (int column = 0; column < 2; ++column)
            for (const QString& form : forms)
                filter.args << QStringLiteral("%") + form + QStringLiteral("%");
    } else {
        filter.where = statusClause;
    }
    filter.args << QVariant::fromValue<qint64>(statusArg);
    return filter;
}

QCoro::Task<QList<ProjectEntity>> ProjectDao::getList(std::optional<QString> query, std::optional<qint64> status)
{
    const Filter filter = listFilter(query, status);
    return queryList(
        QStringLiteral(" WHERE ") + filter.where + QStringLiteral(" ORDER BY dateCreate DESC"), filter.args);
}

QCoro::Task<ProjectDao::StampedList> ProjectDao::getListReusing(
    std::optional<QString> query, std::optional<qint64> status, StampedList known)
{
    return runJob([filter = listFilter(query, status), known = std::move(known), mapper = m_mapper](
                      Connection& c) -> StampedList {
        const QString tail = QStringLiteral(" WHERE ") + filter.where + QStringLiteral(" ORDER BY dateCreate DESC");
        // The stamp is taken before any row is read. A write that lands during a full read leaves
        // the result with the older stamp, so the next call does not take that list for current.
        const Connection::ContentStamp stamp = c.contentStamp();
        if (stamp == known.stamp && !known.projects.isEmpty()) {
            // The table scanned as getList scans it (no index), so that projects with
            // the same creation time come in the same order.
            std::optional<QList<ProjectEntity>> projects = ConnectionRecords::knownInOrder(
                c, QStringLiteral("SELECT id FROM \"Project\" NOT INDEXED") + tail, filter.args, known.projects);
            // Another connection may have written while the ids were read.
            if (projects && c.contentStamp() == stamp)
                return StampedList {std::move(*projects), stamp, true};
        }
        // Also reached when the reuse above gave nothing or the stamp moved meanwhile; the list
        // then carries the stamp taken at the start, not the newer one.
        return StampedList {readList(c, selectSql() + tail, filter.args, mapper), stamp, false};
    });
}

QCoro::Task<std::optional<ProjectEntity>> ProjectDao::getItem(qint64 id)
{
    return queryFirst(QStringLiteral(" WHERE id = ?"), {QVariant::fromValue<qint64>(id)});
}

QCoro::Task<std::optional<ProjectEntity>> ProjectDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<QList<ProjectEntity>> ProjectDao::getEditedProjects()
{
    return queryList(QStringLiteral(" WHERE isEdited > 0 ORDER BY dateCreate DESC"), {});
}

QCoro::Task<QList<ProjectEntity>> ProjectDao::getAllForRestore()
{
    return queryList(QStringLiteral(" ORDER BY id"), {});
}

QCoro::Task<qint64> ProjectDao::getCount()
{
    return runJob([](Connection& c) {
        const SqlRows rows = c.query(QStringLiteral("SELECT COUNT(*) as cnt FROM Project"));
        return rows.empty() ? qint64(0) : rows.front().value(QStringLiteral("cnt")).toLongLong();
    });
}

QCoro::Task<qint64> ProjectDao::create(ProjectEntity entity)
{
    return insertEntity(entity);
}

QCoro::Task<qint64> ProjectDao::update(ProjectEntity entity)
{
    return runJob([entity = std::move(entity)](Connection& c) {
        // The captured entity is const inside the job, so the version is raised on a copy. Reading
        // the stored version and writing the row stay in one job, which keeps the two steps
        // together.
        ProjectEntity row = entity;
        ProjectSyncDao::raiseVersion(c, row);
        return c.execute(updateSql(), updateArgs(row));
    });
}

QCoro::Task<qint64> ProjectDao::deleteItem(qint64 id)
{
    return deleteRow(id);
}
