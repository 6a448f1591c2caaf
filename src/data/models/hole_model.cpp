/*
 * Holds the column list of the openings table, on which the record's reading and writing of rows
 * rest.
 */
#include "data/models/hole_model.h"

const RecordDescription<HoleModel>& HoleModel::description()
{
    using M = HoleModel;
    // One shared instance, made on the first call. The sizes are reals and default to 0.0, whereas
    // sill is an integer column like the type codes.
    static const RecordDescription<M> description(
        QStringLiteral("Hole"),
        {
            {QStringLiteral("id"), &M::id, 0},
            {QStringLiteral("room"), &M::room, 0},
            {QStringLiteral("type"), &M::type, 0},
            {QStringLiteral("doorType"), &M::doorType, 0},
            {QStringLiteral("length"), &M::length, 0.0},
            {QStringLiteral("width"), &M::width, 0.0},
            {QStringLiteral("height"), &M::height, 0.0},
            {QStringLiteral("doorWidth"), &M::doorWidth, 0.0},
            {QStringLiteral("doorHeight"), &M::doorHeight, 0.0},
            {QStringLiteral("sill"), &M::sill, 0},
            {QStringLiteral("uuid"), &M::uuid, QString()},
            {QStringLiteral("dateUpdate"), &M::dateUpdate, {}, true},
        });
    return description;
}
