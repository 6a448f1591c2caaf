/*
 * Reads and writes rows of "Report". Each read hands a WHERE clause and its bound values to the
 * base class, which completes the select and maps the rows. Create and update run as a job that
 * wraps one ProjectDocumentWrites call in a transaction, and the two deletes share
 * releaseAndDelete, differing just in the pair of Work columns they clear.
 */
#include "data/dao/report_dao.h"

#include "data/dao/project_document_writes.h"

QCoro::Task<QList<ReportEntity>> ReportDao::getList(QString projectUUID)
{
    return queryList(QStringLiteral(" WHERE projectUUID = ?"), {projectUUID});
}

QCoro::Task<std::optional<ReportEntity>> ReportDao::getByUUID(QString uuid)
{
    // The clause carries its own ESCAPE, so the bound text has to go through escapeLike: "a_c" is
    // bound as "a\_c" and cannot match "abc".
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<std::optional<ReportEntity>> ReportDao::getById(qint64 id)
{
    return queryFirst(QStringLiteral(" WHERE id = ?"), {QVariant::fromValue<qint64>(id)});
}

QCoro::Task<qint64> ReportDao::create(ReportEntity entity)
{
    return runJob([entity = std::move(entity)](Connection& c) {
        return c.transaction([&](Connection& t) { return ProjectDocumentWrites::insert(t, entity); });
    });
}

QCoro::Task<qint64> ReportDao::update(ReportEntity entity)
{
    return runJob([entity = std::move(entity)](Connection& c) {
        return c.transaction([&](Connection& t) { return ProjectDocumentWrites::updateIfChanged(t, entity); });
    });
}

QCoro::Task<qint64> ReportDao::deleteItem(QString uuid)
{
    // releaseAndDelete passes on just this text and the uuid, so both release statements must keep
    // the same three placeholders in the same order: the two link columns, then the uuid.
    return releaseAndDelete(
        QStringLiteral("UPDATE Work SET report = ?, reportUUID = ? WHERE reportUUID = ?"), std::move(uuid));
}

QCoro::Task<qint64> ReportDao::deleteExec(QString uuid)
{
    return releaseAndDelete(
        QStringLiteral("UPDATE Work SET reportExec = ?, reportUUIDExec = ? WHERE reportUUIDExec = ?"), std::move(uuid));
}

QCoro::Task<qint64> ReportDao::releaseAndDelete(QString releaseSql, QString uuid)
{
    // One transaction: a failed delete must not leave the works released from an
    // act that stays.
    return runJob([releaseSql = std::move(releaseSql), uuid = std::move(uuid)](Connection& c) {
        return c.transaction([&](Connection& t) {
            return ProjectDocumentWrites::releaseAndDelete(t, QStringLiteral("Report"), releaseSql, uuid);
        });
    });
}
