#pragma once

#include "domain/entities/user_entity.h"

#include <QObject>
#include <QString>

#include <optional>

// One state of the account holder as the shell listens to it.
struct UserSessionState {
    QString typeName; // e.g. "UserData", "UserLoading"
    std::optional<UserEntity> user; // the user a "UserData" state carries
    bool isUserData() const { return typeName == QLatin1String("UserData"); }
};

// The account holder (UserBloc) as the shell, the side menu and the start screens
// use it: its current user, whether a restore upload waits, and the two events.
class UserSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<UserEntity> currentUser() const = 0;
    // True while a restore upload waits for the next full sync.
    virtual bool restorePending() const = 0;
    // True once the server confirmed the stored user's token in this run.
    virtual bool sessionVerified() const = 0;
    // The restore upload of this token has ended: no restore waits any more.
    virtual void finishRestore(const QString& token) = 0;
    // UserInitEvent: loads the stored user and answers with a "UserData" state.
    virtual void init() = 0;
    // UserRefreshEvent: reloads the user and answers with a "UserData" state.
    virtual void refresh() = 0;

    // A short mark for log lines: the user's id, never a token or a name.
    static QString logMark(const std::optional<UserEntity>& user);

Q_SIGNALS:
    void stateChanged(const UserSessionState& state);
};
