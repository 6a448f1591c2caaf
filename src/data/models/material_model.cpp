/*
 * Pairs the columns of the materials table with the record's members; both directions of the row
 * conversion are driven from here.
 */
#include "data/models/material_model.h"

const RecordDescription<MaterialModel>& MaterialModel::description()
{
    using M = MaterialModel;
    // Made once and shared by reference. The quantity and the price are reals with default 0.0,
    // the ids and links to other rows integers with default 0. A column left out of this list is
    // not carried, even if the struct has a member for it.
    static const RecordDescription<M> description(
        QStringLiteral("Material"),
        {
            {QStringLiteral("id"), &M::id, 0},
            {QStringLiteral("room"), &M::room, 0},
            {QStringLiteral("project"), &M::project, 0},
            {QStringLiteral("account"), &M::account, 0},
            {QStringLiteral("accountUUID"), &M::accountUUID, QString()},
            {QStringLiteral("title"), &M::title, QString()},
            {QStringLiteral("measurement"), &M::measurement, 0},
            {QStringLiteral("unit"), &M::unit, QString()},
            {QStringLiteral("count"), &M::count, 0.0},
            {QStringLiteral("price"), &M::price, 0.0},
            {QStringLiteral("settingMaterial"), &M::settingMaterial, 0},
            {QStringLiteral("uuid"), &M::uuid, QString()},
            {QStringLiteral("dateUpdate"), &M::dateUpdate, {}, true},
        });
    return description;
}
