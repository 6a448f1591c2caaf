#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/applicability_entity.h"

// A row of table "WorkApplicability" is the entity's fields; absent values take the definition's
// defaults.
using ApplicabilityModel = ApplicabilityFields;
using ApplicabilityMapper = RecordMapper<ApplicabilityEntity>;

// The SQL of table "WorkApplicability" (room section headings and catalogue-level rows).
class ApplicabilityDao : public RecordDao<ApplicabilityModel, ApplicabilityEntity, ApplicabilityMapper> {
public:
    explicit ApplicabilityDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    // roomId < 1: the catalogue-level rows; otherwise the room's headings. Ordered by
    // the sort of the catalogue section each names; headings of an unknown section first.
    QCoro::Task<QList<ApplicabilityEntity>> getListByRoomId(qint64 roomId);
    // Case-insensitive for ASCII letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<ApplicabilityEntity>> getByUUID(QString uuid);
    // The catalogue-level row of a built-in section index.
    QCoro::Task<std::optional<ApplicabilityEntity>> getByApplicability(qint64 applicability);
    // Recounts the catalogue works of each catalogue-level row by section index.
    QCoro::Task<> updateCounts();
    QCoro::Task<qint64> create(ApplicabilityEntity heading) { return insertEntity(std::move(heading)); }
    QCoro::Task<qint64> update(ApplicabilityEntity heading) { return updateEntity(std::move(heading)); }
    QCoro::Task<qint64> deleteById(qint64 id) { return deleteRow(id); }
};
