/*
 * Builds the preferences, the account client and the bloc in that order, since each is constructed
 * on the ones before it. Start and refresh requests go in as events queued with add(), while the
 * queries and finishRestore() call the bloc directly. What comes back is the bloc's changed
 * signal, reduced to a type name and optional account data and sent on as stateChanged.
 */
#include "bloc/user/user_bloc_session.h"

#include "bloc/user/user_bloc.h"
#include "data/internet_storage_impl/device_info_header.h"
#include "data/internet_storage_impl/tarvik_repository_impl.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/stores/preference_store.h"

#include <QUuid>

UserBlocSession::UserBlocSession(
    QString serverUrl, PreferenceStore& store, CredentialStore& credentials, QObject* parent)
    : UserSession(parent)
    , m_preferences(std::make_shared<PreferenceStorageImpl>(store, credentials))
{
    // The callback keeps the store's address, so the store must live as long as the client can
    // call it.
    PreferenceStore* storePointer = &store;
    m_client = std::make_shared<TarvikRepositoryImpl>(serverUrl, *m_preferences, store, credentials,
        [storePointer] { return readLinuxDeviceFacts(deviceId(*storePointer)); });
    m_bloc = makeStateHolder<UserBloc>(*m_client, *m_preferences, store);
    m_bloc->setCredentials(&credentials);
    connect(m_bloc.get(), &UserBloc::changed, this, [this] {
        const UserState& state = m_bloc->state();
        UserSessionState seen;
        auto data = userDataOf(state);
        // The shell follows only the plain account states; the four kinds of it count.
        seen.typeName = data ? QStringLiteral("UserData") : userStateName(state);
        // Without account data, user keeps its default value and only the type name tells the
        // states apart.
        if (data)
            seen.user = *data;
        Q_EMIT stateChanged(seen);
    });
}

UserBlocSession::~UserBlocSession()
{
    // A handler still running resumes into the client and the preferences: they stay
    // until the holder itself goes (it is deleted once its handlers end).
    auto client = m_client;
    auto preferences = m_preferences;
    // The empty lambda exists for its captures: they hold both objects until the connection goes
    // with the bloc. It must be connected before the reset, which may destroy the bloc at once.
    QObject::connect(m_bloc.get(), &QObject::destroyed, [client, preferences] {});
    m_bloc.reset();
}

std::optional<UserEntity> UserBlocSession::currentUser() const
{
    return m_bloc->user();
}

bool UserBlocSession::restorePending() const
{
    return m_bloc->restorePending();
}

bool UserBlocSession::sessionVerified() const
{
    return m_bloc->sessionVerified();
}

void UserBlocSession::finishRestore(const QString& token)
{
    m_bloc->finishRestore(token);
}

void UserBlocSession::init()
{
    m_bloc->add(UserInitEvent {});
}

void UserBlocSession::refresh()
{
    m_bloc->add(UserRefreshEvent {});
}

QString UserBlocSession::deviceId(PreferenceStore& store)
{
    const QString key = QStringLiteral("deviceId");
    std::optional<QString> id = store.getString(key);
    // A stored but empty id counts as missing and is overwritten.
    if (id && !id->isEmpty())
        return *id;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store.writeString(key, made);
    return made;
}
