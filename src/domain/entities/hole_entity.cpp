/*
 * Describes how an opening is stored and exchanged with the server, and creates, updates and
 * copies such openings. One column table drives it all: the sync description builds on it, and
 * copyWire and overlay move values by it. A field added to HoleFields therefore also needs its row
 * here. The definitions are built on first use and shared afterwards.
 */
#include "domain/entities/hole_entity.h"

#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/stored_entity.h"

// The header declares this instantiation extern, so it must be provided in exactly one source
// file.
template class RecordDefinition<HoleFields>;

const RecordDefinition<HoleFields>& HoleFields::definition()
{
    using F = HoleFields;
    // The Wire numbers are independent of the row order: sill stands before length but has number
    // 7. The columns id and room have none, and roomUUID has no member bound to it.
    static const RecordDefinition<F> definition(QStringLiteral("Hole"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"room", "INTEGER", &F::room, 0},
            {"type", "INTEGER", &F::type, 0, Wire {0}},
            {"doorType", "INTEGER", &F::doorType, 0, Wire {1}},
            {"sill", "INTEGER", &F::sill, 0, Wire {7}},
            {"length", "REAL", &F::length, 0.0, Wire {2}},
            {"width", "REAL", &F::width, 0.0, Wire {3}},
            {"height", "REAL", &F::height, 0.0, Wire {4}},
            {"doorWidth", "REAL", &F::doorWidth, 0.0, Wire {5}},
            {"doorHeight", "REAL", &F::doorHeight, 0.0, Wire {6}},
            {"uuid", "TEXT", &F::uuid, QString(), Wire {8}},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"roomUUID", "TEXT"},
        });
    return definition;
}

const SyncRecordDescription<SyncHoleEntity>& SyncHoleEntity::description()
{
    using T = SyncHoleEntity;
    // Number 9 continues after the table's 0 to 8. T::dateUpdate is the text member, which hides
    // the DateTimeValue of the same name in HoleFields.
    static const SyncRecordDescription<T> description(
        "SyncHoleEntity", HoleFields::definition(), {{9, {"dateUpdate", &T::dateUpdate}}});
    return description;
}

SyncHoleEntity SyncHoleEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncHoleEntity::toJson() const
{
    return description().toJson(*this);
}

void HoleEntity::save()
{
    StoredEntity::stampSave(uuid, dateUpdate);
}

HoleEntity HoleEntity::createFromSync(const SyncHoleEntity& s)
{
    HoleEntity e;
    definition().copyWire(e, s, true);
    // The server's date text is not used; the local time is set after the copy.
    e.dateUpdate = DateTimeValue::now();
    return e;
}

void HoleEntity::updateFromSync(const SyncHoleEntity& s)
{
    definition().copyWire(*this, s);
}

HoleEntity HoleEntity::copyWith(const HoleFields& changes) const
{
    HoleEntity copy(*this);
    // Values for these two names in `changes` are ignored, so a copy keeps the source's row id;
    // clear it before storing the copy as a new row.
    definition().overlay(copy, changes, {QStringLiteral("id"), QStringLiteral("dateUpdate")});
    return copy;
}
