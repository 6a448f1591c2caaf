// The account calls: registration with a confirmation code, password sign-in by
// e-mail or phone, the profile, password recovery, the user check and deletion, the
// push token. The messenger sign-in is refused: no messenger bot answers here.
#include "account_store.h"
#include "route_answers.h"
#include "server_routes.h"
#include "server_secrets.h"

#include "data/models/user_model.h"
#include "domain/internet_storage/device_cookie_header.h"
#include "ground/date_time_value.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

using Json = RouteAnswers::Json;
using RouteAnswers::recoveryRefusal;
using RouteAnswers::refusal;

namespace {
constexpr int kMaxLogin = 254;
constexpr int kMaxName = 200;
constexpr int kMaxPassword = 1024;
constexpr int kMinPassword = 6;
constexpr int kMaxSecret = 128;
constexpr int kMaxCodeAttempts = 5;
// Wrong tries that use up a recovery code sent for a client without the account's
// cookie: any client may ask for codes of its own, and each code's tries add to what
// it may guess, so they are kept to the login's old count.
constexpr int kMaxCodeAttemptsWithoutCookie = 3;
constexpr qint64 kCodeLifetimeMs = 30 * 60 * 1000;

// The account's key: an e-mail in lower case, or a phone's digits (10 to 15 of them;
// blanks, "+", brackets and dashes between them are allowed).
std::optional<QString> loginKey(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.contains(QLatin1Char('@'))) {
        static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        if (!email.match(trimmed).hasMatch())
            return std::nullopt;
        return trimmed.toLower();
    }
    static const QRegularExpression phone(QStringLiteral("^[0-9 +()\\-]+$"));
    if (!phone.match(trimmed).hasMatch())
        return std::nullopt;
    QString digits;
    for (QChar c : trimmed)
        if (c.isDigit())
            digits += c;
    if (digits.size() < 10 || digits.size() > 15)
        return std::nullopt;
    return digits;
}

ServerAnswer userAnswer(const AccountStore::User& user, const QString& token)
{
    UserModel model;
    model.id = user.id;
    model.name = user.name;
    model.email = user.email;
    model.phone = user.phone;
    model.api_token = token;
    model.type = user.type;
    model.created_at = tryParseDateTimeText(user.createdAt);
    model.auth_type = QStringLiteral("api");
    return RouteAnswers::json(200, model.toJson());
}

ServerAnswer notSignedIn()
{
    return refusal(401, QStringLiteral("Не авторизован."));
}

// The signed-in user of the request's bearer token.
std::optional<AccountStore::User> signedIn(const ServerCall& call, ServerContext& context)
{
    const QString token = call.bearerToken();
    if (token.isEmpty() || token.size() > kMaxSecret)
        return std::nullopt;
    return context.store.userByToken(ServerSecrets::digest(token));
}

QString startSession(const AccountStore::User& user, ServerContext& context)
{
    const QString token = ServerSecrets::newToken();
    context.store.addToken(ServerSecrets::digest(token), user.id);
    return token;
}

// The keys the attempt limits count under: the login as the account knows it (or as
// typed, when it is no login at all) and the client's address.
QString loginKeyText(const QString& typed)
{
    return loginKey(typed).value_or(typed.trimmed().toLower());
}

QString byLogin(const char* what, const QString& login)
{
    return QString::fromLatin1(what) + QLatin1String(":login:") + login;
}

// Every address of the loopback range is one client address: a client that binds
// 127.0.0.2 instead of 127.0.0.1 gets no count of its own.
QString byAddress(const char* what, const ServerCall& call)
{
    const QHostAddress peer(call.peer);
    const QString address = peer.isLoopback() ? QStringLiteral("loopback") : call.peer;
    return QString::fromLatin1(what) + QLatin1String(":address:") + address;
}

// The cookie a request shows (DeviceCookieHeader), when it has the shape of one the
// server gives.
std::optional<QString> shownCookie(const ServerCall& call)
{
    const QString cookie = QString::fromLatin1(call.header(DeviceCookieHeader::name)).trimmed();
    if (cookie.isEmpty() || cookie.size() > kMaxSecret)
        return std::nullopt;
    return cookie;
}

// The device a request comes from, when it shows the cookie the server gave it on
// signing in to that login's account (or registering or recovering it): the
// cookie's digest; none otherwise.
std::optional<QString> knownDevice(
    const ServerCall& call, const std::optional<AccountStore::User>& user, ServerContext& context)
{
    const std::optional<QString> cookie = shownCookie(call);
    if (!user || !cookie)
        return std::nullopt;
    const QString digest = ServerSecrets::digest(*cookie);
    if (context.store.deviceCookieUser(digest) != user->id)
        return std::nullopt;
    return digest;
}

// The key such a device (or the client a recovery code was sent for) is counted under.
QString byDevice(const char* what, const QString& device)
{
    return QString::fromLatin1(what) + QLatin1String(":device:") + device;
}

ServerAnswer withCookie(ServerAnswer answer, const QString& cookie)
{
    answer.headers.append({DeviceCookieHeader::name, cookie.toLatin1()});
    return answer;
}

// The cookie the device that proved itself (a sign-in, a confirmed registration, a
// recovery) keeps: the one it showed when that one is `valid`, else a new one.
QString cookieFor(const std::optional<QString>& shown, bool valid)
{
    return shown && valid ? *shown : ServerSecrets::newToken();
}

ServerAnswer tooMany(const QString& what, qint64 waitMs, bool recoveryForm = false)
{
    const QString message = what + QLatin1Char(' ') + AttemptLimits::retryText(waitMs);
    return recoveryForm ? recoveryRefusal(429, message) : refusal(429, message);
}

// A successful sign-in (or recovery) clears the failures counted for its login. The
// address keeps its count: one's own sign-in between guesses at other logins would
// otherwise give the guesses a fresh count each time.
void forgetFailures(ServerContext& context, const QString& login)
{
    context.limits.forget(byLogin("sign-in", login));
    context.limits.forget(byLogin("code", login));
}

RouteReply login(const ServerCall& call, ServerContext& context)
{
    const RequestBody body(call);
    const QString username = body.text("username", kMaxLogin);
    const QString password = body.text("password", kMaxPassword);
    const QString loginText = loginKeyText(username);
    const std::optional<QString> key = loginKey(username);
    const std::optional<AccountStore::User> user = key ? context.store.userByLogin(*key) : std::nullopt;
    // A device that signed in to this login before is counted by its own failures
    // alone; any other client by the login's and by its address's.
    const std::optional<QString> device = knownDevice(call, user, context);
    const QString loginLimit = device ? byDevice("sign-in", *device) : byLogin("sign-in", loginText);
    const QString addressLimit = device ? QString() : byAddress("sign-in", call);
    const qint64 now = context.nowMs();
    const qint64 wait = std::max(context.limits.waitMs(loginLimit, AttemptLimits::kSignInByLogin, now),
        device ? 0 : context.limits.waitMs(addressLimit, AttemptLimits::kSignInByAddress, now));
    if (wait > 0)
        return tooMany(QStringLiteral("Слишком много неудачных попыток входа."), wait);
    // The check is counted as a failure until it ends, so parallel guesses get no
    // more tries than guesses one after the other.
    context.limits.begin(loginLimit);
    return RouteReply::offThread([call, password, user, loginText, loginLimit, addressLimit]() -> RouteStep {
        bool matches = false;
        if (user)
            matches = ServerSecrets::passwordMatches(
                password, user->passwordHash, user->passwordSalt, user->passwordRounds);
        else
            // The same work as for a known login, so that the answer's time does not
            // tell which logins exist.
            (void)ServerSecrets::hashPassword(password);
        return [call, matches, user, loginText, loginLimit, addressLimit](ServerContext& context) -> RouteReply {
            context.limits.finish(loginLimit);
            // The password may have changed while it was checked.
            const std::optional<AccountStore::User> current
                = matches ? context.store.userByLogin(user->login) : std::nullopt;
            if (!current || current->passwordHash != user->passwordHash) {
                const qint64 now = context.nowMs();
                context.limits.fail(loginLimit, AttemptLimits::kSignInByLogin, now);
                if (!addressLimit.isEmpty())
                    context.limits.fail(addressLimit, AttemptLimits::kSignInByAddress, now);
                return refusal(401, QStringLiteral("Неверный логин или пароль."));
            }
            forgetFailures(context, loginText);
            context.limits.forget(loginLimit);
            // The device's cookie for this login: the one it showed, else a new one.
            const bool known = knownDevice(call, current, context).has_value();
            const QString cookie = cookieFor(shownCookie(call), known);
            if (!known)
                context.store.addDeviceCookie(ServerSecrets::digest(cookie), current->id, context.nowMs());
            return withCookie(userAnswer(*current, startSession(*current, context)), cookie);
        };
    });
}

RouteReply registerUser(const ServerCall& call, ServerContext& context)
{
    const RequestBody body(call);
    const QString typed = body.filledText("phone", kMaxLogin);
    const QString name = body.filledText("name", kMaxName).trimmed();
    const QString password = body.text("password", kMaxPassword);
    const QString confirmation = body.text("password_confirmation", kMaxPassword);
    if (!body.flag("agree"))
        body.refuse(QStringLiteral("Нужно принять условия использования."));
    const qint64 type = body.optionalInteger("type").value_or(1);
    const std::optional<QString> key = loginKey(typed);
    if (!key)
        body.refuse(QStringLiteral("Укажите телефон или e-mail."));
    if (password.size() < kMinPassword)
        body.refuse(QStringLiteral("Пароль должен быть не короче %1 знаков.").arg(kMinPassword));
    if (password != confirmation)
        body.refuse(QStringLiteral("Пароли не совпадают."));
    if (context.store.userByLogin(*key))
        body.refuse(QStringLiteral("Этот телефон или e-mail уже зарегистрирован."));

    return RouteReply::offThread([password, name, type, key = *key]() -> RouteStep {
        const ServerSecrets::PasswordHash hash = ServerSecrets::hashPassword(password);
        return [hash, name, type, key](ServerContext& context) -> RouteReply {
            // The registering device's cookie, which counts for the account once the
            // code confirms it.
            const QString cookie = ServerSecrets::newToken();
            // Registered by someone else while the password was hashed.
            if (context.store.userByLogin(key))
                return refusal(422, QStringLiteral("Этот телефон или e-mail уже зарегистрирован."));
            const QString data = ServerSecrets::newToken();
            const QString code = ServerSecrets::newCode();
            AccountStore::Registration registration;
            registration.dataDigest = ServerSecrets::digest(data);
            registration.user.login = key;
            registration.user.name = name;
            const bool email = key.contains(QLatin1Char('@'));
            registration.user.email = email ? key : QString();
            registration.user.phone = email ? QString() : key;
            registration.user.type = type;
            registration.user.passwordHash = hash.hash;
            registration.user.passwordSalt = hash.salt;
            registration.user.passwordRounds = hash.rounds;
            registration.codeDigest = ServerSecrets::digest(code);
            registration.expiresAtMs = context.nowMs() + kCodeLifetimeMs;
            registration.cookieDigest = ServerSecrets::digest(cookie);
            context.store.putRegistration(registration, context.nowMs());
            if (context.notice)
                context.notice(QStringLiteral("Confirmation code for %1: %2").arg(key, code));
            Json answer = Json::object();
            answer["data"] = data.toStdString();
            return withCookie(RouteAnswers::json(200, answer), cookie);
        };
    });
}

ServerAnswer confirm(const ServerCall& call, ServerContext& context)
{
    const RequestBody body(call);
    const QString data = body.filledText("data", kMaxSecret);
    const QString code = body.filledText("sms_code", kMaxSecret);
    const QString dataDigest = ServerSecrets::digest(data);
    const std::optional<AccountStore::Registration> registration = context.store.registration(dataDigest);
    if (!registration)
        return refusal(404, QStringLiteral("Регистрация не найдена. Зарегистрируйтесь снова."));
    if (registration->expiresAtMs < context.nowMs() || registration->attempts >= kMaxCodeAttempts) {
        context.store.removeRegistration(dataDigest);
        return refusal(410, QStringLiteral("Код устарел. Зарегистрируйтесь снова."));
    }
    if (ServerSecrets::digest(code) != registration->codeDigest) {
        context.store.countRegistrationAttempt(dataDigest);
        return refusal(422, QStringLiteral("Неверный код."));
    }
    context.store.removeRegistration(dataDigest);
    if (context.store.userByLogin(registration->user.login))
        return refusal(422, QStringLiteral("Этот телефон или e-mail уже зарегистрирован."));
    AccountStore::User user = registration->user;
    user.createdAt = dateTimeToText(DateTimeValue::fromMillis(context.nowMs(), true));
    user.id = context.store.addUser(user);
    // The device that confirms is signed in: it keeps the cookie its registration got
    // (when it shows it), else it gets one now.
    const std::optional<QString> shown = shownCookie(call);
    const QString cookie = cookieFor(shown,
        shown && !registration->cookieDigest.isEmpty() && ServerSecrets::digest(*shown) == registration->cookieDigest);
    context.store.addDeviceCookie(ServerSecrets::digest(cookie), user.id, context.nowMs());
    return withCookie(userAnswer(user, startSession(user, context)), cookie);
}

// Whether a live code of the login was sent for the client of that cookie digest.
bool holdsCode(ServerContext& context, const QString& login, const QString& cookieDigest, qint64 nowMs)
{
    const std::vector<AccountStore::Code> live = context.store.liveRecoveryCodes(login, nowMs);
    return std::any_of(
        live.begin(), live.end(), [&](const AccountStore::Code& c) { return c.holderDigest == cookieDigest; });
}

ServerAnswer sendRecoveryCode(const ServerCall& call, ServerContext& context)
{
    const RequestBody body(call, true);
    const QString typed = body.filledText("username", kMaxLogin);
    const std::optional<QString> key = loginKey(typed);
    const std::optional<AccountStore::User> user = key ? context.store.userByLogin(*key) : std::nullopt;
    // A device that signed in to the login before has a quota of its own. For any
    // other client, codes asked for logins that do not exist are counted apart from
    // those for logins that do, so that asking for made-up logins spends nobody's.
    const std::optional<QString> device = knownDevice(call, user, context);
    const QString loginLimit = device ? byDevice("codes", *device) : byLogin("codes", loginKeyText(typed));
    const QString addressLimit = device ? QString() : byAddress(user ? "codes" : "codes-unknown", call);
    const qint64 now = context.nowMs();
    const qint64 wait = std::max(context.limits.waitMs(loginLimit, AttemptLimits::kCodesByLogin, now),
        device ? 0 : context.limits.waitMs(addressLimit, AttemptLimits::kCodesByAddress, now));
    if (wait > 0)
        return tooMany(QStringLiteral("Слишком много запросов кода."), wait, true);
    context.limits.take(loginLimit, AttemptLimits::kCodesByLogin, now);
    if (!device)
        context.limits.take(addressLimit, AttemptLimits::kCodesByAddress, now);
    if (!user)
        return recoveryRefusal(404, QStringLiteral("Пользователь не найден."));
    // The code is sent for the client that asks, known by a cookie: a device's own, the
    // one that came with its earlier live code, else a new one that comes with this
    // code. Earlier codes stay live, so that nobody else's request voids them.
    const std::optional<QString> shown = shownCookie(call);
    const QString cookie
        = cookieFor(shown, device || (shown && holdsCode(context, *key, ServerSecrets::digest(*shown), now)));
    const QString code = ServerSecrets::newCode();
    AccountStore::Code stored;
    stored.codeDigest = ServerSecrets::digest(code);
    stored.holderDigest = ServerSecrets::digest(cookie);
    stored.expiresAtMs = now + kCodeLifetimeMs;
    context.store.addRecoveryCode(*key, stored, now);
    if (context.notice)
        context.notice(QStringLiteral("Password recovery code for %1: %2").arg(*key, code));
    Json answer = Json::object();
    answer["success"] = true;
    return withCookie(RouteAnswers::json(200, answer), cookie);
}

RouteReply recoverPassword(const ServerCall& call, ServerContext& context)
{
    const RequestBody body(call, true);
    const QString typed = body.filledText("username", kMaxLogin);
    const std::optional<QString> key = loginKey(typed);
    const QString password = body.text("password", kMaxPassword);
    const QString code = body.filledText("code", kMaxSecret);
    if (password.size() < kMinPassword)
        body.refuse(QStringLiteral("Пароль должен быть не короче %1 знаков.").arg(kMinPassword));
    const QString loginText = loginKeyText(typed);
    const std::optional<AccountStore::User> user = key ? context.store.userByLogin(*key) : std::nullopt;
    const qint64 now = context.nowMs();
    const std::vector<AccountStore::Code> live
        = user ? context.store.liveRecoveryCodes(*key, now) : std::vector<AccountStore::Code>();
    // A device of the account, and the client a live code was sent for, are counted by
    // their own wrong codes alone; any other client by the login's and the address's.
    // Only the wrong codes of the client a code was sent for use that code up.
    const std::optional<QString> shown = shownCookie(call);
    const QString shownDigest = shown ? ServerSecrets::digest(*shown) : QString();
    const bool holdsLiveCode = shown && std::any_of(live.begin(), live.end(), [&](const AccountStore::Code& c) {
        return c.holderDigest == shownDigest;
    });
    const bool device = knownDevice(call, user, context).has_value();
    const bool ownCount = holdsLiveCode || device;
    const QString loginLimit = ownCount ? byDevice("code", shownDigest) : byLogin("code", loginText);
    const QString addressLimit = ownCount ? QString() : byAddress("code", call);
    const qint64 wait = std::max(context.limits.waitMs(loginLimit, AttemptLimits::kCodeTriesByLogin, now),
        ownCount ? 0 : context.limits.waitMs(addressLimit, AttemptLimits::kCodeTriesByAddress, now));
    if (wait > 0)
        return tooMany(QStringLiteral("Слишком много неверных кодов."), wait, true);
    if (!user)
        return recoveryRefusal(404, QStringLiteral("Пользователь не найден."));
    if (live.empty())
        return recoveryRefusal(410, QStringLiteral("Код устарел. Запросите новый код."));
    // Whoever asked for it, the right code serves: the owner may have several and type
    // the latest that came.
    const QString codeDigest = ServerSecrets::digest(code.trimmed());
    if (std::none_of(
            live.begin(), live.end(), [&](const AccountStore::Code& c) { return c.codeDigest == codeDigest; })) {
        if (holdsLiveCode)
            context.store.countRecoveryAttempt(
                *key, shownDigest, device ? kMaxCodeAttempts : kMaxCodeAttemptsWithoutCookie);
        context.limits.fail(loginLimit, AttemptLimits::kCodeTriesByLogin, now);
        // A client without the account's cookie also spends the count of such clients,
        // though it is not kept waiting by it: asking for codes of one's own gives no
        // fresh room for guesses without one.
        if (!device) {
            if (ownCount)
                context.limits.fail(byLogin("code", loginText), AttemptLimits::kCodeTriesByLogin, now);
            context.limits.fail(byAddress("code", call), AttemptLimits::kCodeTriesByAddress, now);
        }
        return recoveryRefusal(422, QStringLiteral("Неверный код."));
    }
    // Every code of the login is used up here; the new password is hashed away from the
    // serving thread.
    context.store.removeRecoveryCodes(*key);
    forgetFailures(context, loginText);
    // The recovering device keeps its cookie (a device's, or the one its code came
    // with) or gets one; every other device of the account counts as a stranger again.
    const QString cookie = cookieFor(shown, ownCount);
    context.limits.forget(byDevice("code", ServerSecrets::digest(cookie)));
    context.limits.forget(byDevice("sign-in", ServerSecrets::digest(cookie)));
    return RouteReply::offThread([password, cookie, userId = user->id]() -> RouteStep {
        const ServerSecrets::PasswordHash hash = ServerSecrets::hashPassword(password);
        return [hash, cookie, userId](ServerContext& context) -> RouteReply {
            context.store.changePassword(
                userId, hash.hash, hash.salt, hash.rounds, ServerSecrets::digest(cookie), context.nowMs());
            Json answer = Json::object();
            answer["success"] = true;
            return withCookie(RouteAnswers::json(200, answer), cookie);
        };
    });
}

ServerAnswer currentUser(const ServerCall& call, ServerContext& context)
{
    const std::optional<AccountStore::User> user = signedIn(call, context);
    if (!user)
        return notSignedIn();
    return userAnswer(*user, call.bearerToken());
}

ServerAnswer updateProfile(const ServerCall& call, ServerContext& context)
{
    std::optional<AccountStore::User> user = signedIn(call, context);
    if (!user)
        return notSignedIn();
    const RequestBody body(call);
    user->name = body.filledText("name", kMaxName).trimmed();
    context.store.renameUser(user->id, user->name);
    return userAnswer(*user, call.bearerToken());
}

ServerAnswer deleteUser(const ServerCall& call, ServerContext& context)
{
    const std::optional<AccountStore::User> user = signedIn(call, context);
    if (!user)
        return notSignedIn();
    context.store.deleteUser(user->id);
    Json answer = Json::object();
    answer["error"] = 0;
    answer["errorText"] = "Аккаунт удалён.";
    return RouteAnswers::json(200, answer);
}

ServerAnswer setPushToken(const ServerCall& call, ServerContext& context)
{
    if (!signedIn(call, context))
        return notSignedIn();
    const QByteArray pushToken = call.header("devicetoken");
    if (pushToken.isEmpty() || pushToken.size() > 4096)
        return refusal(422, QStringLiteral("Нет токена устройства."));
    context.store.setPushToken(ServerSecrets::digest(call.bearerToken()), QString::fromUtf8(pushToken));
    Json answer = Json::object();
    answer["success"] = true;
    return RouteAnswers::json(200, answer);
}

ServerAnswer messengerRefused(const ServerCall&, ServerContext&)
{
    return refusal(501, QStringLiteral("Вход через MAX на этом сервере недоступен. Войдите по паролю."));
}
} // namespace

std::vector<Route> accountRoutes()
{
    return {
        {"POST", QStringLiteral("login"), &login},
        {"POST", QStringLiteral("register"), &registerUser},
        {"POST", QStringLiteral("confirm"), &confirm},
        {"POST", QStringLiteral("recovery/code"), &sendRecoveryCode},
        {"POST", QStringLiteral("recovery"), &recoverPassword},
        {"GET", QStringLiteral("user"), &currentUser},
        {"DELETE", QStringLiteral("user"), &deleteUser},
        {"POST", QStringLiteral("user/profile"), &updateProfile},
        {"POST", QStringLiteral("user/token"), &setPushToken},
        {"POST", QStringLiteral("auth/max/session"), &messengerRefused},
        {"GET", QStringLiteral("auth/max/session/*"), &messengerRefused},
        {"POST", QStringLiteral("auth/max/fallback/sms"), &messengerRefused},
        {"POST", QStringLiteral("auth/max/confirm-sms"), &messengerRefused},
    };
}
