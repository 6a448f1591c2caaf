/*
 * Picks between an unfiltered read, a ready empty list and a LIKE prefix match, where % and _ in
 * the query act as wildcards.
 */
#include "data/dao/setting_room_dao.h"

QCoro::Task<QList<SettingRoomEntity>> SettingRoomDao::getList(std::optional<QString> query)
{
    if (!query)
        return queryList(QString(), {});
    if (query->isEmpty())
        return []() -> QCoro::Task<QList<SettingRoomEntity>> { co_return QList<SettingRoomEntity>(); }();
    return queryList(QStringLiteral(" WHERE LOWER(title) LIKE LOWER(?)"), {*query + QLatin1Char('%')});
}
