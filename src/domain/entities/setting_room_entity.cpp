#include "domain/entities/setting_room_entity.h"

template class RecordDefinition<SettingRoomFields>;

const RecordDefinition<SettingRoomFields>& SettingRoomFields::definition()
{
    using F = SettingRoomFields;
    static const RecordDefinition<F> definition(QStringLiteral("SettingRoom"), {
        {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), &F::id, 0},
        {QStringLiteral("title"), QStringLiteral("TEXT"), &F::title, QStringLiteral("")},
        {QStringLiteral("uuid"), QStringLiteral("TEXT"), &F::uuid, QStringLiteral("")},
        {QStringLiteral("dateUpdate"), QStringLiteral("DATE"), &F::dateUpdate, {}, kAbsentIsNow},
    });
    return definition;
}
