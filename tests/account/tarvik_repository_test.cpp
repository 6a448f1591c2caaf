/*
 * Runs the account client against a fake HTTP server and checks both directions: the headers and
 * JSON bodies it sends, and what it makes of statuses and answers. The first tests cover sign-in,
 * registration, password recovery and messenger sessions, where an answer becomes a value, an
 * empty optional or a ClientError. The later ones cover the device header's encoding and session
 * recovery, in which an old token is exchanged for a new one. The tests share state through the
 * Client struct, whose preference and credential stores carry tokens, cookies and recovery keys
 * from one call to the next.
 */
#include "data/internet_storage_impl/tarvik_repository_impl.h"

#include "data/internet_storage_impl/mobile_session_recovery.h"
#include "data/internet_storage_impl/restore_upload.h"

#include "account_client.h"
#include "await_task.h"
#include "fake_server.h"
#include "test_environment.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using TestAwait::await;

namespace {
// Shared by the successful answers. Its api_token equals the "tok-1" that the user check passes in
// and its id is above zero, as that check demands; the phone equals the login used in the cookie
// test.
const QByteArray kUser
    = R"({"id":7,"name":"Иван","email":"i@example.org","phone":"79001234567","api_token":"tok-1","type":1,"created_at":"2024-03-05T14:07:09.120","auth_type":"max"})";

DeviceFacts sampleFacts()
{
    return AccountClient::sampleFacts();
}

// The references are shortcuts into the account member, so account must be declared before them,
// and the server before account, which takes its address.
struct Client {
    FakeServer fake;
    AccountClient account {fake.url()};
    PreferenceStore& store = account.store;
    InMemoryCredentialStore& credentials = account.credentials;
    PreferenceStorageImpl& preferences = account.preferences;
    TarvikRepositoryImpl& client = account.client;

    // Raises if the last request had no JSON body. The JSON type here keeps key order and compares
    // it too, so the expected bodies in these tests fix the order of the fields as well as their
    // values.
    Json lastBody() const { return Json::parse(fake.last().body.toStdString()); }
};
} // namespace

TEST(TarvikRepositoryTest, CommonHeadersInOrderAndPushTokenOnlyWhenStored)
{
    Client c;
    c.fake.replies[QStringLiteral("login")] = {200, kUser};
    await(c.client.login(QStringLiteral("a"), QStringLiteral("b")));
    const auto& first = c.fake.last();
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path, QStringLiteral("/api/login"));
    EXPECT_EQ(first.header("Accept"), "application/json");
    EXPECT_EQ(first.header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(first.header("Platform"), "windows");
    EXPECT_EQ(first.header("x-DeviceInfo"), encodeDeviceInfoHeader(sampleFacts()).toLatin1());
    // Sign-in has no user token yet and no push token has been stored, so both headers have to be
    // absent and not sent empty.
    EXPECT_FALSE(first.hasHeader("Authorization"));
    EXPECT_FALSE(first.hasHeader("devicetoken"));
    EXPECT_EQ(c.lastBody(), Json::parse(R"({"username":"a","password":"b"})"));

    // The client already exists and has made a call, so seeing the header afterwards shows that a
    // newly stored push token is picked up without building the client again.
    await(c.preferences.set(PreferenceKeys::deviceToken, QStringLiteral("push-1")));
    c.fake.replies[QStringLiteral("user/profile")] = {200, kUser};
    await(c.client.updateProfile(QStringLiteral("tok-1"), QStringLiteral("Иван")));
    EXPECT_EQ(c.fake.last().header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(c.fake.last().header("devicetoken"), "push-1");
    EXPECT_EQ(c.lastBody(), Json::parse(R"({"name":"Иван"})"));
}

TEST(TarvikRepositoryTest, LoginSeparatesWrongCredentialsFromServerFailures)
{
    Client c;
    c.fake.replies[QStringLiteral("login")] = {200, kUser};
    auto user = await(c.client.login(QStringLiteral("a"), QStringLiteral("b")));
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->id, 7);
    EXPECT_EQ(user->name, QStringLiteral("Иван"));
    EXPECT_EQ(user->auth_type, QStringLiteral("max"));

    // A 401 is an ordinary result, an empty optional, so that the caller can say the password is
    // wrong. The other failures below raise instead.
    c.fake.replies[QStringLiteral("login")] = {401, "{}"};
    EXPECT_FALSE(await(c.client.login(QStringLiteral("a"), QStringLiteral("b"))).has_value());

    c.fake.replies[QStringLiteral("login")] = {503, "down"};
    // A try block is used in place of EXPECT_THROW because the text matters. This body is not
    // JSON, so the message is made of the status and the raw body: "503 down".
    try {
        await(c.client.login(QStringLiteral("a"), QStringLiteral("b")));
        FAIL() << "a server failure must raise";
    } catch (const ClientError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("503 down"));
    }
    // Too many failed tries: the server's text, not a wrong password.
    c.fake.replies[QStringLiteral("login")]
        = {429, R"({"message":"Слишком много неудачных попыток входа. Повторите через 4 с."})"};
    try {
        await(c.client.login(QStringLiteral("a"), QStringLiteral("b")));
        FAIL() << "a refusal to check must raise";
    } catch (const ClientError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Слишком много неудачных попыток входа. Повторите через 4 с."));
    }
    // The server's own text, when it gives one.
    c.fake.replies[QStringLiteral("login")] = {500, R"({"message":"Сервис на обслуживании"})"};
    try {
        await(c.client.login(QStringLiteral("a"), QStringLiteral("b")));
        FAIL() << "a server failure must raise";
    } catch (const ClientError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Сервис на обслуживании"));
    }
}

TEST(TarvikRepositoryTest, RegisterStripsThePhoneAndKeepsTheStatus)
{
    Client c;
    c.fake.replies[QStringLiteral("register")] = {422, "{}"};
    SmsEntity sms = await(c.client.registerUser(
        QStringLiteral("+7 (900) 123-45-67"), QStringLiteral("Иван"), QStringLiteral("pw"), QStringLiteral("pw")));
    // The plus sign, brackets and blanks are removed but the hyphens stay: "+7 (900) 123-45-67"
    // becomes "7900123-45-67". The name is sent a second time as the username.
    EXPECT_EQ(c.lastBody(), Json::parse(R"({"type":1,"phone":"7900123-45-67","name":"Иван","username":"Иван",
        "password":"pw","password_confirmation":"pw","agree":true})"));
    // A 422 does not raise here. The status is handed on in code, and the fields missing from the
    // answer fall back to 0 and an empty text.
    EXPECT_EQ(sms.code, 422);
    EXPECT_EQ(sms.smsCode, 0);
    EXPECT_EQ(sms.data, QString());

    c.fake.replies[QStringLiteral("register")] = {200, R"({"sms_code":1234,"data":"conf"})"};
    sms = await(
        c.client.registerUser(QStringLiteral("1"), QStringLiteral("n"), QStringLiteral("p"), QStringLiteral("p")));
    EXPECT_EQ(sms.code, 200);
    EXPECT_EQ(sms.smsCode, 1234);
    EXPECT_EQ(sms.data, QStringLiteral("conf"));

    // Unlike the 422 above, a 500 with an HTML page raises, so a caller has to handle both a
    // returned code and an exception.
    c.fake.replies[QStringLiteral("register")] = {500, "<html>"};
    EXPECT_THROW(await(c.client.registerUser(
                     QStringLiteral("1"), QStringLiteral("n"), QStringLiteral("p"), QStringLiteral("p"))),
        ClientError);
}

TEST(TarvikRepositoryTest, StatusDecidesEachCall)
{
    Client c;
    // confirm
    c.fake.replies[QStringLiteral("confirm")] = {200, kUser};
    // The code is passed as the number 42 but travels as the text "42". Leading zeros cannot
    // survive that, in contrast to the messenger confirmation further down, which takes text.
    EXPECT_TRUE(await(c.client.confirm(QStringLiteral("d"), 42)).has_value());
    EXPECT_EQ(c.lastBody(), Json::parse(R"({"data":"d","sms_code":"42"})"));
    c.fake.replies[QStringLiteral("confirm")] = {400, "{}"};
    EXPECT_FALSE(await(c.client.confirm(QStringLiteral("d"), 42)).has_value());

    // recovery code: "success" on 200, "errorText" otherwise
    c.fake.replies[QStringLiteral("recovery/code")] = {200, R"({"success":true})"};
    // The result's type carries the meaning: a boolean for success, a text for the server's
    // refusal. Code that only tests whether the variant is set would confuse the two.
    EXPECT_EQ(await(c.client.getCode(QStringLiteral("u"))), QVariant(true));
    c.fake.replies[QStringLiteral("recovery/code")] = {404, R"({"errorText":"нет такого"})"};
    EXPECT_EQ(await(c.client.getCode(QStringLiteral("u"))), QVariant(QStringLiteral("нет такого")));

    // The body "ok" is not JSON, yet the result is "success": for a password change, the 200 is
    // enough.
    c.fake.replies[QStringLiteral("recovery")] = {200, "ok"};
    EXPECT_EQ(await(c.client.recoverPassword(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("1"))),
        QVariant(QStringLiteral("success")));
    EXPECT_EQ(c.lastBody(), Json::parse(R"({"username":"u","password":"p","code":"1"})"));

    // delete
    c.fake.replies[QStringLiteral("user")] = {200, R"({"deleted":true})"};
    EXPECT_EQ(await(c.client.userDelete(QStringLiteral("tok"))),
        std::optional<QString>(QStringLiteral(R"({"deleted":true})")));
    EXPECT_EQ(c.fake.last().method, "DELETE");
    c.fake.replies[QStringLiteral("user")] = {401, "{}"};
    EXPECT_FALSE(await(c.client.userDelete(QStringLiteral("tok"))).has_value());

    // push token: the given one replaces the stored one
    await(c.preferences.set(PreferenceKeys::deviceToken, QStringLiteral("old")));
    c.fake.replies[QStringLiteral("user/token")] = {200, ""};
    // The token to register goes in the header and the body stays empty. "old" was stored
    // beforehand to show that the argument wins over the stored value.
    EXPECT_TRUE(await(c.client.setToken(QStringLiteral("tok"), QStringLiteral("new"))));
    EXPECT_EQ(c.fake.last().header("devicetoken"), "new");
    EXPECT_TRUE(c.fake.last().body.isEmpty());
    // Even 201 counts as failure, so accepting the whole 2xx range would change this result.
    c.fake.replies[QStringLiteral("user/token")] = {201, ""};
    EXPECT_FALSE(await(c.client.setToken(QStringLiteral("tok"), QStringLiteral("new"))));
}

// The device's cookie of each answer that carries one is kept for its login and shown
// with the next call there: registration to confirmation to sign-in, code request to
// recovery to sign-in.
TEST(TarvikRepositoryTest, EachAnswersCookieIsShownWithTheNextCallForItsLogin)
{
    Client c;
    // An empty cookie leaves the header out altogether, which imitates an answer that carries
    // none, as opposed to one with an empty value.
    const auto cookieReply = [](QByteArray body, QByteArray cookie, int status = 200) {
        FakeServer::Reply reply {status, std::move(body)};
        if (!cookie.isEmpty())
            reply.headers.append({"x-DeviceCookie", cookie});
        return reply;
    };
    const auto shown = [&] { return c.fake.last().header("x-DeviceCookie"); };
    c.fake.replies[QStringLiteral("register")] = cookieReply(R"({"data":"conf"})", "c-registered");
    await(c.client.registerUser(QStringLiteral("+7 (900) 123-45-67"), QStringLiteral("Иван"), QStringLiteral("secret1"),
        QStringLiteral("secret1")));
    EXPECT_EQ(shown(), QByteArray());
    c.fake.replies[QStringLiteral("confirm")] = cookieReply(kUser, "c-confirmed");
    // Confirmation is given just the "conf" text from the registration answer, not the phone. The
    // client still has to find the cookie kept for that phone and show it.
    ASSERT_TRUE(await(c.client.confirm(QStringLiteral("conf"), 42)));
    EXPECT_EQ(shown(), "c-registered");
    c.fake.replies[QStringLiteral("login")] = cookieReply(kUser, "c-confirmed");
    // Registration used the punctuated phone and sign-in uses plain digits, yet both reach one
    // cookie entry. The same holds for the e-mail below, written with a capital letter, in lower
    // case and with a leading blank.
    await(c.client.login(QStringLiteral("79001234567"), QStringLiteral("secret1")));
    EXPECT_EQ(shown(), "c-confirmed");

    c.fake.replies[QStringLiteral("recovery/code")] = cookieReply(R"({"success":true})", "c-code");
    EXPECT_EQ(await(c.client.getCode(QStringLiteral("Owner@example.org"))), QVariant(true));
    // A refusal carries none: the kept one stays.
    c.fake.replies[QStringLiteral("recovery")] = cookieReply(R"({"errorText":"Неверный код."})", {}, 422);
    await(
        c.client.recoverPassword(QStringLiteral("owner@example.org"), QStringLiteral("secret2"), QStringLiteral("1")));
    EXPECT_EQ(shown(), "c-code");
    c.fake.replies[QStringLiteral("recovery")] = cookieReply(R"({"success":true})", "c-recovered");
    EXPECT_EQ(await(c.client.recoverPassword(
                  QStringLiteral(" owner@example.org"), QStringLiteral("secret2"), QStringLiteral("2"))),
        QVariant(QStringLiteral("success")));
    // Still the earlier cookie, because this looks at what the request showed. "c-recovered" came
    // with the answer to that request and appears from the next call on.
    EXPECT_EQ(shown(), "c-code");
    await(c.client.login(QStringLiteral("owner@example.org"), QStringLiteral("secret2")));
    EXPECT_EQ(shown(), "c-recovered");
    // One cookie per login, the phone's and the e-mail's.
    EXPECT_EQ(c.credentials.entries().size(), 2);
}

TEST(TarvikRepositoryTest, UserIsConfirmedOnlyForTheSameTokenAndAPositiveId)
{
    struct Case {
        int status;
        QByteArray body;
        bool confirmed;
    };
    // Rows two to four answer 200 and fail on one point: another token, an id of 0, or a body that
    // is no object. The last row has a perfect body but status 401, so both status and content
    // must agree.
    const Case cases[] = {
        {200, kUser, true},
        {200, R"({"id":7,"api_token":"other"})", false},
        {200, R"({"id":0,"api_token":"tok-1"})", false},
        {200, "[]", false},
        {401, kUser, false},
    };
    Client c;
    for (const Case& k : cases) {
        c.fake.replies[QStringLiteral("user")] = {k.status, k.body};
        auto user = await(c.client.user(QStringLiteral("tok-1"), std::nullopt));
        EXPECT_EQ(user.has_value(), k.confirmed) << k.body.constData();
        EXPECT_EQ(c.fake.last().method, "GET");
        EXPECT_EQ(c.fake.last().header("X-Tarvik-Session-Recovery"), "3");
    }
}

TEST(TarvikRepositoryTest, ExtractErrorMessage)
{
    struct Case {
        int status;
        QByteArray body;
        const char* expected;
    };
    // The order of choice is a non-empty message, then error, then the first entry of errors, then
    // status and raw body. The empty message in the first row is passed over, and "[1]" falls
    // through to "400 [1]" because it is valid JSON but no object.
    const Case cases[] = {
        {422, R"({"message":"","error":"bad code"})", "bad code"},
        {422, R"({"errors":["first","second"]})", "first"},
        {422, R"({"message":"msg","error":"err"})", "msg"},
        {502, "Bad gateway", "502 Bad gateway"},
        {400, "[1]", "400 [1]"},
    };
    for (const Case& k : cases) {
        TarvikRepositoryImpl::Answer answer {k.status, k.body, QString::fromUtf8(k.body)};
        EXPECT_EQ(TarvikRepositoryImpl::extractErrorMessage(answer), QString::fromUtf8(k.expected))
            << k.body.constData();
    }
}

TEST(TarvikRepositoryTest, AnswersInADeclaredCharsetAreDecodedWithIt)
{
    Client c;
    // The body is assembled in pieces to get the single byte 0xE9, which is é in ISO-8859-1.
    // Followed by a quote it is not valid UTF-8, so decoding without regard to the declared
    // charset could not give "café".
    QByteArray latin1 = R"({"errorText":"caf)";
    latin1 += char(0xE9);
    latin1 += R"("})";
    c.fake.replies[QStringLiteral("recovery/code")] = {400, latin1, "application/json; charset=ISO-8859-1"};
    EXPECT_EQ(await(c.client.getCode(QStringLiteral("u"))), QVariant(QStringLiteral("café")));
}

TEST(TarvikRepositoryTest, MessengerSessionParsing)
{
    // One answer that mixes the awkward forms: a numeric session id that must become the text
    // "12", a text "true" for a flag, an error object without a message, and an sms object with
    // its own session id beside the outer one.
    auto session = TarvikRepositoryImpl::parseMaxAuthSession(QStringLiteral(
        R"({"session_id":12,"intent":"login","status":"pending","needs_profile":"true","launch_url":"https://max.example/x",
            "error":{"code":1},"message":"top","fallback":{"reason":"no_phone"},
            "sms":{"flow_type":"max_fallback_sms","session_id":"s2","expires_at":"2024-03-05T14:07:09Z"},
            "user":{"id":3,"api_token":"t"}})"));
    EXPECT_EQ(session.sessionId, QStringLiteral("12"));
    EXPECT_FALSE(session.needsProfile) << "only the JSON true counts";
    EXPECT_EQ(session.launchUrl, QStringLiteral("https://max.example/x"));
    EXPECT_FALSE(session.message.has_value()) << "an error object without a message hides the top-level one";
    EXPECT_EQ(session.reason, QStringLiteral("no_phone"));
    EXPECT_EQ(session.smsSessionId, QStringLiteral("s2"));
    // The expiry is taken from the sms object, and its trailing Z must survive as the UTC mark;
    // losing it would shift the time by the local offset.
    ASSERT_TRUE(session.expiresAt.has_value());
    EXPECT_TRUE(session.expiresAt->isUtc);
    ASSERT_TRUE(session.user.has_value());
    EXPECT_EQ(session.user->id, 3);
    // The user object has no auth_type, so the default "api" is filled in.
    EXPECT_EQ(session.user->auth_type, QStringLiteral("api"));

    // Without an error object the top-level message is used, and an unreadable expiry counts as no
    // expiry and does not raise.
    auto plain
        = TarvikRepositoryImpl::parseMaxAuthSession(QStringLiteral(R"({"message":"top","sms":{"expires_at":"junk"}})"));
    EXPECT_EQ(plain.message, QStringLiteral("top"));
    EXPECT_FALSE(plain.expiresAt.has_value());
    EXPECT_FALSE(plain.launchUrl.has_value());

    auto fallback
        = TarvikRepositoryImpl::parseMaxFallbackSms(QStringLiteral(R"({"session_id":"s9","phone_masked":"+7***"})"));
    // The answer holds just an id and a masked phone. The flow type and code 200 are filled in,
    // and data repeats the session id, "s9".
    EXPECT_EQ(fallback.flowType, QStringLiteral("max_fallback_sms"));
    EXPECT_EQ(fallback.sessionId, QStringLiteral("s9"));
    EXPECT_EQ(fallback.data, QStringLiteral("s9"));
    EXPECT_EQ(fallback.code, 200);
    EXPECT_FALSE(fallback.smsCode.has_value());
    // This text has no session_id, and its sms is a string where an object is read elsewhere; it
    // raises and returns no half-filled record.
    EXPECT_THROW(TarvikRepositoryImpl::parseMaxFallbackSms(QStringLiteral(R"({"sms":"x"})")), ClientError);
}

TEST(TarvikRepositoryTest, MessengerCallsRaiseWithTheServersText)
{
    Client c;
    c.fake.replies[QStringLiteral("auth/max/session")] = {201, R"({"session_id":"a/b","status":"pending"})"};
    auto session
        = await(c.client.startMaxAuthSession(QStringLiteral("register"), QStringLiteral("+7900"), std::nullopt));
    EXPECT_EQ(session.sessionId, QStringLiteral("a/b"));
    // Values that were not given are sent as explicit nulls, so the keys are present in the body
    // even for a start with just a phone.
    EXPECT_EQ(c.lastBody(),
        Json::parse(
            R"({"intent":"register","phone":"+7900","name":null,"password":null,"password_confirmation":null})"));
    EXPECT_FALSE(c.fake.last().hasHeader("Authorization"));

    // The id is one path segment even when it holds a slash.
    c.fake.replies[QStringLiteral("auth/max/session/a%2Fb")] = {200, R"({"session_id":"a/b","status":"completed"})"};
    EXPECT_EQ(await(c.client.getMaxAuthSession(QStringLiteral("a/b"))).status, QStringLiteral("completed"));

    c.fake.replies[QStringLiteral("auth/max/fallback/sms")] = {410, R"({"message":"expired"})"};
    try {
        await(c.client.startMaxSmsFallback(QStringLiteral("s")));
        FAIL();
    } catch (const ClientError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("expired"));
    }
    c.fake.replies[QStringLiteral("auth/max/confirm-sms")] = {200, kUser};
    // The code stays text from the caller to the body. As a number, "0042" would arrive as 42 and
    // no longer match.
    EXPECT_EQ(await(c.client.confirmMaxSmsFallback(QStringLiteral("s"), QStringLiteral("0042"))).id, 7);
    EXPECT_EQ(c.lastBody(), Json::parse(R"({"session_id":"s","sms_code":"0042"})"));
}

TEST(TarvikRepositoryTest, UnreachableServerRaisesANetworkError)
{
    quint16 closedPort = 0;
    {
        FakeServer gone;
        closedPort = gone.port;
    }
    // The parts are built by hand because the Client struct would bring a running server. The
    // stores come first, since the preferences and the client are both constructed from them.
    PreferenceStore store {TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini")};
    InMemoryCredentialStore credentials;
    PreferenceStorageImpl preferences {store, credentials};
    TarvikRepositoryImpl client(
        QStringLiteral("http://127.0.0.1:%1").arg(closedPort), preferences, store, credentials, sampleFacts);
    // NetworkError, not ClientError, marks the case where no answer came at all.
    EXPECT_THROW(await(client.login(QStringLiteral("a"), QStringLiteral("b"))), NetworkError);
}

TEST(DeviceInfoHeaderTest, TextFormsAndEncoding)
{
    // One fact for each form of value. In the header they all become JSON strings: the number 4
    // turns into "4", a missing value into "null", and the two bytes into "[1, 255]", while an
    // empty text stays empty.
    const DeviceFacts facts {
        {QStringLiteral("computerName"), QStringLiteral("Мой компьютер")},
        {QStringLiteral("userName"), QString()},
        {QStringLiteral("numberOfCores"), qint64(4)},
        {QStringLiteral("registeredOwner"), DeviceFactValue()},
        {QStringLiteral("digitalProductId"), QByteArray("\x01\xff", 2)},
        {QStringLiteral("installDate"), DateTimeValue::fromMillis(1709647629120, true)},
    };
    // The JSON is percent-encoded as UTF-8, so the header is plain ASCII and the conversion to
    // Latin-1 loses nothing, even with a Cyrillic computer name.
    const QString header = encodeDeviceInfoHeader(facts);
    EXPECT_FALSE(header.contains(QLatin1Char(' ')));
    EXPECT_FALSE(header.contains(QLatin1Char('"')));
    const QString decoded = QUrl::fromPercentEncoding(header.toLatin1());
    // The milliseconds 1709647629120 come out as 14:07:09.120 UTC on 5 March 2024. The encoder
    // itself appends pushActions, which is not among the facts passed in.
    EXPECT_EQ(decoded,
        QStringLiteral(R"({"computerName":"Мой компьютер","userName":"","numberOfCores":"4",)"
                       R"("registeredOwner":"null","digitalProductId":"[1, 255]",)"
                       R"("installDate":"2024-03-05 14:07:09.120Z","pushActions":"1"})"));
    EXPECT_TRUE(header.startsWith(QStringLiteral("%7B%22computerName%22%3A%22%D0%9C")));
    EXPECT_TRUE(header.contains(QStringLiteral("%D0%B9%20%D0%BA"))) << "a blank becomes %20";

    // The values depend on the machine, so just the count, the first and last names and the id
    // that was passed in are checked.
    const DeviceFacts linux = readLinuxDeviceFacts(QStringLiteral("id-1"));
    ASSERT_EQ(linux.size(), 25);
    EXPECT_EQ(linux.first().first, QStringLiteral("computerName"));
    EXPECT_EQ(linux.last().first, QStringLiteral("deviceId"));
    EXPECT_EQ(linux.last().second, DeviceFactValue(QStringLiteral("id-1")));
}

TEST(SessionRecoveryTest, RestoredAccountGetsANewTokenAndARestoreMark)
{
    Client c;
    UserEntity cached;
    cached.id = 7;
    cached.api_token = QStringLiteral("tok-1");
    cached.name = QStringLiteral("Иван");
    c.fake.replies[QStringLiteral("user")] = {409, R"({"code":"user_restore_required"})"};
    c.fake.replies[QStringLiteral("user/restore")] = {200, R"({"api_token":"tok-2"})"};
    // The second GET is answered 409 too (the fake has one answer per path): without a
    // cached user it is not recovered again.
    EXPECT_FALSE(await(c.client.user(QStringLiteral("tok-1"), cached)).has_value());
    // The mark belongs to the new token and stays pending even though the call above returned no
    // user. The old token must not get one.
    EXPECT_TRUE(await(RestoreUpload(c.store, QStringLiteral("tok-2")).pending()));
    EXPECT_FALSE(await(RestoreUpload(c.store, QStringLiteral("tok-1")).pending()));

    // The restore request has to be searched for, as the second GET comes after it and is
    // therefore the last one recorded.
    const auto restore = std::find_if(c.fake.requests.begin(), c.fake.requests.end(),
        [](const auto& r) { return r.path == QStringLiteral("/api/user/restore"); });
    ASSERT_NE(restore, c.fake.requests.end());
    EXPECT_EQ(restore->header("Authorization"), "Bearer tok-1");
    EXPECT_FALSE(restore->hasHeader("x-DeviceInfo"));
    // The key sent must be the one kept in the credential store under a name made from the old
    // token. A later attempt with that token can then present the same key.
    const QByteArray key = restore->header("X-Tarvik-Recovery-Key");
    EXPECT_EQ(key.size(), 64);
    EXPECT_EQ(c.credentials.entries().value(MobileSessionRecovery::keyName(QStringLiteral("tok-1"))),
        QString::fromLatin1(key));
    // The body holds the cached user's data without its token, which is in the Authorization
    // header instead.
    const Json body = Json::parse(restore->body.toStdString());
    EXPECT_FALSE(body.contains("api_token"));
    EXPECT_EQ(body["name"], "Иван");
    // No secret went to the settings file.
    EXPECT_FALSE(c.store.keys().join(QLatin1Char(',')).contains(QStringLiteral("recovery")));
    // The reference can be computed from the key alone, so looking it up by token and deriving it
    // from the sent key must agree. Forgetting the token's recovery below makes the lookup come
    // back empty.
    EXPECT_EQ(await(MobileSessionRecovery::referenceFor(c.credentials, QStringLiteral("tok-1"))),
        MobileSessionRecovery::reference(QString::fromLatin1(key)));
    await(c.client.forgetRecovery(QStringLiteral("tok-1")));
    EXPECT_FALSE(await(MobileSessionRecovery::referenceFor(c.credentials, QStringLiteral("tok-1"))).has_value());
}

TEST(SessionRecoveryTest, RecoveryStages)
{
    struct Case {
        const char* name;
        FakeServer::Reply restore;
        FakeServer::Reply recovery;
        bool wrongReference;
        std::optional<QString> expected;
    };
    // The first stage may leave the reference out, but a wrong one rejects the token. A 409 asking
    // for verification leads to the second stage, where a token counts only with status "approved"
    // and a matching reference: the row approved without one yields nothing. Other conflicts and
    // server errors end without a token.
    const Case cases[] = {
        {"restore without reference", {200, R"({"api_token":"n1"})"}, {}, false, QStringLiteral("n1")},
        {"restore with a wrong reference", {200, R"({"api_token":"n1","reference":"000"})"}, {}, false, std::nullopt},
        {"restore with an empty token", {200, R"({"api_token":""})"}, {}, false, std::nullopt},
        {"verification approved", {409, R"({"code":"restore_verification_required"})"},
            {200, R"({"status":"approved","api_token":"n2","reference":"REF"})"}, false, QStringLiteral("n2")},
        {"verification pending", {409, R"({"code":"restore_verification_required"})"},
            {202, R"({"status":"pending","reference":"REF"})"}, false, std::nullopt},
        {"verification without reference", {409, R"({"code":"restore_verification_required"})"},
            {200, R"({"status":"approved","api_token":"n2"})"}, false, std::nullopt},
        {"other conflict", {409, R"({"code":"other"})"}, {}, false, std::nullopt},
        {"server error", {500, "{}"}, {}, false, std::nullopt},
    };
    for (const Case& k : cases) {
        Client c;
        MobileSessionRecovery recovery(c.fake.url() + QStringLiteral("/api/"), c.credentials);
        UserEntity cached;
        cached.api_token = QStringLiteral("old");
        // The device's reference is known once its key is made: make it first.
        await(c.credentials.write(
            MobileSessionRecovery::keyName(QStringLiteral("old")), QStringLiteral("ab").repeated(32)));
        const QByteArray ref = MobileSessionRecovery::reference(QStringLiteral("ab").repeated(32)).toLatin1();
        // The table is const, so the answer is copied before "REF" is replaced with the reference
        // computed from this device's key, which is not known when the table is written.
        FakeServer::Reply second = k.recovery;
        second.body.replace("REF", ref);
        c.fake.replies[QStringLiteral("user/restore")] = k.restore;
        c.fake.replies[QStringLiteral("session-recovery")] = second;
        EXPECT_EQ(await(recovery.submit(cached)), k.expected) << k.name;
        // Holds for both stages: the 64 characters stored beforehand are used again, and no new
        // key is made between the restore and the verification.
        for (const auto& r : c.fake.requests)
            EXPECT_EQ(r.header("X-Tarvik-Recovery-Key"), QStringLiteral("ab").repeated(32).toLatin1()) << k.name;
    }
}

TEST(SessionRecoveryTest, OneRequestChainPerToken)
{
    Client c;
    MobileSessionRecovery recovery(c.fake.url() + QStringLiteral("/api/"), c.credentials);
    c.fake.replies[QStringLiteral("user/restore")] = {200, R"({"api_token":"n1"})"};
    UserEntity cached;
    cached.api_token = QStringLiteral("old");
    std::optional<QString> first, second;
    // Both submits are started before either is awaited, because QCoro tasks begin to run when
    // called. Awaiting the first before starting the second would not test overlapping calls. The
    // lambda has a name so that its captures outlive the coroutine that reads them.
    auto both = [&]() -> QCoro::Task<> {
        auto a = recovery.submit(cached);
        auto b = recovery.submit(cached);
        first = co_await std::move(a);
        second = co_await std::move(b);
    };
    await(both());
    EXPECT_EQ(first, QStringLiteral("n1"));
    EXPECT_EQ(second, QStringLiteral("n1"));
    // Two callers, one request: the second call joins the running one and receives the same token
    // "n1".
    EXPECT_EQ(c.fake.requests.size(), 1);
    // A user without a token has nothing to exchange, so the result is empty and not an error.
    UserEntity nobody;
    EXPECT_FALSE(await(recovery.submit(nobody)).has_value());
}
