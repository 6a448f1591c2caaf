#pragma once

#include "domain/entities/max_auth_session_entity.h"
#include "domain/entities/sms_entity.h"
#include "domain/entities/user_entity.h"
#include "state_holder/bloc.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class AppLocalizations;
class CredentialStore;
class DatabaseProvider;
class OpenFileDialog;
class PreferenceStorage;
class PreferenceStore;
class QTimer;
class SaveDialog;
class ShareSheet;
class TarvikRepository;

struct UserInitEvent { };
struct UserRefreshEvent { };
struct UserLoginEvent {
    QString login;
    QString password;
};
struct UserRegisterEvent {
    QString phone;
    QString name;
    QString password;
    QString passwordConfirmation;
};
struct UserConfirmEvent {
    SmsEntity sms;
};
struct UserGetCodeEvent {
    QString login;
};
struct UserRecoverPasswordEvent {
    QString login;
    QString password;
    QString code;
};
struct UserLogoutEvent { };
struct UserDeleteAccountEvent { };
struct UserUpdateProfileEvent {
    QString name;
};
struct UserStartMaxLoginEvent { };
struct UserStartMaxRegisterEvent {
    QString phone;
    QString name;
};
struct UserCheckMaxSessionEvent {
    QString sessionId;
};
struct UserStartMaxSmsFallbackEvent {
    QString sessionId;
};
struct UserConfirmMaxSmsFallbackEvent {
    QString sessionId;
    QString code;
};
// Hands the database file to the share sheet; the sheet is anchored on the top half
// of a screen of this size.
struct DatabaseExportEvent {
    QSize screenSize;
};
// Replaces the database file by one the user picks; texts from this catalogue.
struct UserImportDBEvent {
    std::shared_ptr<const AppLocalizations> l10n;
};
using UserEvent = std::variant<UserInitEvent, UserRefreshEvent, UserLoginEvent, UserRegisterEvent, UserConfirmEvent,
    UserGetCodeEvent, UserRecoverPasswordEvent, UserLogoutEvent, UserDeleteAccountEvent, UserUpdateProfileEvent,
    UserStartMaxLoginEvent, UserStartMaxRegisterEvent, UserCheckMaxSessionEvent, UserStartMaxSmsFallbackEvent,
    UserConfirmMaxSmsFallbackEvent, DatabaseExportEvent, UserImportDBEvent>;

struct UserInitial { };
struct UserLoading { };
struct UserData {
    std::optional<UserEntity> user;
};
struct UserLoginStateState {
    std::optional<UserEntity> user;
};
struct UserConfirmStateState {
    std::optional<UserEntity> user;
};
struct UserProfileUpdatedState {
    std::optional<UserEntity> user;
};
struct UserMaxAuthCompletedState {
    std::optional<UserEntity> user;
    MaxAuthSessionEntity session;
};
// A failed account action. `message` is the server's text, or one of the fixed texts
// "wrong_login_or_password", "phone_already_exists" and "phone_confirmation_error",
// which the screens show through the catalogue; a request that never reached the
// server sets `network` (the message then holds the technical text, for the log).
struct UserErrorState {
    QString message;
    bool network = false;
};
struct UserRegisterStateState {
    SmsEntity sms;
};
struct UserGotCodeSuccessState { };
struct UserRecoverPasswordSuccessState { };
struct UserDeleteAccountState {
    QString errorText;
};
struct DatabaseImportState {
    QString message;
};
// The database copy was written where the user chose; `message` says where.
struct DatabaseExportState {
    QString message;
};
struct UserMaxAuthStartingState { };
struct UserMaxAuthPendingState {
    MaxAuthSessionEntity session;
};
struct UserMaxAuthFallbackRequiredState {
    MaxAuthSessionEntity session;
};
struct UserMaxAuthSmsFallbackReadyState {
    SmsEntity sms;
};
using UserState = std::variant<UserInitial, UserLoading, UserData, UserLoginStateState, UserConfirmStateState,
    UserProfileUpdatedState, UserMaxAuthCompletedState, UserErrorState, UserRegisterStateState, UserGotCodeSuccessState,
    UserRecoverPasswordSuccessState, UserDeleteAccountState, UserMaxAuthStartingState, UserMaxAuthPendingState,
    UserMaxAuthFallbackRequiredState, UserMaxAuthSmsFallbackReadyState, DatabaseImportState, DatabaseExportState>;

// A UserData state or one of its four kinds: the user it carries; nothing for any
// other state. (The outer optional tells whether it is a UserData at all.)
std::optional<std::optional<UserEntity>> userDataOf(const UserState& state);
// The state's class name, e.g. "UserData", "UserLoading".
QString userStateName(const UserState& state);

// The signed-in account of the whole program: sign-in, registration, recovery, the
// messenger login, and whether the server confirmed the stored token in this run.
class UserBloc : public Bloc<UserEvent, UserState> {
    Q_OBJECT
public:
    static constexpr int kRevalidationMs = 300 * 1000;

    // `store` holds the restore-upload marks. `revalidationMs` is the retry period of
    // an unconfirmed session.
    UserBloc(TarvikRepository& client, PreferenceStorage& preferences, PreferenceStore& store,
        int revalidationMs = kRevalidationMs, QObject* parent = nullptr);
    ~UserBloc() override;

    const std::optional<UserEntity>& user() const { return m_user; }
    bool sessionVerified() const;
    bool restorePending() const;
    void finishRestore(const QString& token);
    QCoro::Task<std::optional<UserEntity>> getUserFromCache();
    QCoro::Task<std::optional<UserEntity>> getUserFromInternet(QString login, QString password);

    // The store of the session-recovery keys; without it no support reference is known.
    void setCredentials(CredentialStore* credentials) { m_credentials = credentials; }
    // The reference that support knows the account's recovery key by (the account
    // page shows it); none when no key is stored for the token.
    QCoro::Task<std::optional<QString>> supportReference(QString token);

    // What the export and the import of the database file need; without them the
    // export and the import report an error.
    struct FileServices {
        // The export asks where to write the copy; without a dialog it hands a copy
        // to the share sheet.
        std::shared_ptr<SaveDialog> save;
        std::shared_ptr<ShareSheet> share;
        std::shared_ptr<OpenFileDialog> open;
        DatabaseProvider* database = nullptr;
    };
    void setFileServices(FileServices services);
    // The error state of an export that failed, also after its handler returned
    // (the share sheet runs detached).
    void reportExportFailure(const QString& reason);
    // The export with a save dialog: a consistent copy written where the user chose.
    QCoro::Task<> exportToChosenFile();
    // A consistent copy of the database at `target`; false (the failure reported) when
    // it could not be written.
    QCoro::Task<bool> writeDatabaseCopy(QString target);

    bool revalidationScheduled() const;
    static QString formatErrorMessage(const QString& error, const QString& fallback);
    // The error state of a failed call: a network failure as such, otherwise the
    // server's text (or the fallback when it has none).
    static UserErrorState failureState(const std::exception& error, const QString& fallback);

protected:
    QCoro::Task<> onEvent(UserEvent event) override;
    EventMode eventMode(const UserEvent& event) const override;
    void onClose() override;

private:
    friend class Bloc<UserEvent, UserState>;
    QCoro::Task<> on(UserInitEvent e);
    QCoro::Task<> on(UserRefreshEvent e);
    QCoro::Task<> on(UserLoginEvent e);
    QCoro::Task<> on(UserRegisterEvent e);
    QCoro::Task<> on(UserConfirmEvent e);
    QCoro::Task<> on(UserGetCodeEvent e);
    QCoro::Task<> on(UserRecoverPasswordEvent e);
    QCoro::Task<> on(UserLogoutEvent e);
    QCoro::Task<> on(UserDeleteAccountEvent e);
    QCoro::Task<> on(UserUpdateProfileEvent e);
    QCoro::Task<> on(UserStartMaxLoginEvent e);
    QCoro::Task<> on(UserStartMaxRegisterEvent e);
    QCoro::Task<> on(UserCheckMaxSessionEvent e);
    QCoro::Task<> on(UserStartMaxSmsFallbackEvent e);
    QCoro::Task<> on(UserConfirmMaxSmsFallbackEvent e);
    QCoro::Task<> on(DatabaseExportEvent e);
    QCoro::Task<> on(UserImportDBEvent e);
    QString databasePath() const;

    QCoro::Task<> startMaxSession(
        QString intent, std::optional<QString> phone, std::optional<QString> name, QString failureText);
    // Makes the user current and confirmed; false when a newer sign-in or a logout
    // came first.
    QCoro::Task<bool> persistAuthenticatedUser(UserEntity user, std::optional<QString> phone);
    QCoro::Task<> syncPushToken(UserEntity user);
    QCoro::Task<> signOut();
    void scheduleRevalidation(quint64 generation);
    void cancelRevalidation();

    TarvikRepository& m_client;
    PreferenceStorage& m_preferences;
    PreferenceStore& m_store;
    std::optional<UserEntity> m_user;
    std::optional<QString> m_confirmedToken;
    std::optional<QString> m_pendingRestoreToken;
    quint64 m_generation = 0;
    QTimer* m_revalidation = nullptr;
    quint64 m_revalidationGeneration = 0;
    FileServices m_files;
    CredentialStore* m_credentials = nullptr;
};
