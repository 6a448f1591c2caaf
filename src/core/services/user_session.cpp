/*
 * Turns an optional user into log text, "null" for none.
 */
#include "core/services/user_session.h"

QString UserSession::logMark(const std::optional<UserEntity>& user)
{
    if (!user)
        return QStringLiteral("null");
    return QStringLiteral("UserEntity(id=%1)").arg(user->id);
}
