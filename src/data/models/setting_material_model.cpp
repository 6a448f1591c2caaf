/*
 * Describes the catalogue material's columns once, for both the row and the fromJson/toJson
 * conversions, which share the same path.
 */
#include "data/models/setting_material_model.h"

const RecordDescription<SettingMaterialModel>& SettingMaterialModel::description()
{
    using M = SettingMaterialModel;
    // Built on the first call and then reused. "stock" and "measurement" are integers, so a stored
    // 3.7 is read as 3, while "count" and "price" keep their fraction.
    static const RecordDescription<M> d(QStringLiteral("SettingMaterial"),
        {{QStringLiteral("id"), &M::id, 0},
         {QStringLiteral("rubricId"), &M::rubricId, 0},
         {QStringLiteral("title"), &M::title, QStringLiteral("")},
         {QStringLiteral("code"), &M::code, QStringLiteral("")},
         {QStringLiteral("uri"), &M::uri, QStringLiteral("")},
         {QStringLiteral("stock"), &M::stock, 0},
         {QStringLiteral("unit"), &M::unit, QStringLiteral("")},
         {QStringLiteral("brand"), &M::brand, QStringLiteral("")},
         {QStringLiteral("breadcrumbs"), &M::breadcrumbs, QStringLiteral("")},
         {QStringLiteral("measurement"), &M::measurement, 0},
         {QStringLiteral("count"), &M::count, 0.0},
         {QStringLiteral("price"), &M::price, 0.0},
         {QStringLiteral("uuid"), &M::uuid, QStringLiteral("")},
         {QStringLiteral("dateUpdate"), &M::dateUpdate, {}, true}});
    return d;
}
