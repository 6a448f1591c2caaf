/*
 * Lays out the retail catalogue tree in table "SettingRubric", one row per rubric, with parentId
 * linking it to its parent. The struct serves as its own record, so columns bind directly to
 * plain, non-optional members.
 */
#include "domain/entities/setting_rubric_entity.h"

template class RecordDefinition<SettingRubricEntity>;

const RecordDefinition<SettingRubricEntity>& SettingRubricEntity::definition()
{
    using F = SettingRubricEntity;
    static const RecordDefinition<F> definition(QStringLiteral("SettingRubric"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"parentId", "INTEGER", &F::parentId, 0},
            {"title", "TEXT", &F::title, ""},
            {"uri", "TEXT", &F::uri, ""},
            {"uuid", "TEXT", &F::uuid, ""},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
        });
    return definition;
}
