/*
 * Describes the "SettingWork" table and moves catalogue works between server records and the
 * stored form. A local edit ends in save, which raises version and sets isEdited; the two sync
 * paths instead take the server's version and clear the mark. Nothing here touches the database,
 * so the caller has to store the changed entity.
 */
#include "domain/entities/setting_work_entity.h"

#include "domain/entities/http_entities/sync_setting_work_entity.h"
#include "domain/entities/stored_entity.h"

// Pairs with the extern template declaration in the header: the template's members are compiled
// here once, and other units link to them.
template class RecordDefinition<SettingWorkFields>;

const RecordDefinition<SettingWorkFields>& SettingWorkFields::definition()
{
    using F = SettingWorkFields;
    // Built on the first call and shared from then on. The rows follow the member order of
    // SettingWorkFields; version and isEdited are plain integers rather than optionals, and their
    // rows give no fourth value.
    static const RecordDefinition<F> definition(QStringLiteral("SettingWork"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"title", "TEXT", &F::title, ""},
            {"type", "INTEGER", &F::type, 0},
            {"applicability", "INTEGER", &F::applicability, 0},
            {"measurement", "INTEGER", &F::measurement, 0},
            {"isTop", "INTEGER", &F::isTop, 0},
            {"sill", "INTEGER", &F::sill, 0},
            {"isDefault", "INTEGER", &F::isDefault, 0},
            {"price", "REAL", &F::price, 0.0},
            {"isGroup", "INT", &F::isGroup, 0},
            {"step", "LONG", &F::step, 0},
            {"uuid", "TEXT", &F::uuid, ""},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"priceExec", "REAL", &F::priceExec, 0.0},
            {"materialCount", "INTEGER", &F::materialCount, 0},
            {"worksCount", "INTEGER", &F::worksCount, 0},
            {"version", "INTEGER DEFAULT 0", &F::version},
            {"isEdited", "INTEGER DEFAULT 0", &F::isEdited},
            {"applicability_uuid", "TEXT", &F::applicability_uuid, ""},
        });
    return definition;
}

void SettingWorkEntity::save()
{
    isEdited = 1;
    // Each call counts, even when no value has changed: a work at version 4 that is saved twice
    // ends at 6.
    ++version;
    StoredEntity::stampSave(uuid, dateUpdate);
}

// The optionals are filled with zeros and empty texts, which do not compare equal to the absent
// values of a default-built entity. Only id and dateUpdate stay absent.
SettingWorkEntity SettingWorkEntity::blank()
{
    SettingWorkFields f;
    f.isGroup = 0;
    f.title = QString();
    f.step = 0;
    f.type = 0;
    f.applicability = 0;
    f.applicability_uuid = QString();
    f.measurement = 0;
    f.price = 0.0;
    f.priceExec = 0.0;
    f.isTop = 0;
    f.sill = 0;
    f.uuid = QString();
    f.isDefault = 0;
    f.materialCount = 0;
    f.worksCount = 0;
    f.version = 0;
    f.isEdited = 1;
    return SettingWorkEntity(f);
}

SettingWorkEntity SettingWorkEntity::createFromSync(const SyncSettingWorkEntity& s)
{
    SettingWorkEntity e;
    e.isGroup = s.isGroup;
    e.title = s.title;
    e.step = s.step;
    e.type = s.type;
    e.applicability = s.applicability;
    e.applicability_uuid = s.applicability_uuid;
    e.measurement = s.measurement;
    e.price = s.price;
    e.priceExec = s.priceExec;
    e.isTop = s.isTop;
    e.sill = s.sill;
    e.uuid = s.uuid;
    e.version = s.version;
    e.dateUpdate = dateTimeFromText(s.dateUpdate);
    // A new work gets 0 for a missing count, whereas applySync passes the absence on.
    e.materialCount = s.materialCount.value_or(0);
    e.worksCount = s.worksCount.value_or(0);
    e.isDefault = 0;
    // Needed because the field starts as 1, which would make a fresh download look like a local
    // change.
    e.isEdited = 0;
    return e;
}

void SettingWorkEntity::applySync(const SyncSettingWorkEntity& s)
{
    isGroup = s.isGroup;
    title = s.title;
    type = s.type;
    applicability = s.applicability;
    applicability_uuid = s.applicability_uuid;
    measurement = s.measurement;
    price = s.price;
    priceExec = s.priceExec;
    isTop = s.isTop;
    sill = s.sill;
    uuid = s.uuid;
    materialCount = s.materialCount;
    worksCount = s.worksCount;
    // Replaces the local counter instead of raising it: local 7 and server 5 gives 5.
    version = s.version;
    isEdited = 0;
}

// The record is taken by value so that the coroutine owns its copy and does not depend on the
// caller's object. There is nothing to await; co_return is what makes this a coroutine.
QCoro::Task<> SettingWorkEntity::updateFromSync(SyncSettingWorkEntity sync)
{
    applySync(sync);
    co_return;
}
