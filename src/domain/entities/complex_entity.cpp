#include "domain/entities/complex_entity.h"

#include "domain/entities/http_entities/sync_complex_entity.h"
#include "domain/entities/stored_entity.h"

template class RecordDefinition<ComplexFields>;

const RecordDefinition<ComplexFields>& ComplexFields::definition()
{
    using F = ComplexFields;
    static const RecordDefinition<F> definition(QStringLiteral("Complex"), {
        {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
        {"room", "INTEGER", &F::room, 0},
        {"data", "TEXT", &F::data, QString()},
        {"mScaleFactor", "REAL", &F::mScaleFactor, 0.0},
        {"aX", "REAL", &F::aX, 0.0},
        {"aY", "REAL", &F::aY, 0.0},
        {"height", "REAL", &F::height, 0.0},
        {"squareFloor", "REAL", &F::squareFloor, 0.0},
        {"squareWall", "REAL", &F::squareWall, 0.0},
        {"squareCeiling", "REAL", &F::squareCeiling, 0.0},
        {"perimeterFloor", "REAL", &F::perimeterFloor, 0.0},
        {"perimeterWall", "REAL", &F::perimeterWall, 0.0},
        {"perimeterCeiling", "REAL", &F::perimeterCeiling, 0.0},
        {"uuid", "TEXT", &F::uuid, QString()},
        {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
        {"rotation", "INTEGER", &F::rotation, 0.0},
        {"roomUUID", "TEXT"},
    });
    return definition;
}

void ComplexEntity::save()
{
    StoredEntity::stampSave(uuid, dateUpdate);
}

ComplexEntity ComplexEntity::createFromSync(const SyncComplexEntity& s)
{
    ComplexEntity e;
    e.updateFromSync(s);
    e.rotation = s.rotation;
    e.dateUpdate = DateTimeValue::now();
    return e;
}

void ComplexEntity::updateFromSync(const SyncComplexEntity& s)
{
    data = s.data;
    mScaleFactor = s.mScaleFactor;
    aX = s.aX;
    aY = s.aY;
    height = s.height;
    squareFloor = s.squareFloor;
    squareWall = s.squareWall;
    squareCeiling = s.squareCeiling;
    perimeterFloor = s.perimeterFloor;
    perimeterWall = s.perimeterWall;
    perimeterCeiling = s.perimeterCeiling;
    uuid = s.uuid;
}

ComplexEntity ComplexEntity::copyWith(const ComplexFields& changes) const
{
    ComplexEntity copy(*this);
    definition().overlay(copy, changes, {QStringLiteral("id"), QStringLiteral("dateUpdate")});
    return copy;
}
