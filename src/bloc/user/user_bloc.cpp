/*
 * Keeps the signed-in account in memory and in the preferences, and turns account events into
 * calls to the repository and then into states. The sign-in paths, the profile update and a
 * confirmed refresh all end in persistAuthenticatedUser(), which makes the account current;
 * signOut() undoes that. Handlers suspend at each co_await, so another may change the account
 * meanwhile: m_generation goes up with each persist and sign-out, and a handler that took an older
 * number drops its result. A stored account is shown at once and confirmed by the server
 * afterwards, with a timer that repeats a check that did not succeed.
 */
#include "bloc/user/user_bloc.h"

#include "core/services/interface_texts.h"
#include "data/internet_storage_impl/mobile_session_recovery.h"
#include "data/internet_storage_impl/restore_upload.h"
#include "domain/internet_storage/tarvik_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/outside_json.h"
#include "l10n/app_localizations.h"

#include <QTimer>

#include <nlohmann/json.hpp>

namespace {
const QString kUserBlocTag = QStringLiteral("UserBloc");

// ClientError is asked for its own message; any other exception gives its what() text, read as
// UTF-8.
QString errorText(const std::exception& error)
{
    if (auto client = dynamic_cast<const ClientError*>(&error))
        return client->message();
    return QString::fromUtf8(error.what());
}

template <typename T>
bool holds(const UserState& state)
{
    return std::holds_alternative<T>(state);
}
} // namespace

// The two levels differ after a logout: UserData without a user gives a set outer optional with an
// empty inner one, while UserLoading gives an empty outer one.
std::optional<std::optional<UserEntity>> userDataOf(const UserState& state)
{
    if (auto s = std::get_if<UserData>(&state))
        return s->user;
    if (auto s = std::get_if<UserLoginStateState>(&state))
        return s->user;
    if (auto s = std::get_if<UserConfirmStateState>(&state))
        return s->user;
    if (auto s = std::get_if<UserProfileUpdatedState>(&state))
        return s->user;
    if (auto s = std::get_if<UserMaxAuthCompletedState>(&state))
        return s->user;
    return std::nullopt;
}

QString userStateName(const UserState& state)
{
    // The names stand in the order of the alternatives of UserState, because index() picks the
    // entry: UserData is alternative 2 and so names[2]. A new state must be inserted at the same
    // place in both lists.
    static const char* const names[]
        = {"UserInitial", "UserLoading", "UserData", "UserLoginStateState", "UserConfirmStateState",
            "UserProfileUpdatedState", "UserMaxAuthCompletedState", "UserErrorState", "UserRegisterStateState",
            "UserGotCodeSuccessState", "UserRecoverPasswordSuccessState", "UserDeleteAccountState",
            "UserMaxAuthStartingState", "UserMaxAuthPendingState", "UserMaxAuthFallbackRequiredState",
            "UserMaxAuthSmsFallbackReadyState", "DatabaseImportState", "DatabaseExportState"};
    // Catches a list of the wrong length, but not two names in the wrong order.
    static_assert(std::size(names) == std::variant_size_v<UserState>);
    return QString::fromLatin1(names[state.index()]);
}

UserBloc::UserBloc(TarvikRepository& client, PreferenceStorage& preferences, PreferenceStore& store, int revalidationMs,
    QObject* parent)
    : Bloc(UserInitial {}, parent)
    , m_client(client)
    , m_preferences(preferences)
    , m_store(store)
    , m_revalidation(new QTimer(this))
{
    // One shot for each arming: the next check is planned only when a refresh again ends
    // unconfirmed.
    m_revalidation->setSingleShot(true);
    m_revalidation->setInterval(revalidationMs);
    connect(m_revalidation, &QTimer::timeout, this, [this] {
        // A timer armed for an earlier account must not refresh the present one, so the generation
        // it was armed with has to be still current.
        if (!isClosed() && m_generation == m_revalidationGeneration)
            add(UserRefreshEvent {});
    });
}

UserBloc::~UserBloc() = default;

QCoro::Task<> UserBloc::onEvent(UserEvent event)
{
    return dispatchEvent(this, std::move(event));
}

// Only refreshes are droppable. The other handlers may interleave at their awaits, which is why
// shared members are read again or checked against the generation after a wait.
EventMode UserBloc::eventMode(const UserEvent& event) const
{
    return std::holds_alternative<UserRefreshEvent>(event) ? EventMode::Droppable : EventMode::Concurrent;
}

void UserBloc::onClose()
{
    cancelRevalidation();
}

// Compares tokens instead of keeping a flag, so the answer turns false by itself when m_user
// changes to an account with another token.
bool UserBloc::sessionVerified() const
{
    return m_confirmedToken && m_user && *m_confirmedToken == m_user->api_token;
}

// The first test also rules out two empty optionals, which would compare equal and look like a
// pending restore.
bool UserBloc::restorePending() const
{
    return sessionVerified() && m_pendingRestoreToken == m_confirmedToken;
}

// A restore that ends late, for a token no longer marked, leaves the mark of the newer account in
// place.
void UserBloc::finishRestore(const QString& token)
{
    if (m_pendingRestoreToken == token)
        m_pendingRestoreToken.reset();
}

bool UserBloc::revalidationScheduled() const
{
    return m_revalidation->isActive();
}

QString UserBloc::formatErrorMessage(const QString& error, const QString& fallback)
{
    QString text = error.trimmed();
    if (text.isEmpty())
        return fallback;
    const int at = text.indexOf(QStringLiteral("ClientException: "));
    // 17 is the length of the prefix searched for, with its colon and space: "ClientException: Bad
    // code" becomes "Bad code". Only the first occurrence goes, wherever it stands in the text.
    if (at >= 0)
        text.remove(at, 17);
    return text;
}

UserErrorState UserBloc::failureState(const std::exception& error, const QString& fallback)
{
    // A network failure keeps its technical text unformatted and ignores the fallback; the flag
    // tells the screens what kind of failure it is.
    if (dynamic_cast<const NetworkError*>(&error))
        return {errorText(error), true};
    return {formatErrorMessage(errorText(error), fallback)};
}

// Stopping and starting again gives a full interval from now, so repeated calls leave one pending
// check, tied to the latest generation.
void UserBloc::scheduleRevalidation(quint64 generation)
{
    m_revalidation->stop();
    m_revalidationGeneration = generation;
    m_revalidation->start();
}

void UserBloc::cancelRevalidation()
{
    m_revalidation->stop();
}

QCoro::Task<std::optional<UserEntity>> UserBloc::getUserFromCache()
{
    std::optional<UserEntity> user = co_await m_preferences.getUser();
    co_return user;
}

QCoro::Task<std::optional<UserEntity>> UserBloc::getUserFromInternet(QString login, QString password)
{
    std::optional<UserEntity> user = co_await m_client.login(login, password);
    if (user)
        user->auth_type = QStringLiteral("api"); // copyWith
    co_return user;
}

QCoro::Task<std::optional<QString>> UserBloc::supportReference(QString token)
{
    if (!m_credentials)
        co_return std::nullopt;
    CredentialStore& credentials = *m_credentials;
    std::optional<QString> reference = co_await MobileSessionRecovery::referenceFor(credentials, token);
    co_return reference;
}

// Raising the generation first makes this sign-in the newest and outdates handlers already
// waiting. If it becomes 5 here and a logout makes it 6 during the read of the restore mark, 5 no
// longer matches: the method returns false and stores nothing.
QCoro::Task<bool> UserBloc::persistAuthenticatedUser(UserEntity user, std::optional<QString> phone)
{
    const quint64 generation = ++m_generation;
    RestoreUpload upload(m_store, user.api_token);
    const bool pending = co_await upload.pending();
    if (generation != m_generation)
        co_return false;
    // From here to the first preference write nothing suspends, so other handlers never see the
    // new user with the old confirmed or pending token.
    m_pendingRestoreToken = pending ? std::optional<QString>(user.api_token) : std::nullopt;
    m_confirmedToken = user.api_token;
    cancelRevalidation();
    m_user = user;
    co_await m_preferences.setUser(user);
    // A phone passed in wins over the account's own; when the chosen one is empty, the remembered
    // phone stays as it was.
    const QString remembered = phone.value_or(user.phone);
    if (!remembered.isEmpty())
        co_await m_preferences.setUserPhone(remembered);
    co_await syncPushToken(user);
    co_return true;
}

QCoro::Task<> UserBloc::syncPushToken(UserEntity user)
{
    if (user.api_token.isEmpty())
        co_return;
    std::optional<QString> pushToken = co_await m_preferences.getToken();
    if (!pushToken || pushToken->isEmpty())
        co_return;
    // A failed delivery is only logged, so the sign-in that awaits this method still completes.
    try {
        co_await m_client.setToken(user.api_token, *pushToken);
    } catch (const std::exception& error) {
        devLog(kUserBlocTag, QStringLiteral("Не удалось отправить FCM токен на сервер: ") + errorText(error));
    }
}

// Shows the stored account without waiting for the server and leaves the confirmation to a
// refresh. With nothing stored it still emits UserData, with no user, and starts no refresh.
QCoro::Task<> UserBloc::on(UserInitEvent)
{
    // The number is only read, not raised: loading from the cache must give way to a sign-in, not
    // outdate one.
    const quint64 generation = m_generation;
    std::optional<UserEntity> stored = co_await getUserFromCache();
    if (generation != m_generation)
        co_return;
    m_user = stored;
    emitState(UserData {stored});
    if (stored)
        add(UserRefreshEvent {});
}

// Publishes the stored account, asks the server about its token, then either persists the
// confirmed account or keeps the stored one as unconfirmed and arms the timer. An account without
// a token is shown but never checked.
QCoro::Task<> UserBloc::on(UserRefreshEvent)
{
    const quint64 generation = m_generation;
    std::optional<UserEntity> stored = co_await getUserFromCache();
    if (generation != m_generation || !stored)
        co_return;
    m_user = stored;
    emitState(UserData {stored});
    const QString token = stored->api_token;
    if (token.isEmpty())
        co_return;

    // A thrown error leaves this empty, so it takes the same path as an answer without a user.
    std::optional<UserEntity> confirmed;
    try {
        confirmed = co_await m_client.user(token, stored);
    } catch (const std::exception& error) {
        devLog(kUserBlocTag, QStringLiteral("session check failed: ") + errorText(error));
    }
    if (generation != m_generation || !m_user || m_user->api_token != token)
        co_return; // a logout or a newer sign-in came first
    // The user stays signed in; only the confirmation is withdrawn, so sessionVerified() turns
    // false. The check is repeated after the timer's interval, 300 000 ms or five minutes by
    // default.
    if (!confirmed) {
        m_confirmedToken.reset();
        emitState(UserData {m_user});
        scheduleRevalidation(generation);
        co_return;
    }
    cancelRevalidation();
    // Persisting raises the generation itself, so the number taken above is of no use after this
    // call; the last test below compares tokens instead.
    if (!co_await persistAuthenticatedUser(*confirmed, std::nullopt))
        co_return;
    // The server may answer with a new token. The old one's recovery is dropped only after the new
    // account has been persisted.
    if (confirmed->api_token != token)
        co_await m_client.forgetRecovery(token);
    if (m_user && m_user->api_token == confirmed->api_token)
        emitState(UserData {m_user});
}

QCoro::Task<> UserBloc::on(UserLoginEvent e)
{
    emitState(UserLoading {});
    try {
        std::optional<UserEntity> user = co_await getUserFromInternet(e.login, e.password);
        // No user means the server refused the sign-in; failures to get an answer arrive as
        // exceptions.
        if (!user) {
            emitState(UserErrorState {QStringLiteral("wrong_login_or_password")});
            co_return;
        }
        co_await persistAuthenticatedUser(*user, e.login);
        emitState(UserLoginStateState {m_user});
    } catch (const std::exception& error) {
        // Only the server's refusal blames the password (above); a failure is shown as one.
        devLog(kUserBlocTag, QStringLiteral("login failed: ") + QString::fromUtf8(error.what()));
        // The fallback is empty here, so an error without text gives an empty message.
        emitState(failureState(error, QString()));
    }
}

// Registration signs nobody in: the SMS data goes out in the state, and the account is stored only
// by a later confirmation. Any code other than 200 counts as a taken phone.
QCoro::Task<> UserBloc::on(UserRegisterEvent e)
{
    emitState(UserLoading {});
    try {
        SmsEntity sms = co_await m_client.registerUser(e.phone, e.name, e.password, e.passwordConfirmation);
        if (sms.code != 200) {
            emitState(UserErrorState {QStringLiteral("phone_already_exists")});
            co_return;
        }
        emitState(UserRegisterStateState {sms});
    } catch (const std::exception& error) {
        emitState(failureState(error, QStringLiteral("phone_already_exists")));
    }
}

QCoro::Task<> UserBloc::on(UserConfirmEvent e)
{
    emitState(UserLoading {});
    try {
        // A missing SMS code is sent as 0.
        std::optional<UserEntity> user = co_await m_client.confirm(e.sms.data, e.sms.smsCode.value_or(0));
        // An account without a server id cannot be used: nothing is stored.
        if (!user || user->id <= 0) {
            emitState(UserErrorState {QStringLiteral("phone_confirmation_error")});
            co_return;
        }
        co_await persistAuthenticatedUser(*user, user->phone);
        emitState(UserConfirmStateState {m_user});
    } catch (const std::exception& error) {
        emitState(failureState(error, QStringLiteral("phone_confirmation_error")));
    }
}

QCoro::Task<> UserBloc::on(UserGetCodeEvent e)
{
    try {
        QVariant result = co_await m_client.getCode(e.login);
        // The type of the answer decides, not its value: a bool means success, anything else is
        // read as the server's error text.
        if (result.typeId() == QMetaType::Bool) {
            emitState(UserGotCodeSuccessState {});
            co_return;
        }
        emitState(UserErrorState {formatErrorMessage(result.toString(), interfaceTexts()->user_code_not_sent())});
    } catch (const std::exception& error) {
        emitState(failureState(error, interfaceTexts()->user_code_not_sent()));
    }
}

QCoro::Task<> UserBloc::on(UserRecoverPasswordEvent e)
{
    try {
        QVariant result = co_await m_client.recoverPassword(e.login, e.password, e.code);
        // Here only the exact string "success" counts; another answer becomes the error message,
        // or the fallback when its text is empty.
        if (result.typeId() == QMetaType::QString && result.toString() == QLatin1String("success")) {
            emitState(UserRecoverPasswordSuccessState {});
            co_return;
        }
        emitState(
            UserErrorState {formatErrorMessage(result.toString(), interfaceTexts()->user_password_not_changed())});
    } catch (const std::exception& error) {
        emitState(failureState(error, interfaceTexts()->user_password_not_changed()));
    }
}

// Forgets the account in memory before the first await, so a refresh in flight finds a newer
// generation and cannot bring it back. The pending-restore token may stay, because
// restorePending() is false without a confirmed session.
QCoro::Task<> UserBloc::signOut()
{
    ++m_generation;
    m_confirmedToken.reset();
    cancelRevalidation();
    // The token is copied before m_user is cleared, since the last step still needs it.
    std::optional<QString> token;
    if (m_user)
        token = m_user->api_token;
    m_user.reset();
    co_await m_preferences.setUser(std::nullopt);
    if (token && !token->isEmpty())
        co_await m_client.forgetRecovery(token);
}

QCoro::Task<> UserBloc::on(UserLogoutEvent)
{
    co_await signOut();
    emitState(UserData {std::nullopt});
}

QCoro::Task<> UserBloc::on(UserDeleteAccountEvent)
{
    const QString failure = interfaceTexts()->user_account_not_deleted();
    if (!m_user || m_user->api_token.isEmpty()) {
        emitState(UserErrorState {interfaceTexts()->user_not_signed_in()});
        co_return;
    }
    try {
        std::optional<QString> answer = co_await m_client.userDelete(m_user->api_token);
        // Without an answer the JSON is null, fails the object test below and so counts as not
        // deleted.
        const nlohmann::ordered_json json = answer ? OutsideJson::tryParse(*answer) : nlohmann::ordered_json();
        QString text;
        bool deleted = false;
        if (json.is_object()) {
            auto error = json.find("error");
            // Only a numeric zero means deleted: {"error": 0} passes, while {"error": "0"},
            // {"error": 1} and an object without the key do not.
            deleted = error != json.end() && error->is_number() && error->get<double>() == 0;
            auto errorTextValue = json.find("errorText");
            if (errorTextValue != json.end() && errorTextValue->is_string())
                text = QString::fromStdString(errorTextValue->get<std::string>());
        }
        if (!deleted) {
            emitState(UserErrorState {formatErrorMessage(text, failure)});
            co_return;
        }
        // The local account is dropped only after the server reported the deletion; on a refusal
        // the user stays signed in.
        co_await signOut();
        emitState(UserDeleteAccountState {text});
    } catch (const std::exception& error) {
        emitState(failureState(error, failure));
    }
}

// The answer is a whole account and goes through the same persist step as a sign-in, so a profile
// update also raises the generation and marks the returned token as confirmed.
QCoro::Task<> UserBloc::on(UserUpdateProfileEvent e)
{
    const QString failure = interfaceTexts()->user_profile_not_updated();
    emitState(UserLoading {});
    const QString token = m_user ? m_user->api_token : QString();
    if (token.isEmpty()) {
        emitState(UserErrorState {interfaceTexts()->user_not_signed_in()});
        co_return;
    }
    try {
        UserEntity user = co_await m_client.updateProfile(token, e.name);
        co_await persistAuthenticatedUser(user, user.phone);
        emitState(UserProfileUpdatedState {m_user});
    } catch (const std::exception& error) {
        emitState(failureState(error, failure));
    }
}

// Shared start of the MAX login and registration, which differ in the intent, the optional phone
// and name, and the fallback text. It stores nothing; the session id in the pending state is what
// later checks ask about.
QCoro::Task<> UserBloc::startMaxSession(
    QString intent, std::optional<QString> phone, std::optional<QString> name, QString failureText)
{
    emitState(UserMaxAuthStartingState {});
    try {
        MaxAuthSessionEntity session = co_await m_client.startMaxAuthSession(intent, phone, name);
        emitState(UserMaxAuthPendingState {session});
    } catch (const std::exception& error) {
        emitState(failureState(error, failureText));
    }
}

QCoro::Task<> UserBloc::on(UserStartMaxLoginEvent)
{
    co_await startMaxSession(QStringLiteral("login"), std::nullopt, std::nullopt,
        QStringLiteral("Не удалось запустить авторизацию через MAX."));
}

QCoro::Task<> UserBloc::on(UserStartMaxRegisterEvent e)
{
    co_await startMaxSession(
        QStringLiteral("register"), e.phone, e.name, QStringLiteral("Не удалось запустить регистрацию через MAX."));
}

// One poll of a MAX session; the caller sends the event again for the next. An account with a
// server id already present ends it at once, so a late poll does not sign in over it.
QCoro::Task<> UserBloc::on(UserCheckMaxSessionEvent e)
{
    if (m_user && m_user->id >= 1)
        co_return;
    MaxAuthSessionEntity session;
    try {
        session = co_await m_client.getMaxAuthSession(e.sessionId);
    } catch (const std::exception& error) {
        // A failed poll emits nothing: the state on screen stays, and a later poll can still
        // succeed.
        devLog(kUserBlocTag, QStringLiteral("session poll failed: ") + errorText(error));
        co_return;
    }
    // "completed" without a user does not count as completed and ends below as pending.
    const bool completed = session.status == QLatin1String("completed") && session.user.has_value();
    if (completed) {
        if (session.user->id <= 0) {
            emitState(UserErrorState {QStringLiteral("phone_confirmation_error")});
            co_return;
        }
        co_await persistAuthenticatedUser(*session.user, session.user->phone);
        emitState(UserMaxAuthCompletedState {m_user, session});
        co_return;
    }
    const bool fallback = session.status == QLatin1String("fallback_required");
    // The SMS path needs both the flow type and the SMS session id, each present and not empty;
    // otherwise the fallback is reported with the bare session.
    const bool hasSms
        = session.flowType && !session.flowType->isEmpty() && session.smsSessionId && !session.smsSessionId->isEmpty();
    if (fallback && hasSms) {
        SmsEntity sms;
        sms.data = *session.smsSessionId;
        sms.sessionId = session.smsSessionId;
        sms.flowType = session.flowType;
        sms.phoneMasked = session.phoneMasked;
        emitState(UserMaxAuthSmsFallbackReadyState {sms});
        co_return;
    }
    if (fallback) {
        emitState(UserMaxAuthFallbackRequiredState {session});
        co_return;
    }
    // These two statuses leave the current state as it is; any status not handled above is
    // reported as pending.
    if (session.status == QLatin1String("failed") || session.status == QLatin1String("expired"))
        co_return;
    emitState(UserMaxAuthPendingState {session});
}

QCoro::Task<> UserBloc::on(UserStartMaxSmsFallbackEvent e)
{
    emitState(UserLoading {});
    try {
        SmsEntity sms = co_await m_client.startMaxSmsFallback(e.sessionId);
        emitState(UserMaxAuthSmsFallbackReadyState {sms});
    } catch (const std::exception& error) {
        emitState(failureState(error, QStringLiteral("Не удалось запустить SMS fallback.")));
    }
}

QCoro::Task<> UserBloc::on(UserConfirmMaxSmsFallbackEvent e)
{
    const QString failure = QStringLiteral("Ошибка подтверждения SMS-кода.");
    emitState(UserLoading {});
    try {
        UserEntity user = co_await m_client.confirmMaxSmsFallback(e.sessionId, e.code);
        // The same rule as for an ordinary SMS confirmation: an account without a positive id is
        // refused before anything is stored.
        if (user.id <= 0) {
            emitState(UserErrorState {QStringLiteral("phone_confirmation_error")});
            co_return;
        }
        co_await persistAuthenticatedUser(user, user.phone);
        // Emits the state of the ordinary confirmation, so listeners handle both SMS paths alike.
        emitState(UserConfirmStateState {m_user});
    } catch (const std::exception& error) {
        emitState(failureState(error, failure));
    }
}
