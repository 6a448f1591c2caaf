/*
 * Pairs the columns of the outline table with the record's members and gives the default for each
 * absent value. The record's row conversions all use this description.
 */
#include "data/models/complex_model.h"

const RecordDescription<ComplexModel>& ComplexModel::description()
{
    using M = ComplexModel;
    // Created once, on first use. A name and its member are paired by hand, and the compiler
    // checks just the member's type: swapping aX and aY here would compile and exchange the two
    // values in rows.
    static const RecordDescription<M> description(
        QStringLiteral("Complex"),
        {
            {QStringLiteral("id"), &M::id, 0},
            {QStringLiteral("room"), &M::room, 0},
            {QStringLiteral("data"), &M::data, QString()},
            {QStringLiteral("mScaleFactor"), &M::mScaleFactor, 0.0},
            {QStringLiteral("aX"), &M::aX, 0.0},
            {QStringLiteral("aY"), &M::aY, 0.0},
            {QStringLiteral("rotation"), &M::rotation, 0.0},
            {QStringLiteral("height"), &M::height, 0.0},
            {QStringLiteral("squareFloor"), &M::squareFloor, 0.0},
            {QStringLiteral("squareWall"), &M::squareWall, 0.0},
            {QStringLiteral("squareCeiling"), &M::squareCeiling, 0.0},
            {QStringLiteral("perimeterFloor"), &M::perimeterFloor, 0.0},
            {QStringLiteral("perimeterWall"), &M::perimeterWall, 0.0},
            {QStringLiteral("perimeterCeiling"), &M::perimeterCeiling, 0.0},
            {QStringLiteral("uuid"), &M::uuid, QString()},
            {QStringLiteral("dateUpdate"), &M::dateUpdate, {}, true},
        });
    return description;
}
