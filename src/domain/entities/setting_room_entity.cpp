/*
 * Lays out room-name presets as four columns of table "SettingRoom". None carries a Wire, and the
 * definition is built once, on first use, then shared by reference.
 */
#include "domain/entities/setting_room_entity.h"

template class RecordDefinition<SettingRoomFields>;

const RecordDefinition<SettingRoomFields>& SettingRoomFields::definition()
{
    using F = SettingRoomFields;
    static const RecordDefinition<F> definition(QStringLiteral("SettingRoom"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"title", "TEXT", &F::title, ""},
            {"uuid", "TEXT", &F::uuid, ""},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
        });
    return definition;
}
