/*
 * Describes the "Work" table and converts server records into works of a project. Values pass
 * through the definition's copyWire, while dateUpdate is parsed from text separately. The
 * constructor fills in a built-in section's uuid when the fields bring none, so newly synced works
 * get it too.
 */
#include "domain/entities/work_entity.h"

#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_work_entity.h"
#include "domain/entities/stored_entity.h"
#include "ground/dev_log.h"

template class RecordDefinition<WorkFields>;

const RecordDefinition<WorkFields>& WorkFields::definition()
{
    using F = WorkFields;
    // The rows for id, room, dateUpdate and settingWork carry no Wire.
    static const RecordDefinition<F> definition(QStringLiteral("Work"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"room", "INTEGER", &F::room, 0},
            {"report", "INTEGER", &F::report, 0, Wire {1, nullptr, true}},
            {"title", "TEXT", &F::title, QString(), Wire {0}},
            {"type", "INTEGER", &F::type, 0, Wire {6}},
            {"applicability", "INTEGER", &F::applicability, 0, Wire {8}},
            {"measurement", "INTEGER", &F::measurement, 0, Wire {10}},
            {"count", "REAL", &F::count, 0.0, Wire {11}},
            {"price", "REAL", &F::price, 0.0, Wire {12}},
            {"step", "LONG", &F::step, 0, Wire {5}},
            {"uuid", "TEXT", &F::uuid, QString(), Wire {14}},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"settingWork", "LONG", &F::settingWork, 0},
            {"priceExec", "REAL", &F::priceExec, 0.0, Wire {13, nullptr, true}},
            {"reportExec", "INTEGER", &F::reportExec, 0, Wire {2, nullptr, true}},
            {"projectUUID", "TEXT", &F::projectUUID, QString(), Wire {16}},
            {"roomUUID", "TEXT", &F::roomUUID, QString(), Wire {15}},
            {"reportUUID", "TEXT", &F::reportUUID, QString(), Wire {3}},
            {"reportUUIDExec", "TEXT", &F::reportUUIDExec, QString(), Wire {4}},
            {"applicability_uuid", "TEXT", &F::applicability_uuid, QString(), Wire {9}},
        });
    return definition;
}

const QStringList& WorkEntity::builtInSectionUuids()
{
    // The position in the list is the applicability index, so the entries must not be reordered:
    // index 3 is doors.
    static const QStringList uuids {
        QStringLiteral("cfc01ef0-9c95-4c56-8e33-597514b702a3"), // ceiling
        QStringLiteral("b48ceecb-8e2c-41d5-addc-c998aab56601"), // walls
        QStringLiteral("e38f0a03-2956-4e72-81b6-c6fbca3d7b1c"), // floor
        QStringLiteral("ccb13e30-e580-4f0c-be2d-24f316fffc94"), // doors
        QStringLiteral("a4060e75-04b7-40b1-87c3-5353b186a26c"), // windows
        QStringLiteral("6ff34c75-5029-4977-aea7-b537a8c72ac1"), // plumbing
        QStringLiteral("4f78fc83-12fa-46f9-a7ef-be955ed5701e"), // electrics
        QStringLiteral("47d4f28a-9477-433d-bb3e-a47e15e94ae2"), // ventilation
        QStringLiteral("115e6d20-5ea2-4c98-b7eb-c96aff240b14"), // other works
    };
    return uuids;
}

WorkEntity::WorkEntity(WorkFields fields)
    : WorkFields(std::move(fields))
{
    // A uuid that came with the fields wins over the one derived from the index.
    if (applicability_uuid && !applicability_uuid->isEmpty())
        return;
    const QStringList& uuids = builtInSectionUuids();
    // Only 0 to 8 map to a built-in section. With -1, 9 or no index the uuid stays absent or empty
    // as it was.
    if (applicability && *applicability >= 0 && *applicability < uuids.size())
        applicability_uuid = uuids.at(static_cast<int>(*applicability));
}

// Section 2 with the title "Tiling" gives "2. Tiling"; without an index it is ". Tiling". Neither
// id nor uuid takes part, so works with the same section and title share a key.
QString WorkEntity::key() const
{
    const QString index = applicability ? QString::number(*applicability) : QString();
    return index + QStringLiteral(". ") + title.value_or(QString());
}

void WorkEntity::save()
{
    StoredEntity::stampSave(uuid, dateUpdate);
}

WorkEntity WorkEntity::createFromSync(const SyncWorkEntity& s)
{
    WorkFields f;
    definition().copyWire(f, s, true);
    // Set by hand, as the dateUpdate row has no Wire.
    f.dateUpdate = dateTimeFromText(s.dateUpdate);
    // Going through the constructor, rather than filling an entity directly, is what derives the
    // section uuid from the copied index.
    return WorkEntity(std::move(f));
}

QCoro::Task<> WorkEntity::updateFromSync(SyncWorkEntity s)
{
    // Gives one line with non-ASCII letters unescaped. The replace handler swaps invalid UTF-8 for
    // a substitute character; the default handler would throw and stop the update over a log line.
    const std::string map = s.toJson().dump(-1, ' ', false, SyncJson::Json::error_handler_t::replace);
    devLog(QStringLiteral("WorkEntity"), QString::fromStdString(map), QStringLiteral("SYNC"));
    definition().copyWire(*this, s);
    // The server's date replaces the local one here, whereas a catalogue work's applySync keeps
    // its own.
    dateUpdate = dateTimeFromText(s.dateUpdate);
    co_return;
}
