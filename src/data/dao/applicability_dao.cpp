/*
 * Reads the section rows of rooms and of the catalogue, which share one table: a null room marks a
 * catalogue-level row. Queries that mean the catalogue must therefore test for null explicitly.
 */
#include "data/dao/applicability_dao.h"

QCoro::Task<QList<ApplicabilityEntity>> ApplicabilityDao::getListByRoomId(qint64 roomId)
{
    // The section's sort is looked up per heading (rather than joined) so that a
    // section uuid stored twice cannot list a heading twice.
    static const QString head = QStringLiteral("SELECT a.* FROM WorkApplicability a ");
    // With sorts 3 and 7 stored under one uuid, MIN gives 3. An unknown section gives NULL, which
    // SQLite puts first in ascending order.
    static const QString order = QStringLiteral(
        " ORDER BY (SELECT MIN(sa.sort) FROM SettingApplicability sa WHERE sa.uuid = a.applicability_uuid) ASC");
    QString sql;
    QVariantList args;
    // This case needs its own text, because "room = NULL" would match no row.
    if (roomId < 1) {
        sql = head + QStringLiteral("WHERE a.room IS NULL") + order;
    } else {
        sql = head + QStringLiteral("WHERE a.room = ?") + order;
        args << QVariant::fromValue<qint64>(roomId);
    }
    // The mapper is captured as a copy, so the job does not reach back into this object.
    return runJob([sql, args, mapper = m_mapper](Connection& c) { return readList(c.query(sql, args), mapper); });
}

QCoro::Task<std::optional<ApplicabilityEntity>> ApplicabilityDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<std::optional<ApplicabilityEntity>> ApplicabilityDao::getByApplicability(qint64 applicability)
{
    return queryFirst(
        QStringLiteral(" WHERE room IS NULL AND applicability = ?"), {QVariant::fromValue<qint64>(applicability)});
}

QCoro::Task<> ApplicabilityDao::updateCounts()
{
    // COUNT(*) over no rows is 0, so a section that has lost its last work is reset too.
    static const QString sql
        = QStringLiteral("UPDATE WorkApplicability SET count = (SELECT COUNT(*) FROM SettingWork "
                         "WHERE WorkApplicability.applicability = SettingWork.applicability) WHERE room IS NULL");
    return runJob([](Connection& c) { c.execute(sql); });
}
