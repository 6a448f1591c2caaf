/*
 * Maps a drawn outline to its table and to the server's record, with the column definition as the
 * common base for both. JSON is read into a SyncComplexEntity, whose values are then copied either
 * into a new outline or over an existing one. The two copies differ in how they treat rotation and
 * dateUpdate.
 */
#include "domain/entities/complex_entity.h"

#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/stored_entity.h"

template class RecordDefinition<ComplexFields>;

const RecordDefinition<ComplexFields>& ComplexFields::definition()
{
    using F = ComplexFields;
    // The rotation column alone sets the third Wire value, which goes with the extra argument in
    // createFromSync. The last column, roomUUID, is tied to no member, so the table has it but the
    // entity carries no value for it.
    static const RecordDefinition<F> definition(QStringLiteral("Complex"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"room", "INTEGER", &F::room, 0},
            {"data", "TEXT", &F::data, QString(), Wire {0}},
            {"mScaleFactor", "REAL", &F::mScaleFactor, 0.0, Wire {1}},
            {"aX", "REAL", &F::aX, 0.0, Wire {2}},
            {"aY", "REAL", &F::aY, 0.0, Wire {3}},
            {"height", "REAL", &F::height, 0.0, Wire {5}},
            {"squareFloor", "REAL", &F::squareFloor, 0.0, Wire {6}},
            {"squareWall", "REAL", &F::squareWall, 0.0, Wire {7}},
            {"squareCeiling", "REAL", &F::squareCeiling, 0.0, Wire {8}},
            {"perimeterFloor", "REAL", &F::perimeterFloor, 0.0, Wire {9}},
            {"perimeterWall", "REAL", &F::perimeterWall, 0.0, Wire {10}},
            {"perimeterCeiling", "REAL", &F::perimeterCeiling, 0.0, Wire {11}},
            {"uuid", "TEXT", &F::uuid, QString(), Wire {12}},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"rotation", "INTEGER", &F::rotation, 0.0, Wire {4, nullptr, true}},
            {"roomUUID", "TEXT"},
        });
    return definition;
}

const SyncRecordDescription<SyncComplexEntity>& SyncComplexEntity::description()
{
    using T = SyncComplexEntity;
    // Key 13 continues after the definition's 0 to 12. It binds the text dateUpdate declared in
    // SyncComplexEntity, which hides the date member of the same name in ComplexFields.
    static const SyncRecordDescription<T> description(
        "SyncComplexEntity", ComplexFields::definition(), {{13, {"dateUpdate", &T::dateUpdate}}});
    return description;
}

SyncComplexEntity SyncComplexEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncComplexEntity::toJson() const
{
    return description().toJson(*this);
}

void ComplexEntity::save()
{
    StoredEntity::stampSave(uuid, dateUpdate);
}

ComplexEntity ComplexEntity::createFromSync(const SyncComplexEntity& s)
{
    ComplexEntity e;
    // Passing true brings the server's rotation into a new outline; updateFromSync omits it, so an
    // existing outline keeps its own.
    definition().copyWire(e, s, true);
    e.dateUpdate = DateTimeValue::now();
    return e;
}

void ComplexEntity::updateFromSync(const SyncComplexEntity& s)
{
    definition().copyWire(*this, s);
}

ComplexEntity ComplexEntity::copyWith(const ComplexFields& changes) const
{
    ComplexEntity copy(*this);
    // Only values present in the changes are laid over the copy, so this cannot clear a field back
    // to absent.
    definition().overlay(copy, changes, {QStringLiteral("id"), QStringLiteral("dateUpdate")});
    return copy;
}
