/*
 * Ties the fields of an act to the columns of table "Report" and fills them from server records.
 * The static definition serves both uses: copyWire moves the columns that carry a Wire, while
 * projectUUID, status and the two dates have none and are assigned by hand after it. save() only
 * stamps the object in memory.
 */
#include "domain/entities/report_entity.h"

#include "domain/entities/http_entities/sync_report_entity.h"
#include "domain/entities/stored_entity.h"

template class RecordDefinition<ReportFields>;

const RecordDefinition<ReportFields>& ReportFields::definition()
{
    using F = ReportFields;
    static const RecordDefinition<F> definition(QStringLiteral("Report"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"project", "INTEGER"},
            {"dateCreate", "DATE", &F::dateCreate, {}, kAbsentIsNow, ColumnRule::TextOnlyDate},
            {"uuid", "TEXT", &F::uuid, QString(), Wire {7}},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"workCount", "LONG", &F::workCount, 0, Wire {2}},
            {"workSum", "REAL", &F::workSum, 0.0, Wire {3}},
            {"isExec", "INTEGER", &F::isExec, 0, Wire {5}},
            {"number", "INTEGER", &F::number, {}, false, ColumnRule::Required, Wire {4}},
            {"projectUUID", "TEXT", &F::projectUUID, QString()},
            {"status", "INTEGER DEFAULT 0", &F::status, 0},
        });
    return definition;
}

void ReportEntity::save()
{
    StoredEntity::stampSave(uuid, dateUpdate);
}

ReportEntity ReportEntity::createFromSync(const SyncReportEntity& s)
{
    ReportEntity e;
    definition().copyWire(e, s, true);
    // Taken over only on creation; updateFromSync leaves projectUUID as it was.
    e.projectUUID = s.projectUUID;
    e.status = s.status.value_or(0);
    e.dateCreate = dateTimeFromText(s.dateCreate);
    e.dateUpdate = dateTimeFromText(s.dateUpdate);
    return e;
}

void ReportEntity::updateFromSync(const SyncReportEntity& s)
{
    definition().copyWire(*this, s);
    dateCreate = dateTimeFromText(s.dateCreate);
    dateUpdate = dateTimeFromText(s.dateUpdate);
    // Comes last, so when either date fails to parse the old status remains beside counts and sums
    // already copied.
    status = s.status.value_or(0);
}
