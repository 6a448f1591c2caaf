#pragma once

#include "domain/entities/record_definition.h"

#include <QString>

#include <optional>

struct SyncReportEntity;

// The values of an act of completed work, in the record's order. "dateCreate" is
// read only from text; a NULL "number" fails the read.
struct ReportFields {
    std::optional<qint64> id;
    std::optional<QString> projectUUID;
    std::optional<DateTimeValue> dateCreate;
    std::optional<qint64> workCount;
    std::optional<double> workSum;
    qint64 number = 0; // ordinal within the project, set by whoever creates the act
    std::optional<qint64> isExec; // 0 for the client, 1 for the executor
    qint64 status = 0; // 0..5: new, in progress, for signing, signed, awaiting payment, paid
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const ReportFields&) const = default;
    // Table "Report"; "project" is a column no record reads.
    static const RecordDefinition<ReportFields>& definition();
};
extern template class RecordDefinition<ReportFields>;

// An act of completed work, for the client or for the executor. Its works point to
// it (a work line's report/reportUUID or reportExec/reportUUIDExec).
class ReportEntity : public ReportFields {
public:
    using Fields = ReportFields;
    explicit ReportEntity(ReportFields fields = {})
        : ReportFields(std::move(fields))
    {
    }

    // Fresh uuid when missing or empty, dateUpdate = now; nothing else.
    void save();
    ReportFields deMap(const ReportEntity& entity) const { return entity; }

    // A new act from the server's record (no id); throws DateFormatError on a bad date.
    static ReportEntity createFromSync(const SyncReportEntity& sync);
    // Copies the server's values, keeping id and projectUUID; a bad date fails after
    // the values before it were copied.
    void updateFromSync(const SyncReportEntity& sync);

    bool operator==(const ReportEntity& other) const
    {
        return static_cast<const ReportFields&>(*this) == static_cast<const ReportFields&>(other);
    }
};
