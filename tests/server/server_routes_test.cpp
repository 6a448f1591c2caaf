// The server's routes as the program's account client meets them, and the answers
// to requests the client would never send.
#include "data/sqlite/connection.h"
#include "routes/push_store.h"
#include "routes/server_routes.h"

#include "account_client.h"
#include "await_task.h"
#include "fake_server.h"
#include "server_accounts.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using TestAwait::await;

namespace {
// Runs a fake server and a client bound to its address for one test. The members depend on their
// order: account is built from server.url(), so server must come first, and client refers to a
// part of account. A caller can go through client, which works as the program does, or through
// raw(), which sends whatever it is given.
struct Served {
    FakeServer server;
    AccountClient account {server.url()};
    TarvikRepositoryImpl& client = account.client;

    // Registers and confirms with the code the server wrote; gives the user.
    UserEntity signUp(const QString& login, const QString& password)
    {
        // The answer's data names this registration, and confirm() needs it together with the
        // code. The checks here are EXPECT and not ASSERT because ASSERT can only leave a function
        // that returns void.
        const SmsEntity sms = await(client.registerUser(login, QStringLiteral("Иван Петров"), password, password));
        EXPECT_EQ(sms.code, 200);
        // lastCode() gives the newest code the server wrote, so confirm before anything else asks
        // for one. If confirming fails, the caller gets an empty UserEntity and its own checks
        // fail in turn.
        const std::optional<UserEntity> user = await(client.confirm(sms.data, server.lastCode().toInt()));
        EXPECT_TRUE(user);
        return user.value_or(UserEntity {});
    }

    // Every stored row of every table, to compare before and after a request.
    std::vector<SqlRows> snapshot() const
    {
        // Opens a connection of its own on the server's file, so the rows compared are the stored
        // ones and not what the server's objects hold in memory.
        auto db = Connection::open(server.databasePath());
        std::vector<SqlRows> tables;
        // A table name cannot be bound as an SQL parameter, so it is put into the text from this
        // fixed list. Sorting by the first column matters: SQL promises no row order without it,
        // and two snapshots of the same rows could then differ.
        for (const char* table : {"users", "tokens", "registrations", "recovery_codes"})
            tables.push_back(db->query(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table))));
        return tables;
    }

    // A request as it comes, without the client's checks.
    TarvikRepositoryImpl::Answer raw(
        const QByteArray& method, const QString& path, const QByteArray& body, const QByteArray& token = {})
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(server.url() + QStringLiteral("/api/") + path));
        request.setRawHeader("Content-Type", "application/json");
        // An empty token leaves the header out altogether, so a request with no token and one with
        // a wrong token are separate cases.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        // Takes the verb as given, so GET, DELETE and a PUT that no route expects go through the
        // same call, with or without a body.
        QNetworkReply* reply = network.sendCustomRequest(request, method, body);
        // The wait keeps the event loop running, without which the reply would not progress. After
        // 10 seconds it gives up and records a failure, but the function still goes on to return
        // an answer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
        TarvikRepositoryImpl::Answer answer;
        // With no HTTP response the attribute is an invalid QVariant, which converts to 0 and so
        // matches no expected status.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.text = QString::fromUtf8(answer.body);
        delete reply;
        return answer;
    }
};
} // namespace

// Follows one account from registration to deletion on a single server, with each step relying on
// the one before. The first token serves until recovery ends it, and the token from the later
// sign-in is the one that can delete the account. The search of the files comes last, when all of
// these writes have been made.
TEST(ServerRoutesTest, RegisterConfirmSignInChangeProfileRecoverAndDelete)
{
    Served s;
    const UserEntity user = s.signUp(QStringLiteral("Ivan@Example.org"), QStringLiteral("secret1"));
    EXPECT_GT(user.id, 0);
    EXPECT_EQ(user.email, QStringLiteral("ivan@example.org"));
    EXPECT_EQ(user.name, QStringLiteral("Иван Петров"));
    EXPECT_EQ(user.api_token.size(), 64); // 256 bits in hex
    // Must be checked before anything else makes the server write a notice, since last() looks at
    // the newest one.
    EXPECT_TRUE(s.server.notices.last().startsWith(QStringLiteral("Confirmation code for ivan@example.org: ")));

    // The stored token is confirmed; a second sign-in gets a token of its own.
    EXPECT_EQ(await(s.client.user(user.api_token, user)), user);
    // The leading space and the capitals show that a login is trimmed and lowercased before it is
    // looked up.
    const std::optional<UserEntity> again = await(s.client.login(QStringLiteral(" IVAN@example.org"), "secret1"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, user.id);
    EXPECT_NE(again->api_token, user.api_token);
    // A wrong password and an unknown login both come back as an empty result, not as an
    // exception.
    EXPECT_FALSE(await(s.client.login(QStringLiteral("ivan@example.org"), QStringLiteral("secret2"))));
    EXPECT_FALSE(await(s.client.login(QStringLiteral("nobody@example.org"), QStringLiteral("secret1"))));

    // A phone account signs in with the phone however it is written.
    const UserEntity phoneUser = s.signUp(QStringLiteral("+7 (900) 123-45-67"), QStringLiteral("secret1"));
    // Only the digits are kept: "+7 (900) 123-45-67" loses the plus, spaces, brackets and hyphens
    // and becomes 79001234567.
    EXPECT_EQ(phoneUser.phone, QStringLiteral("79001234567"));
    EXPECT_TRUE(await(s.client.login(QStringLiteral("79001234567"), QStringLiteral("secret1"))));
    // Registering the same e-mail again is refused.
    EXPECT_EQ(await(s.client.registerUser("ivan@example.org", "X", "secret1", "secret1")).code, 422);

    EXPECT_EQ(await(s.client.updateProfile(user.api_token, QStringLiteral("Иван"))).name, QStringLiteral("Иван"));

    // Recovery: the code goes to the server's notices; the new password ends the old sessions.
    EXPECT_EQ(await(s.client.getCode(QStringLiteral("ivan@example.org"))), QVariant(true));
    // A refusal comes back as the server's text inside the QVariant, not as an exception. One
    // wrong try does not use up the code, as the next call succeeds with it.
    EXPECT_EQ(await(s.client.recoverPassword("ivan@example.org", "secret2", "000000")), QVariant("Неверный код."));
    EXPECT_EQ(await(s.client.recoverPassword("ivan@example.org", "secret2", s.server.lastCode())),
        QVariant(QStringLiteral("success")));
    EXPECT_FALSE(await(s.client.user(user.api_token, user)));
    // The name set before recovery is still there, so recovery changed the password of the same
    // account.
    const std::optional<UserEntity> renewed = await(s.client.login(QStringLiteral("ivan@example.org"), "secret2"));
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->name, QStringLiteral("Иван"));

    // The messenger sign-in is refused with the server's own text.
    try {
        // A refusal is thrown out of await() as ClientError, so the line after it runs only if the
        // sign-in was accepted.
        await(s.client.startMaxAuthSession(QStringLiteral("login"), std::nullopt, std::nullopt));
        ADD_FAILURE() << "the messenger sign-in was accepted";
    } catch (const ClientError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Вход через MAX на этом сервере недоступен")));
    }

    const std::optional<QString> deleted = await(s.client.userDelete(renewed->api_token));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(Json::parse(deleted->toStdString())["error"], 0);
    EXPECT_FALSE(await(s.client.login(QStringLiteral("ivan@example.org"), QStringLiteral("secret2"))));

    // Neither a password nor a token is stored as it was sent.
    for (const QString& file : {s.server.databasePath(), s.server.databasePath() + QStringLiteral("-wal")}) {
        QFile stored(file);
        // In WAL mode SQLite keeps recent writes in the "-wal" file until a checkpoint, so the
        // main file alone could miss them. Opening it is asserted, as searching an unread file
        // would pass for nothing.
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        const QByteArray bytes = stored.readAll();
        EXPECT_FALSE(bytes.contains("secret1")) << file.toStdString();
        // The phone account is the one to look for: it still exists with the password "secret1",
        // while the e-mail account has been deleted.
        EXPECT_FALSE(bytes.contains(phoneUser.api_token.toLatin1())) << file.toStdString();
    }
}

TEST(ServerRoutesTest, AWrongCodeCountsAndTheFifthEndsTheRegistration)
{
    Served s;
    const SmsEntity sms = await(s.client.registerUser("a@example.org", "A", "secret1", "secret1"));
    const int code = s.server.lastCode().toInt();
    // Picks a different code that still has six digits: 123456 gives 123457, and 999999 wraps to
    // 100000 instead of growing to seven.
    const int wrong = code == 999999 ? 100000 : code + 1;
    // One wrong code leaves the registration open, so the right one is still accepted after it.
    EXPECT_FALSE(await(s.client.confirm(sms.data, wrong)));
    EXPECT_TRUE(await(s.client.confirm(sms.data, code)));

    // Uses a fresh registration, so its count of wrong codes starts from nothing.
    const SmsEntity other = await(s.client.registerUser("b@example.org", "B", "secret1", "secret1"));
    const int otherCode = s.server.lastCode().toInt();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(await(s.client.confirm(other.data, otherCode == 999999 ? 100000 : otherCode + 1)));
    // After five wrong codes even the right one is refused.
    EXPECT_FALSE(await(s.client.confirm(other.data, otherCode)));
}

TEST(ServerRoutesTest, MalformedRequestsAreRefusedWithAMessageAndStoreNothing)
{
    Served s;
    const UserEntity user = s.signUp(QStringLiteral("a@example.org"), QStringLiteral("secret1"));
    const QByteArray token = user.api_token.toLatin1();
    await(s.client.registerUser("b@example.org", "B", "secret1", "secret1")); // a registration waiting for its code
    // Taken once there is a confirmed account and a pending registration, so a request that
    // altered or removed existing rows would show as well as one that added some.
    const std::vector<SqlRows> before = s.snapshot();

    // 70 * 1024 is 71680 bytes, over the size the server accepts, hence 413. The 300-byte name
    // stays under that size, so it gets as far as the check of the field and gives 422.
    const QByteArray huge(70 * 1024, 'x');
    const QByteArray longName = QByteArray(300, 'n');
    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
        QByteArray token;
        int status;
    };
    // The expected statuses follow how far a request gets: 400 when the body is not a JSON object,
    // 422 when a field is missing or unacceptable, 401 for bad credentials or tokens, 404 for an
    // unknown registration, login or route. The empty name is sent with a valid token, so that its
    // 422 comes from the name. The taken e-mail differs from the stored one in case only.
    const std::vector<Case> cases = {
        {"no body", "POST", "register", "", {}, 400},
        {"not JSON", "POST", "register", "{\"phone\":", {}, 400},
        {"a list", "POST", "register", "[1,2]", {}, 400},
        {"phone as a number", "POST", "register",
            R"({"phone":79001234567,"name":"A","password":"secret1","password_confirmation":"secret1","agree":true})",
            {}, 422},
        {"huge name", "POST", "register",
            R"({"phone":"c@example.org","name":")" + longName
                + R"(","password":"secret1","password_confirmation":"secret1","agree":true})",
            {}, 422},
        {"huge body", "POST", "register", R"({"phone":")" + huge + "\"}", {}, 413},
        {"agree as text", "POST", "register",
            R"({"phone":"c@example.org","name":"A","password":"secret1","password_confirmation":"secret1","agree":"yes"})",
            {}, 422},
        {"short password", "POST", "register",
            R"({"phone":"c@example.org","name":"A","password":"12345","password_confirmation":"12345","agree":true})",
            {}, 422},
        {"taken e-mail", "POST", "register",
            R"({"phone":"A@example.org","name":"A","password":"secret1","password_confirmation":"secret1","agree":true})",
            {}, 422},
        {"not a login", "POST", "register",
            R"({"phone":"'; DROP TABLE users; --","name":"A","password":"secret1","password_confirmation":"secret1","agree":true})",
            {}, 422},
        {"code as a number", "POST", "confirm", R"({"data":"x","sms_code":1234})", {}, 422},
        {"unknown registration", "POST", "confirm", R"({"data":"x","sms_code":"1234"})", {}, 404},
        {"login without password", "POST", "login", R"({"username":"a@example.org"})", {}, 422},
        {"wrong password", "POST", "login", R"({"username":"a@example.org","password":"nope"})", {}, 401},
        {"profile with a wrong token", "POST", "user/profile", R"({"name":"B"})", "0123", 401},
        {"profile with an empty name", "POST", "user/profile", R"({"name":"  "})", token, 422},
        {"user with a wrong token", "GET", "user", "", "0123", 401},
        {"delete without a token", "DELETE", "user", "", {}, 401},
        {"push token with a wrong token", "POST", "user/token", "", "0123", 401},
        {"code for nobody", "POST", "recovery/code", R"({"username":"z@example.org"})", {}, 404},
        {"recovery without a code", "POST", "recovery", R"({"username":"a@example.org","password":"secret2"})", {},
            422},
        {"messenger", "POST", "auth/max/session", R"({"intent":"login"})", {}, 501},
        {"unknown call", "GET", "../../etc/passwd", "", {}, 404},
        {"wrong method", "PUT", "login", "{}", {}, 405},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TarvikRepositoryImpl::Answer answer = s.raw(c.method, c.path, c.body, c.token);
        EXPECT_EQ(answer.status, c.status);
        // With exceptions turned off, an answer that does not parse gives a discarded value, which
        // fails the is_object() check below.
        const Json json = Json::parse(answer.body.toStdString(), nullptr, false);
        ASSERT_TRUE(json.is_object());
        // Has to stop the test on failure: json is const, and operator[] on a const object
        // requires the key to exist.
        ASSERT_TRUE(json.contains("message"));
        EXPECT_EQ(TarvikRepositoryImpl::extractErrorMessage(answer),
            QString::fromStdString(json["message"].get<std::string>()));
    }
    // Compared once after all the cases, so a difference shows that some request wrote to these
    // tables but not which one.
    EXPECT_EQ(s.snapshot(), before);
}

// A file of the server before several codes per login and registration cookies: its
// live code and its registration waiting for a code still serve.
TEST(ServerRoutesTest, AnOlderFilesLiveCodeAndRegistrationStillServe)
{
    // Declared first so that it is destroyed last, after the stores that have the file open.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.sqlite"));
    // Ten minutes ahead, in milliseconds, so neither the code nor the registration has expired
    // when it is used.
    const qint64 expires = QDateTime::currentMSecsSinceEpoch() + 10 * 60 * 1000;
    const ServerSecrets::PasswordHash hash = ServerSecrets::hashPassword(QStringLiteral("secret1"), 1000);
    {
        // The inner block closes this connection before AccountStore opens the file.
        auto db = Connection::open(path);
        db->exec(QStringLiteral(R"(
CREATE TABLE registrations(data_digest TEXT PRIMARY KEY, login TEXT NOT NULL, name TEXT NOT NULL,
  email TEXT NOT NULL, phone TEXT NOT NULL, type INTEGER NOT NULL, password_hash BLOB NOT NULL,
  password_salt BLOB NOT NULL, password_rounds INTEGER NOT NULL, code_digest TEXT NOT NULL,
  attempts INTEGER NOT NULL, expires_at_ms INTEGER NOT NULL);
CREATE TABLE recovery_codes(login TEXT PRIMARY KEY, code_digest TEXT NOT NULL, attempts INTEGER NOT NULL,
  expires_at_ms INTEGER NOT NULL);
)"));
        // The 1 is the attempts column: a code with one try already counted must still work. The
        // code is stored as a digest, as is the registration's data below.
        db->execute(QStringLiteral("INSERT INTO recovery_codes VALUES(?, ?, 1, ?)"),
            {QStringLiteral("owner0@example.org"), ServerSecrets::digest(QStringLiteral("123456")), expires});
        db->execute(QStringLiteral("INSERT INTO registrations VALUES(?, ?, ?, ?, '', 1, ?, ?, ?, ?, 0, ?)"),
            {ServerSecrets::digest(QStringLiteral("data1")), QStringLiteral("new@example.org"), QStringLiteral("Иван"),
                QStringLiteral("new@example.org"), hash.hash, hash.salt, hash.rounds,
                ServerSecrets::digest(QStringLiteral("654321")), expires});
    }
    AccountStore store(path);
    addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000);
    // The routes are called directly, with no HTTP in between. Both codes are already in the file,
    // so no notice has to be read.
    ServerRoutes routes(store, {});
    const auto post = [&](const QString& route, const QByteArray& body) {
        ServerCall call;
        call.method = "POST";
        call.path = route;
        call.body = body;
        return routes.handle(call);
    };
    // Header names are compared without regard to case. A missing cookie gives an empty array,
    // whose size of 0 fails the checks for 64.
    const auto cookieOf = [](const ServerAnswer& answer) {
        for (const auto& [name, value] : answer.headers)
            if (name.compare("x-DeviceCookie", Qt::CaseInsensitive) == 0)
                return value;
        return QByteArray();
    };
    const ServerAnswer recovered
        = post(QStringLiteral("recovery"), R"({"username":"owner0@example.org","password":"secret2","code":"123456"})");
    EXPECT_EQ(recovered.status, 200) << recovered.body.toStdString();
    EXPECT_EQ(cookieOf(recovered).size(), 64);
    const ServerAnswer confirmed = post(QStringLiteral("confirm"), R"({"data":"data1","sms_code":"654321"})");
    EXPECT_EQ(confirmed.status, 200) << confirmed.body.toStdString();
    EXPECT_EQ(cookieOf(confirmed).size(), 64);
    EXPECT_TRUE(store.userByLogin(QStringLiteral("new@example.org")));
    // Opened again, the file is as the server now makes it.
    AccountStore again(path);
    // The code was used up by the recovery above, and opening the file a second time does not
    // bring it back.
    EXPECT_TRUE(again.liveRecoveryCodes(QStringLiteral("owner0@example.org"), 0).empty());
}

// Each fault is set under the route's name and replaces the one before it. An answer with an error
// status or unreadable JSON becomes ClientError, while a dropped connection, which gives no answer
// at all, becomes NetworkError.
TEST(ServerRoutesTest, FaultsReachTheClientAsItsErrors)
{
    Served s;
    using Kind = FakeServer::Fault::Kind;
    s.server.faults[QStringLiteral("login")] = {Kind::Status, 503};
    EXPECT_THROW(await(s.client.login("a@example.org", "secret1")), ClientError);
    s.server.faults[QStringLiteral("login")] = {Kind::MalformedJson};
    EXPECT_THROW(await(s.client.login("a@example.org", "secret1")), ClientError);
    s.server.faults[QStringLiteral("login")] = {Kind::Drop};
    EXPECT_THROW(await(s.client.login("a@example.org", "secret1")), NetworkError);
    // A late answer still arrives while the event loop keeps running.
    s.server.faults[QStringLiteral("login")] = {Kind::Delay, 0, 50};
    // Nobody has registered here, so the delayed answer is an ordinary refusal: an empty result
    // and no exception.
    EXPECT_FALSE(await(s.client.login("a@example.org", "secret1")));
}

// A download of notifications holds one page; its "total" counts every message the
// device has still to receive.
TEST(ServerRoutesTest, APushDownloadCountsEveryMessageStillToCome)
{
    Served s;
    const UserEntity user = s.signUp(QStringLiteral("push@example.org"), QStringLiteral("secret1"));
    // Works on the server's own connection, so the messages posted here are the ones the route
    // reads.
    PushStore store(s.server.store->connection());
    // Three more than a page holds, so that the size of the page and the total must differ.
    const int posted = PushStore::kPageSize + 3;
    for (int i = 0; i < posted; ++i)
        store.post(user.id, QStringLiteral("Замер %1").arg(i), QStringLiteral("В пятницу"),
            QStringLiteral("2026-12-17T10:00:00Z"));
    const TarvikRepositoryImpl::Answer answer
        = s.raw("GET", QStringLiteral("sync/push/get"), {}, user.api_token.toUtf8());
    ASSERT_EQ(answer.status, 200);
    const Json json = Json::parse(answer.body.toStdString(), nullptr, false);
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json["pushes"].size(), std::size_t(PushStore::kPageSize));
    // The total includes the messages on this page: it is kPageSize + 3, not the 3 left over.
    EXPECT_EQ(json["total"], posted);
}
