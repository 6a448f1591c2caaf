/*
 * Defines the Material table and the rules of a material line: saving, taking over the server's
 * values and pricing. Both sync methods copy through updateFromSync(); createFromSync() starts
 * from an empty line and adds the date itself. totalCost() prices through costOf(), so the
 * rounding happens in one place.
 */
#include "domain/entities/material_entity.h"

#include "domain/entities/http_entities/sync_material_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/stored_entity.h"
#include "ground/rounding.h"

template class RecordDefinition<MaterialFields>;

const RecordDefinition<MaterialFields>& MaterialFields::definition()
{
    using F = MaterialFields;
    // projectUUID and roomUUID are columns without a member, so MaterialFields carries no value
    // for them.
    static const RecordDefinition<F> definition(QStringLiteral("Material"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"room", "INTEGER", &F::room, 0},
            {"project", "INTEGER", &F::project, 0},
            {"title", "TEXT", &F::title, QString(), Wire {0}},
            {"unit", "TEXT", &F::unit, QString(), Wire {4}},
            {"measurement", "INTEGER", &F::measurement, 0, Wire {3}},
            {"count", "REAL", &F::count, 0.0, Wire {5}},
            {"price", "REAL", &F::price, 0.0, Wire {6}},
            {"account", "LONG", &F::account, 0, Wire {1}},
            {"uuid", "TEXT", &F::uuid, QString(), Wire {7}},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"settingMaterial", "LONG", &F::settingMaterial, 0},
            {"projectUUID", "TEXT"},
            {"roomUUID", "TEXT"},
            {"accountUUID", "TEXT", &F::accountUUID, QString(), Wire {2}},
        });
    return definition;
}

void MaterialEntity::save()
{
    StoredEntity::stampSave(uuid, dateUpdate);
}

MaterialEntity MaterialEntity::copyWith(double newCount) const
{
    // The copy keeps the id and uuid of the original, so parts split from one line share its
    // identity.
    MaterialEntity copy(*this);
    copy.count = newCount;
    return copy;
}

MaterialEntity MaterialEntity::createFromSync(const SyncMaterialEntity& s)
{
    MaterialEntity e;
    e.updateFromSync(s);
    // updateFromSync() leaves dateUpdate alone, so a new line would otherwise have none.
    e.dateUpdate = DateTimeValue::now();
    return e;
}

void MaterialEntity::updateFromSync(const SyncMaterialEntity& s)
{
    definition().copyWire(*this, s);
}

double MaterialEntity::costOf(double count, double price)
{
    return Rounding::ceilWhole(count) * price;
}

double MaterialEntity::totalCost(const QList<MaterialEntity>& lines)
{
    double total = 0.0;
    // Rounding is per line: two lines of 2.3 at 100 cost 300 each, 600 in all, not the 500 that
    // 4.6 would give.
    for (const MaterialEntity& line : lines)
        total += costOf(line.count.value_or(0.0), line.price.value_or(0.0));
    return total;
}
