#include "core/services/user_session.h"

#include <QTimer>

QString UserSession::logMark(const std::optional<UserEntity>& user)
{
    if (!user)
        return QStringLiteral("null");
    return QStringLiteral("UserEntity(id=%1)").arg(user->id);
}

void NoUserSession::init()
{
    // Answered from the event loop, as the holder would.
    QTimer::singleShot(0, this, [this] {
        Q_EMIT stateChanged(UserSessionState {QStringLiteral("UserData"), std::nullopt});
    });
}

void NoUserSession::refresh()
{
    init();
}
