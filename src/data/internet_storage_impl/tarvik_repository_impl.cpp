/*
 * Sends the account calls to the server and turns its answers into entities. A call builds its
 * headers with defaultHeaders and goes through send, which decodes the body to text; the calling
 * method then judges the status. Depending on the method, a refusal comes back as an empty result,
 * a value or a ClientError, while a NetworkError passes through. The device cookie is kept per
 * login in the credential store and shown again by later calls for that login. registerUser also
 * remembers its login in memory, so that confirm can find the cookie.
 */
#include "data/internet_storage_impl/tarvik_repository_impl.h"

#include "data/internet_storage_impl/mobile_session_recovery.h"
#include "data/internet_storage_impl/restore_upload.h"
#include "data/mappers/user_mapper.h"
#include "data/models/user_model.h"
#include "data/stores/credential_store.h"
#include "domain/internet_storage/device_cookie_header.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "ground/json_keys.h"
#include "ground/outside_json.h"

#include <QStringDecoder>
#include <QUrl>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {
constexpr char kTarvikRepositoryTag[] = "TarvikRepository";
constexpr char kLog[] = "ACCOUNT";
// Too many failed tries: the server will not check the password now.
constexpr int kTooManyRequests = 429;

// The body as text, in the declared charset when the answer names one.
QString decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    // The search runs on a lower-case copy whose positions match the original, so "Charset=" is
    // found too. From `text/html; Charset="windows-1251"; a=b` the code takes what follows the
    // eight characters of "charset=", cuts it at the semicolon and drops the quotes, leaving
    // windows-1251.
    const int at = contentType.toLower().indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = contentType.mid(at + 8).trimmed();
        const int end = charset.indexOf(';');
        if (end >= 0)
            charset = charset.left(end).trimmed();
        charset.replace('"', "");
        if (!charset.isEmpty() && charset.toLower() != "utf-8" && charset.toLower() != "utf8") {
            // A charset name the decoder does not know leaves it invalid, and the body is then
            // read as UTF-8 instead of being refused.
            QStringDecoder decoder(charset.constData());
            if (decoder.isValid())
                return decoder.decode(body);
        }
    }
    return QString::fromUtf8(body);
}

// Throws ClientError when the text is not JSON.
Json decode(const QString& text)
{
    Json json = OutsideJson::tryParse(text);
    if (json.is_discarded())
        throw ClientError(QStringLiteral("FormatException: the answer is not JSON"));
    return json;
}

// A JSON value as text, whatever its kind.
QString answerTextOf(const Json& value)
{
    // A string is taken without its JSON quotes, which dump would leave on. Other kinds give their
    // JSON form, so 17 becomes "17" and true becomes "true".
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// A value the program keeps and may send back: text, or a number or flag as its
// text; a list or an object there is a malformed answer.
std::optional<QString> optionalTextOf(const Json& object, const char* key)
{
    auto it = object.find(key);
    // A missing key and an explicit null mean the same here: no value, which callers may replace
    // by a default. An empty string is still a value.
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_structured())
        throw ClientError(QStringLiteral("FormatException: \"%1\" is not a text").arg(QString::fromLatin1(key)));
    return answerTextOf(*it);
}

// A std::exception raised while the model is read or mapped leaves as ClientError, the type user()
// catches to treat a malformed account as no user.
UserEntity userFrom(const Json& json)
{
    try {
        return *UserMapper().map(UserModel::fromJson(json));
    } catch (const std::exception& error) {
        throw ClientError(QString::fromUtf8(error.what()));
    }
}

// Gives an invalid QVariant when the JSON is not an object, the key is missing or its value is
// null, so a caller can tell "nothing sent" from false, 0 or an empty text. A list or an object
// comes back as its JSON text, for example "[1,2]".
QVariant variantOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // Integers are tested before the general number case, which would accept them too and turn
    // them into a double, exact only up to 2^53.
    if (it->is_number_integer())
        return QVariant::fromValue<qint64>(it->get<qint64>());
    if (it->is_number())
        return it->get<double>();
    return QString::fromStdString(it->dump());
}

QByteArray bodyOf(const Json& json)
{
    return QByteArray::fromStdString(json.dump());
}

// Keeps an absent text apart from an empty one: "" becomes a JSON string, while no value stays no
// value for the caller to write as null.
std::optional<Json> nullable(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    return Json(value->toStdString());
}
} // namespace

// The recovery helper is built from m_apiRoot, which is taken from m_exchange, so both must stay
// declared before m_recovery in the class. The preferences and the two stores are held by
// reference and must outlive this object.
TarvikRepositoryImpl::TarvikRepositoryImpl(QString serverUrl, PreferenceStorage& preferences, PreferenceStore& store,
    CredentialStore& credentials, std::function<DeviceFacts()> deviceFacts)
    : m_exchange(serverUrl)
    , m_apiRoot(m_exchange.apiRoot())
    , m_preferences(preferences)
    , m_store(store)
    , m_credentials(credentials)
    , m_recovery(std::make_unique<MobileSessionRecovery>(m_apiRoot, credentials))
    , m_deviceFactsSource(std::move(deviceFacts))
{
}

QCoro::Task<> TarvikRepositoryImpl::forgetRecovery(std::optional<QString> token)
{
    co_await MobileSessionRecovery::forget(m_credentials, token);
}

// Defined here because the header only declares MobileSessionRecovery, and the unique_ptr needs
// the complete type to delete it.
TarvikRepositoryImpl::~TarvikRepositoryImpl() = default;

QString TarvikRepositoryImpl::deviceHeader()
{
    // Without a source function, default-constructed facts are encoded, so there is a header value
    // in either case. The facts stay cached for the life of the object; only the encoding is
    // repeated.
    if (!m_deviceFacts)
        m_deviceFacts = m_deviceFactsSource ? m_deviceFactsSource() : DeviceFacts {};
    return encodeDeviceInfoHeader(*m_deviceFacts);
}

// An empty token means a call without an account and leaves Authorization out. The push token is
// read from the preferences for each request, so a changed one goes out with the next call, and an
// empty or missing one adds no header.
QCoro::Task<TarvikRepositoryImpl::Headers> TarvikRepositoryImpl::defaultHeaders(QString token)
{
    Headers headers;
    headers.append(QPair<QByteArray, QByteArray>("Accept", "application/json"));
    headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json; charset=UTF-8"));
    headers.append(QPair<QByteArray, QByteArray>("Platform", "windows"));
    headers.append(QPair<QByteArray, QByteArray>("x-DeviceInfo", deviceHeader().toLatin1()));
    if (!token.isEmpty())
        headers.append(QPair<QByteArray, QByteArray>("Authorization", "Bearer " + token.toUtf8()));
    std::optional<QString> pushToken = co_await m_preferences.getToken();
    if (pushToken && !pushToken->isEmpty())
        headers.append(QPair<QByteArray, QByteArray>("devicetoken", pushToken->toUtf8()));
    co_return headers;
}

// The arguments are taken by value because the coroutine suspends during the exchange, and the
// caller's objects could be gone by then. The status is handed on unjudged, since the callers read
// it differently.
QCoro::Task<TarvikRepositoryImpl::Answer> TarvikRepositoryImpl::send(
    QByteArray method, QString path, Headers headers, QByteArray body, int timeoutMs)
{
    ServerExchange::Request request;
    request.method = method;
    request.path = path;
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.idleTimeoutMs = timeoutMs;
    ServerExchange::Answer exchanged;
    // The failure is logged and rethrown unchanged, so callers still receive the NetworkError.
    // Method and path are copied into the request, not moved, because the log line needs them
    // afterwards.
    try {
        exchanged = co_await m_exchange.send(std::move(request));
    } catch (const NetworkError& error) {
        devLog(QString::fromLatin1(kTarvikRepositoryTag),
            QStringLiteral("%1 %2 failed: %3").arg(QString::fromLatin1(method), path, error.message()),
            QString::fromLatin1(kLog));
        throw;
    }
    Answer answer;
    answer.status = exchanged.status;
    answer.body = exchanged.body;
    answer.text = decodeBody(answer.body, exchanged.contentType);
    answer.headers = std::move(exchanged.headers);
    co_return answer;
}

QString TarvikRepositoryImpl::deviceCookieName(const QString& login)
{
    // An e-mail in lower case, or a phone's digits, as the server keys its accounts.
    QString key = login.trimmed();
    // Different spellings of one login must give one name, or a cookie saved at one sign-in would
    // not be found at the next. " Ann@Mail " becomes "ann@mail", and "+7 (12) 3-4" becomes
    // "71234". The name in the store holds the digest of this key in place of the login.
    if (key.contains(QLatin1Char('@'))) {
        key = key.toLower();
    } else {
        QString digits;
        for (QChar c : key)
            if (c.isDigit())
                digits += c;
        key = digits;
    }
    return QStringLiteral("device.cookie.") + RestoreUpload::digest(key);
}

QCoro::Task<TarvikRepositoryImpl::Headers> TarvikRepositoryImpl::withDeviceCookie(Headers headers, QString login)
{
    // With no cookie kept for the login the headers come back unchanged, so a first sign-in simply
    // goes out without one.
    const std::optional<QString> cookie = co_await m_credentials.read(deviceCookieName(login));
    if (cookie && !cookie->isEmpty())
        headers.append(QPair<QByteArray, QByteArray>(DeviceCookieHeader::name, cookie->toLatin1()));
    co_return headers;
}

QCoro::Task<> TarvikRepositoryImpl::keepDeviceCookie(QString login, Answer answer)
{
    for (const auto& [name, value] : answer.headers) {
        // Header names are compared without case, as HTTP requires. Only the first header of this
        // name counts: the loop ends there even when its value is not kept.
        if (name.compare(DeviceCookieHeader::name, Qt::CaseInsensitive) != 0)
            continue;
        const QString cookie = QString::fromLatin1(value).trimmed();
        // An empty value or one over 128 characters is ignored, and a cookie kept earlier stays in
        // place. Exactly 128 still passes.
        if (!cookie.isEmpty() && cookie.size() <= 128)
            co_await m_credentials.write(deviceCookieName(login), cookie);
        co_return;
    }
}

QString TarvikRepositoryImpl::extractErrorMessage(const Answer& answer)
{
    const Json json = OutsideJson::tryParse(answer.text);
    if (!json.is_discarded() && json.is_object()) {
        // A value that is empty or not a string is passed over, so {"message":"","error":"Busy"}
        // gives "Busy".
        for (const char* key : {"message", "error"}) {
            auto it = json.find(key);
            if (it != json.end() && it->is_string() && !it->get<std::string>().empty())
                return QString::fromStdString(it->get<std::string>());
        }
        auto errors = json.find("errors");
        // The list must hold something, because front() on an empty one is undefined. Its first
        // entry may be of any kind: {"errors":[{"a":1}]} gives the text {"a":1}. An "errors" that
        // is an object falls through to the status and body.
        if (errors != json.end() && errors->is_array() && !errors->empty())
            return answerTextOf(errors->front());
    }
    return QString::number(answer.status) + QLatin1Char(' ') + answer.text;
}

QString TarvikRepositoryImpl::stripPhone(QString phone)
{
    // Only these four characters go, so a hyphen stays: "+7 (12) 3-4" becomes "7123-4".
    // deviceCookieName drops the hyphen as well, so both spellings lead to the same cookie.
    for (QChar c : {QLatin1Char(' '), QLatin1Char('+'), QLatin1Char('('), QLatin1Char(')')})
        phone.remove(c);
    return phone;
}

MaxAuthSessionEntity TarvikRepositoryImpl::parseMaxAuthSession(const QString& text)
{
    const Json json = decode(text);
    if (!json.is_object())
        throw ClientError(QStringLiteral("FormatException: the session answer is not an object"));
    MaxAuthSessionEntity session;
    // An absent id, intent or status becomes an empty text and does not fail the answer; the
    // optional fields further down stay unset instead.
    session.sessionId = optionalTextOf(json, "session_id").value_or(QString());
    session.intent = optionalTextOf(json, "intent").value_or(QString());
    session.status = optionalTextOf(json, "status").value_or(QString());
    auto needs = json.find("needs_profile");
    // Anything but a JSON true counts as false, including the text "true" and the number 1. The
    // end check comes first because the iterator must not be read there.
    session.needsProfile = needs != json.end() && needs->is_boolean() && needs->get<bool>();
    session.launchUrl = optionalTextOf(json, "launch_url");
    session.phoneMasked = optionalTextOf(json, "phone_masked");
    auto error = json.find("error");
    // An "error" object takes precedence: with no message inside it the field stays unset, and the
    // top-level "message" is read only when "error" is missing or of another kind.
    if (error != json.end() && error->is_object())
        session.message = optionalTextOf(*error, "message");
    else
        session.message = optionalTextOf(json, "message");
    auto fallback = json.find("fallback");
    if (fallback != json.end() && fallback->is_object())
        session.reason = optionalTextOf(*fallback, "reason");
    auto sms = json.find("sms");
    if (sms != json.end() && sms->is_object()) {
        session.flowType = optionalTextOf(*sms, "flow_type");
        session.smsSessionId = optionalTextOf(*sms, "session_id");
        auto expires = sms->find("expires_at");
        if (expires != sms->end() && expires->is_string())
            session.expiresAt = tryParseDateTimeText(QString::fromStdString(expires->get<std::string>()));
    }
    auto user = json.find("user");
    // A user object that cannot be read raises ClientError and so fails the whole session answer,
    // whereas a missing or null one just leaves the user unset.
    if (user != json.end() && user->is_object())
        session.user = userFrom(*user);
    return session;
}

SmsEntity TarvikRepositoryImpl::parseMaxFallbackSms(const QString& text)
{
    const Json json = decode(text);
    if (!json.is_object())
        throw ClientError(QStringLiteral("FormatException: the fallback answer is not an object"));
    // Starting from an empty object lets the lookups below run unchanged when "sms" is missing. A
    // key that is there but holds no object, null included, is refused.
    Json sms = Json::object();
    auto it = json.find("sms");
    if (it != json.end()) {
        if (!it->is_object())
            throw ClientError(QStringLiteral("FormatException: \"sms\" is not an object"));
        sms = *it;
    }
    SmsEntity entity;
    entity.flowType = optionalTextOf(sms, "flow_type").value_or(QStringLiteral("max_fallback_sms"));
    std::optional<QString> id = optionalTextOf(sms, "session_id");
    // The id inside "sms" wins and the top-level one is the fallback. With neither, sessionId
    // stays unset and data is an empty text.
    if (!id)
        id = optionalTextOf(json, "session_id");
    entity.sessionId = id;
    entity.data = id.value_or(QString());
    entity.phoneMasked = optionalTextOf(json, "phone_masked");
    // This parser sees only the text, not the status; startMaxSmsFallback calls it after a 200,
    // and that is what is recorded.
    entity.code = 200;
    return entity;
}

QCoro::Task<std::optional<UserEntity>> TarvikRepositoryImpl::login(QString login, QString password)
{
    Json body = Json::object();
    body["username"] = login.toStdString();
    body["password"] = password.toStdString();
    Headers headers = co_await defaultHeaders(QString());
    headers = co_await withDeviceCookie(headers, login);
    Answer answer = co_await send("POST", QStringLiteral("login"), headers, bodyOf(body), kDefaultTimeoutMs);
    // The cookie is saved only after the user was read, so an answer that fails to parse throws
    // and changes nothing in the store.
    if (answer.status == 200) {
        std::optional<UserEntity> user = userFrom(decode(answer.text));
        co_await keepDeviceCookie(login, answer);
        co_return user;
    }
    // A server failure, or a refusal to check the password at all (too many tries):
    // the server's text is shown, not "wrong password".
    if (answer.status >= 500 || answer.status == kTooManyRequests)
        throw ClientError(extractErrorMessage(answer));
    co_return std::nullopt;
}

// The status is returned in code, not thrown, so a JSON object sent with, say, 422 reaches the
// caller as an SmsEntity. What throws is an answer that is no JSON object or whose fields cannot
// be read.
QCoro::Task<SmsEntity> TarvikRepositoryImpl::registerUser(
    QString phone, QString name, QString password, QString passwordConfirmation)
{
    Json body = Json::object();
    body["type"] = 1;
    body["phone"] = stripPhone(phone).toStdString();
    body["name"] = name.toStdString();
    body["username"] = name.toStdString();
    body["password"] = password.toStdString();
    body["password_confirmation"] = passwordConfirmation.toStdString();
    body["agree"] = true;
    Headers headers = co_await defaultHeaders(QString());
    Answer answer = co_await send("POST", QStringLiteral("register"), headers, bodyOf(body), kDefaultTimeoutMs);
    const Json json = decode(answer.text);
    if (!json.is_object())
        throw ClientError(extractErrorMessage(answer));
    SmsEntity sms;
    sms.code = answer.status;
    try {
        sms.smsCode = static_cast<int>(JsonKeys::readInt(json, "sms_code", "SmsModel").value_or(0));
        sms.data = JsonKeys::readText(json, "data", "SmsModel").value_or(QString());
    } catch (const std::exception& error) {
        throw ClientError(QString::fromUtf8(error.what()));
    }
    if (answer.status == 200) {
        // The cookie this device registered with counts once the code confirms it,
        // which the confirmation shows.
        const QString login = stripPhone(phone);
        co_await keepDeviceCookie(login, answer);
        // data is the key under which confirm looks up the login, so an answer without it leaves
        // nothing to remember.
        if (!sms.data.isEmpty())
            m_registrationLogins.insert(sms.data, login);
    }
    co_return sms;
}

QCoro::Task<std::optional<UserEntity>> TarvikRepositoryImpl::confirm(QString data, int smsCode)
{
    Json body = Json::object();
    body["data"] = data.toStdString();
    body["sms_code"] = std::to_string(smsCode);
    Headers headers = co_await defaultHeaders(QString());
    // Unknown data, for instance after a restart of the program, gives an empty text, and the
    // request then goes out without a cookie.
    const QString registered = m_registrationLogins.value(data);
    if (!registered.isEmpty())
        headers = co_await withDeviceCookie(headers, registered);
    Answer answer = co_await send("POST", QStringLiteral("confirm"), headers, bodyOf(body), kDefaultTimeoutMs);
    // A refused code leaves the remembered login in place, so another try with the same data still
    // shows the cookie. The entry is dropped only once the user was read.
    if (answer.status != 200)
        co_return std::nullopt;
    std::optional<UserEntity> user = userFrom(decode(answer.text));
    m_registrationLogins.remove(data);
    // The login it registered with, else the account's as the server keys it: its
    // e-mail, else its phone.
    const QString login = !registered.isEmpty() ? registered : user->email.isEmpty() ? user->phone : user->email;
    co_await keepDeviceCookie(login, answer);
    co_return user;
}

QCoro::Task<QVariant> TarvikRepositoryImpl::getCode(QString login)
{
    Json body = Json::object();
    body["username"] = login.toStdString();
    Headers headers = co_await defaultHeaders(QString());
    headers = co_await withDeviceCookie(headers, login);
    Answer answer = co_await send("POST", QStringLiteral("recovery/code"), headers, bodyOf(body), kDefaultTimeoutMs);
    // The code is sent for the client of this cookie: its recovery shows it.
    co_await keepDeviceCookie(login, answer);
    const Json json = decode(answer.text);
    // The value keeps its JSON kind, and a missing key gives an invalid QVariant. A body that is
    // not JSON has already thrown in decode, but by then the cookie is stored.
    QVariant result = variantOf(json, answer.status == 200 ? "success" : "errorText");
    co_return result;
}

QCoro::Task<QVariant> TarvikRepositoryImpl::recoverPassword(QString login, QString password, QString code)
{
    Json body = Json::object();
    body["username"] = login.toStdString();
    body["password"] = password.toStdString();
    body["code"] = code.toStdString();
    Headers headers = co_await defaultHeaders(QString());
    headers = co_await withDeviceCookie(headers, login);
    Answer answer = co_await send("POST", QStringLiteral("recovery"), headers, bodyOf(body), kDefaultTimeoutMs);
    // Success is decided by the status alone: the body is not read, and the caller gets the fixed
    // text "success". Any other status yields the server's "errorText", or an invalid QVariant
    // when there is none.
    if (answer.status == 200) {
        co_await keepDeviceCookie(login, answer);
        co_return QVariant(QStringLiteral("success"));
    }
    QVariant result = variantOf(decode(answer.text), "errorText");
    co_return result;
}

// There is no empty result here, unlike in login: any status but 200 throws with the server's
// text.
QCoro::Task<UserEntity> TarvikRepositoryImpl::updateProfile(QString token, QString name)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    Headers headers = co_await defaultHeaders(token);
    Answer answer = co_await send("POST", QStringLiteral("user/profile"), headers, bodyOf(body), kDefaultTimeoutMs);
    if (answer.status != 200)
        throw ClientError(extractErrorMessage(answer));
    UserEntity user = userFrom(decode(answer.text));
    co_return user;
}

// Asks the server for the account behind a token and yields nothing when the answer cannot be
// accepted for it. When a 409 demands a restore, the cached user is submitted for a new token, the
// restore upload is begun with that token, and the account is asked for again.
QCoro::Task<std::optional<UserEntity>> TarvikRepositoryImpl::user(QString token, std::optional<UserEntity> cached)
{
    Headers headers = co_await defaultHeaders(token);
    headers.append(QPair<QByteArray, QByteArray>("X-Tarvik-Session-Recovery", "3"));
    Answer answer = co_await send("GET", QStringLiteral("user"), headers, QByteArray(), kUserTimeoutMs);
    // tryParse is used instead of decode, so a body that is not JSON ends in an empty result and
    // not in a ClientError.
    const Json json = OutsideJson::tryParse(answer.body);
    const bool object = !json.is_discarded() && json.is_object();
    if (answer.status == 409) {
        // Recovery needs a cached user holding the very token that was refused; otherwise the data
        // of another session could be submitted for this one. The first two tests guard the later
        // ones, which read through cached and json.
        if (!object || !cached || cached->api_token != token
            || optionalTextOf(json, "code") != QStringLiteral("user_restore_required"))
            co_return std::nullopt;
        std::optional<QString> newToken = co_await m_recovery->submit(*cached);
        if (!newToken || newToken->isEmpty())
            co_return std::nullopt;
        RestoreUpload upload(m_store, *newToken);
        co_await upload.begin();
        // The second request passes no cached user, so another 409 ends in an empty result and the
        // recursion stops after one level.
        std::optional<UserEntity> recovered = co_await user(*newToken, std::nullopt);
        co_return recovered;
    }
    if (answer.status != 200 || !object)
        co_return std::nullopt;
    auto sent = json.find("api_token");
    // The answer must name the token that was sent. Without "api_token", or with a different one,
    // it is not accepted even with status 200.
    if (sent == json.end() || !sent->is_string() || QString::fromStdString(sent->get<std::string>()) != token)
        co_return std::nullopt;
    std::optional<UserEntity> user;
    // A malformed account is logged and treated as no user, so the ClientError from userFrom does
    // not reach the caller.
    try {
        user = userFrom(json);
    } catch (const ClientError& error) {
        devLog(QString::fromLatin1(kTarvikRepositoryTag), QStringLiteral("unreadable user: ") + error.message(),
            QString::fromLatin1(kLog));
        co_return std::nullopt;
    }
    if (user->id <= 0)
        co_return std::nullopt;
    // This point is reached only when token, shape and id have passed, so the proof is filed under
    // a token the server has just confirmed. An absent proof is handed on as no value; the call is
    // not skipped.
    std::optional<QString> proof = optionalTextOf(json, "recovery_proof");
    co_await MobileSessionRecovery::rememberProof(m_credentials, token, proof);
    co_return user;
}

QCoro::Task<std::optional<QString>> TarvikRepositoryImpl::userDelete(QString token)
{
    Headers headers = co_await defaultHeaders(token);
    Answer answer = co_await send("DELETE", QStringLiteral("user"), headers, QByteArray(), kDefaultTimeoutMs);
    if (answer.status != 200)
        co_return std::nullopt;
    // Parsing and writing the answer again refuses a body that is not JSON and drops its layout:
    // `{ "a": 1 }` comes back as `{"a":1}`.
    std::optional<QString> decoded = QString::fromStdString(decode(answer.text).dump());
    co_return decoded;
}

QCoro::Task<bool> TarvikRepositoryImpl::setToken(QString token, QString pushToken)
{
    Headers headers = co_await defaultHeaders(token);
    // defaultHeaders may already have added the stored push token. It is removed first, or the
    // request would carry two devicetoken headers, the stored one and the new one.
    headers.removeIf([](const auto& header) { return header.first == "devicetoken"; });
    headers.append(QPair<QByteArray, QByteArray>("devicetoken", pushToken.toUtf8()));
    Answer answer = co_await send("POST", QStringLiteral("user/token"), headers, QByteArray(), kDefaultTimeoutMs);
    co_return answer.status == 200;
}

QCoro::Task<MaxAuthSessionEntity> TarvikRepositoryImpl::startMaxAuthSession(
    QString intent, std::optional<QString> phone, std::optional<QString> name)
{
    Json body = Json::object();
    body["intent"] = intent.toStdString();
    // A missing phone or name is sent as null, not left out, so the body has the same five keys
    // for every intent.
    body["phone"] = nullable(phone).value_or(Json(nullptr));
    body["name"] = nullable(name).value_or(Json(nullptr));
    body["password"] = nullptr;
    body["password_confirmation"] = nullptr;
    Headers headers = co_await defaultHeaders(QString());
    Answer answer = co_await send("POST", QStringLiteral("auth/max/session"), headers, bodyOf(body), kDefaultTimeoutMs);
    // Both 200 and 201 carry the session in the body; any other status throws with the server's
    // text.
    if (answer.status != 200 && answer.status != 201)
        throw ClientError(extractErrorMessage(answer));
    MaxAuthSessionEntity session = parseMaxAuthSession(answer.text);
    co_return session;
}

// Asks once and returns the session as it stands at that moment; repeating the question is up to
// the caller.
QCoro::Task<MaxAuthSessionEntity> TarvikRepositoryImpl::getMaxAuthSession(QString sessionId)
{
    // The id is one path segment whatever it holds.
    const QString path = QStringLiteral("auth/max/session/") + QString::fromLatin1(QUrl::toPercentEncoding(sessionId));
    Headers headers = co_await defaultHeaders(QString());
    Answer answer = co_await send("GET", path, headers, QByteArray(), kDefaultTimeoutMs);
    if (answer.status != 200)
        throw ClientError(extractErrorMessage(answer));
    MaxAuthSessionEntity session = parseMaxAuthSession(answer.text);
    co_return session;
}

QCoro::Task<SmsEntity> TarvikRepositoryImpl::startMaxSmsFallback(QString sessionId)
{
    Json body = Json::object();
    body["session_id"] = sessionId.toStdString();
    Headers headers = co_await defaultHeaders(QString());
    Answer answer
        = co_await send("POST", QStringLiteral("auth/max/fallback/sms"), headers, bodyOf(body), kDefaultTimeoutMs);
    // Only 200 goes on, which parseMaxFallbackSms relies on when it records that status in the
    // entity.
    if (answer.status != 200)
        throw ClientError(extractErrorMessage(answer));
    SmsEntity sms = parseMaxFallbackSms(answer.text);
    co_return sms;
}

// The code travels as the text it was given, so the leading zeros of "0042" survive. Unlike
// confirm, this call neither shows nor saves a device cookie, and a refusal throws instead of
// giving an empty result.
QCoro::Task<UserEntity> TarvikRepositoryImpl::confirmMaxSmsFallback(QString sessionId, QString code)
{
    Json body = Json::object();
    body["session_id"] = sessionId.toStdString();
    body["sms_code"] = code.toStdString();
    Headers headers = co_await defaultHeaders(QString());
    Answer answer
        = co_await send("POST", QStringLiteral("auth/max/confirm-sms"), headers, bodyOf(body), kDefaultTimeoutMs);
    if (answer.status != 200)
        throw ClientError(extractErrorMessage(answer));
    UserEntity user = userFrom(decode(answer.text));
    co_return user;
}
