#pragma once

#include "core/services/user_session.h"

#include <memory>

class CredentialStore;
class PreferenceStorage;
class PreferenceStore;
class TarvikRepository;
class UserBloc;

// The account holder in the shell's user-session seam: owns the account client and
// the holder, and passes each state on as the seam's state.
class UserBlocSession : public UserSession {
    Q_OBJECT
public:
    UserBlocSession(QString serverUrl, PreferenceStore& store, CredentialStore& credentials, QObject* parent = nullptr);
    ~UserBlocSession() override;

    UserBloc& bloc() { return *m_bloc; }

    std::optional<UserEntity> currentUser() const override;
    bool restorePending() const override;
    bool sessionVerified() const override;
    void finishRestore(const QString& token) override;
    void init() override;
    void refresh() override;

    // The installation's random id, made once and kept as the preference "deviceId".
    static QString deviceId(PreferenceStore& store);

private:
    std::shared_ptr<PreferenceStorage> m_preferences;
    std::shared_ptr<TarvikRepository> m_client;
    std::shared_ptr<UserBloc> m_bloc;
};
