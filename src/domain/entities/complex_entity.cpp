#include "domain/entities/complex_entity.h"

#include "domain/entities/http_entities/sync_complex_entity.h"
#include "domain/entities/stored_entity.h"

template class RecordDefinition<ComplexFields>;

const RecordDefinition<ComplexFields>& ComplexFields::definition()
{
    using F = ComplexFields;
    static const RecordDefinition<F> definition(QStringLiteral("Complex"), {
        {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), &F::id, 0},
        {QStringLiteral("room"), QStringLiteral("INTEGER"), &F::room, 0},
        {QStringLiteral("data"), QStringLiteral("TEXT"), &F::data, QString()},
        {QStringLiteral("mScaleFactor"), QStringLiteral("REAL"), &F::mScaleFactor, 0.0},
        {QStringLiteral("aX"), QStringLiteral("REAL"), &F::aX, 0.0},
        {QStringLiteral("aY"), QStringLiteral("REAL"), &F::aY, 0.0},
        {QStringLiteral("height"), QStringLiteral("REAL"), &F::height, 0.0},
        {QStringLiteral("squareFloor"), QStringLiteral("REAL"), &F::squareFloor, 0.0},
        {QStringLiteral("squareWall"), QStringLiteral("REAL"), &F::squareWall, 0.0},
        {QStringLiteral("squareCeiling"), QStringLiteral("REAL"), &F::squareCeiling, 0.0},
        {QStringLiteral("perimeterFloor"), QStringLiteral("REAL"), &F::perimeterFloor, 0.0},
        {QStringLiteral("perimeterWall"), QStringLiteral("REAL"), &F::perimeterWall, 0.0},
        {QStringLiteral("perimeterCeiling"), QStringLiteral("REAL"), &F::perimeterCeiling, 0.0},
        {QStringLiteral("uuid"), QStringLiteral("TEXT"), &F::uuid, QString()},
        {QStringLiteral("dateUpdate"), QStringLiteral("DATE"), &F::dateUpdate, {}, kAbsentIsNow},
        {QStringLiteral("rotation"), QStringLiteral("INTEGER"), &F::rotation, 0.0},
        {QStringLiteral("roomUUID"), QStringLiteral("TEXT")},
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
