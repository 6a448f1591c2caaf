#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/report_entity.h"

// A row of table "Report" is the act's fields; absent values take the definition's
// defaults (0, 0.0, "", and the time of reading for both dates).
using ReportModel = ReportFields;
using ReportMapper = RecordMapper<ReportEntity>;

// The SQL of table "Report" (acts of completed work). Lists come in the order the
// engine returns them.
class ReportDao : private RecordDao<ReportModel, ReportEntity, ReportMapper> {
public:
    explicit ReportDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    QCoro::Task<QList<ReportEntity>> getList(QString projectUUID);
    // Case-insensitive for ASCII letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<ReportEntity>> getByUUID(QString uuid);
    QCoro::Task<std::optional<ReportEntity>> getById(qint64 id);

    // The user's writes: each marks the act's project edited in the same transaction
    // (see ProjectDocumentWrites).
    // The new row id (an insert that breaks a unique index fails).
    QCoro::Task<qint64> create(ReportEntity entity);
    // Rows changed (0 when the entity has no id); equal values change nothing.
    QCoro::Task<qint64> update(ReportEntity entity);
    // Releases the works of the client act, then deletes it, in one transaction;
    // acts deleted.
    QCoro::Task<qint64> deleteItem(QString uuid);
    // The same for an executor act.
    QCoro::Task<qint64> deleteExec(QString uuid);

private:
    QCoro::Task<qint64> releaseAndDelete(QString releaseSql, QString uuid);
};
