/*
 * Describes the four columns of a room-name preset, in the order in which toRow sets them and
 * fromRow first looks for them.
 */
#include "data/models/setting_room_model.h"

const RecordDescription<SettingRoomModel>& SettingRoomModel::description()
{
    using M = SettingRoomModel;
    static const RecordDescription<M> d(QStringLiteral("SettingRoom"),
        {{QStringLiteral("id"), &M::id, 0},
         {QStringLiteral("title"), &M::title, QStringLiteral("")},
         {QStringLiteral("uuid"), &M::uuid, QStringLiteral("")},
         {QStringLiteral("dateUpdate"), &M::dateUpdate, {}, true}});
    return d;
}
