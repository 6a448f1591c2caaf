// The local server's HTTP under attack and load, on 127.0.0.1: guessing, floods of
// logins and uploads, oversized bodies and heads, more connections than it takes, and
// records that try to slip under every later upload. Every run is bounded in count
// and time.
#include "routes/account_store.h"
#include "routes/attempt_limits.h"
#include "routes/local_http_server.h"
#include "routes/server_routes.h"
#include "routes/server_secrets.h"
#include "routes/sync_store.h"

#include "account_client.h"
#include "await_task.h"
#include "data/sqlite/connection.h"
#include "paced_bodies.h"
#include "server_accounts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using TestAwait::await;

namespace {
constexpr qint64 kProbeBoundMs = 100;

// The local server as the program runs it, on this thread, with a clock the test moves.
struct LiveServer {
    QTemporaryDir dir;
    AccountStore store {dir.filePath(QStringLiteral("server.sqlite"))};
    QStringList notices;
    qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    ServerRoutes routes {store, [this](const QString& line) { notices << line; }, [this] { return nowMs; }};
    LocalHttpServer http;
    quint16 port = 0;

    LiveServer()
        : LiveServer(LocalHttpServer::Limits())
    {
    }
    explicit LiveServer(LocalHttpServer::Limits limits)
        : http(routes, limits)
    {
        port = http.listen();
    }

    QByteArray addAccounts(const QString& prefix, int count, int rounds = ServerSecrets::kPasswordRounds)
    {
        return addPasswordAccounts(store, prefix, count, rounds);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
};

struct Answer {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// A client on a connection of its own that writes raw bytes and reads answers by
// their Content-Length.
struct RawClient {
    QTcpSocket socket;
    QByteArray received;

    // From `from`, an address of the loopback range (127.0.0.1 when empty).
    explicit RawClient(quint16 port, const QByteArray& bytes = {}, const QString& from = {})
    {
        if (!from.isEmpty())
            socket.bind(QHostAddress(from));
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!bytes.isEmpty())
            socket.write(bytes);
    }

    // The next whole answer, if one came by now.
    std::optional<Answer> take()
    {
        received += socket.readAll();
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        Answer answer;
        answer.head = received.left(end);
        qsizetype length = 0;
        for (const QByteArray& line : answer.head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (received.size() < end + 4 + length)
            return std::nullopt;
        answer.status = received.mid(9, 3).toInt();
        answer.body = received.mid(end + 4, length);
        received.remove(0, end + 4 + length);
        return answer;
    }

    std::optional<Answer> wait(int timeoutMs = 10000)
    {
        std::optional<Answer> answer;
        (void)QTest::qWaitFor([&] { return (answer = take()).has_value(); }, timeoutMs);
        return answer;
    }

    bool closedByServer(int timeoutMs)
    {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }
};

QByteArray request(const QByteArray& method, const QByteArray& path, const QByteArray& body = {},
    const QByteArray& headers = {}, const QByteArray& contentType = "application/json")
{
    return method + " /api/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body;
}

QByteArray loginBody(const QString& login, const QString& password)
{
    return QStringLiteral(R"({"username":"%1","password":"%2"})").arg(login, password).toUtf8();
}

QByteArray signedIn(const QByteArray& token, const QString& device = QStringLiteral("attacker"))
{
    return "Authorization: Bearer " + token
        + "\r\nx-DeviceInfo: " + QUrl::toPercentEncoding(QStringLiteral(R"({"deviceId":"%1"})").arg(device)) + "\r\n";
}

// The signed-in user's record: a request unrelated to any flood.
QByteArray probe(const QByteArray& token)
{
    return "GET /api/user HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
}

// How long a probe on a fresh connection waits for its answer (-1: none in 10 s).
qint64 probeMs(quint16 port, const QByteArray& token, const QString& from = {})
{
    QElapsedTimer clock;
    clock.start();
    RawClient client(port, probe(token), from);
    const std::optional<Answer> answer = client.wait();
    EXPECT_TRUE(answer && answer->status == 200);
    return answer ? clock.elapsed() : -1;
}

// The middle of the probes' waits: a loaded machine may stall any one of them.
qint64 median(std::vector<qint64> waits)
{
    std::sort(waits.begin(), waits.end());
    return waits[waits.size() / 2];
}

qint64 residentKiB(const QString& process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return 0;
}

QByteArray projectsForm(int count, const QByteArray& version = "1")
{
    QByteArray list = "[";
    for (int i = 0; i < count; ++i)
        list += (i > 0 ? "," : "") + QByteArray(R"({"uuid":"p-)") + QByteArray::number(i) + R"(","version":)" + version
            + R"(,"name":"Квартира )" + QByteArray::number(i) + R"(","address":"ул. Ленина, д. 1"})";
    list += ']';
    return "projects=" + QUrl::toPercentEncoding(QString::fromUtf8(list)) + "&replace=false";
}

qint64 rowsOf(LiveServer& s, const char* table)
{
    return s.store.connection()
        .query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
        .front()
        .value(QStringLiteral("n"))
        .toLongLong();
}

qint64 storedProjects(LiveServer& s)
{
    return s.store.connection()
        .query(QStringLiteral("SELECT COUNT(*) AS n FROM sync_records WHERE kind = 'projects'"))
        .front()
        .value(QStringLiteral("n"))
        .toLongLong();
}

void loginGuessingStopsAtTheLimitAndASuccessResetsIt()
{
    LiveServer s;
    s.addAccounts(QStringLiteral("victim"), 1, 1000);
    const QString victim = QStringLiteral("victim0@example.org");
    RawClient attacker(s.port);
    const int free = AttemptLimits::kSignInByLogin.freeFailures;
    int checked = 0;
    std::optional<Answer> refused;
    for (int guess = 0; guess < 100 && !refused; ++guess) {
        attacker.socket.write(request("POST", "login", loginBody(victim, QStringLiteral("guess%1").arg(guess))));
        const std::optional<Answer> answer = attacker.wait();
        ASSERT_TRUE(answer);
        if (answer->status == 429) {
            refused = answer;
        } else {
            EXPECT_EQ(answer->status, 401);
            ++checked;
        }
    }
    // The free tries and the one that starts the wait; then a refusal that the
    // program shows as it is.
    EXPECT_EQ(checked, free + 1);
    ASSERT_TRUE(refused);
    AccountClient client(s.url());
    try {
        await(client.client.login(victim, QStringLiteral("secret1")));
        ADD_FAILURE() << "the right password is not checked while the login waits";
    } catch (const ClientError& error) {
        EXPECT_TRUE(
            error.message().startsWith(QStringLiteral("Слишком много неудачных попыток входа. Повторите через")))
            << error.message().toStdString();
    }
    // 64 guesses at once get no more room than one after the other.
    s.nowMs += AttemptLimits::kSignInByLogin.maxWaitMs;
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < 64; ++i)
        crowd.push_back(std::make_unique<RawClient>(
            s.port, request("POST", "login", loginBody(victim, QStringLiteral("crowd%1").arg(i)))));
    int crowdChecked = 0;
    for (auto& c : crowd) {
        const std::optional<Answer> answer = c->wait();
        ASSERT_TRUE(answer);
        crowdChecked += answer->status == 401;
    }
    EXPECT_EQ(crowdChecked, 1);
    // Once the wait is over the right password signs in and clears the count.
    s.nowMs += AttemptLimits::kSignInByLogin.maxWaitMs;
    EXPECT_TRUE(await(client.client.login(victim, QStringLiteral("secret1"))));
    for (int guess = 0; guess < free; ++guess)
        EXPECT_FALSE(await(client.client.login(victim, QStringLiteral("wrong"))));

    // Guessing across many logins is stopped by the client's address.
    s.addAccounts(QStringLiteral("spray"), AttemptLimits::kSignInByAddress.freeFailures + 2, 1000);
    int sprayed = 0;
    for (int i = 0; i < AttemptLimits::kSignInByAddress.freeFailures + 2; ++i) {
        attacker.socket.write(
            request("POST", "login", loginBody(QStringLiteral("spray%1@example.org").arg(i), QStringLiteral("x"))));
        const std::optional<Answer> answer = attacker.wait();
        ASSERT_TRUE(answer);
        if (answer->status == 429)
            break;
        ++sprayed;
    }
    // The address kept what it counted before the success: every failed check but
    // those of the device that signed in, which count for that device alone.
    const int addressFailures = checked + crowdChecked;
    EXPECT_EQ(sprayed, AttemptLimits::kSignInByAddress.freeFailures - addressFailures + 1);
}

void guessingIsCountedAcrossOwnSignInsAndTheLoopbackRange()
{
    LiveServer s;
    s.addAccounts(QStringLiteral("owner"), 1, 1000);
    const int free = AttemptLimits::kSignInByAddress.freeFailures;
    s.addAccounts(QStringLiteral("spray"), free + 3, 1000);
    RawClient attacker(s.port);
    // A guess at another login after each sign-in of one's own account.
    int sprayed = 0;
    for (int i = 0; i < free + 2; ++i) {
        attacker.socket.write(request("POST", "login", loginBody(QStringLiteral("owner0@example.org"), "secret1")));
        std::optional<Answer> answer = attacker.wait();
        ASSERT_TRUE(answer);
        if (answer->status == 429)
            break; // the address waits, for every login
        EXPECT_EQ(answer->status, 200);
        attacker.socket.write(
            request("POST", "login", loginBody(QStringLiteral("spray%1@example.org").arg(i), QStringLiteral("x"))));
        answer = attacker.wait();
        ASSERT_TRUE(answer);
        if (answer->status == 429)
            break;
        ++sprayed;
    }
    EXPECT_EQ(sprayed, free + 1);
    // Another address of the loopback range is the same client.
    for (const QString& from : {QStringLiteral("127.0.0.2"), QStringLiteral("127.45.6.7")}) {
        SCOPED_TRACE(from.toStdString());
        RawClient other(s.port,
            request("POST", "login", loginBody(QStringLiteral("spray%1@example.org").arg(free + 2), "x")), from);
        const std::optional<Answer> answer = other.wait();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 429);
    }
}

void recoveryCodeGuessingStopsAtTheLimit()
{
    LiveServer s;
    s.addAccounts(QStringLiteral("victim"), 1, 1000);
    const QByteArray login = R"("username":"victim0@example.org")";
    RawClient attacker(s.port);
    // The attack that found a code in 1.5 h: ask a code, try five, again and again.
    int codesSent = 0;
    int codesChecked = 0;
    for (int round = 0; round < 50; ++round) {
        attacker.socket.write(request("POST", "recovery/code", "{" + login + "}"));
        std::optional<Answer> answer = attacker.wait();
        ASSERT_TRUE(answer);
        codesSent += answer->status == 200;
        for (int t = 0; t < 5; ++t) {
            attacker.socket.write(request("POST", "recovery",
                "{" + login + R"(,"password":"hacked1","code":")" + QByteArray::number(100000 + round * 5 + t)
                    + "\"}"));
            answer = attacker.wait();
            ASSERT_TRUE(answer);
            codesChecked += answer->status != 429;
        }
    }
    EXPECT_EQ(codesSent, AttemptLimits::kCodesByLogin.count);
    EXPECT_EQ(codesChecked, AttemptLimits::kCodeTriesByLogin.freeFailures + 1);
    // The program shows the server's text.
    AccountClient client(s.url());
    EXPECT_TRUE(await(client.client.getCode(QStringLiteral("victim0@example.org")))
                    .toString()
                    .startsWith(QStringLiteral("Слишком много запросов кода. Повторите через")));
    EXPECT_TRUE(await(client.client.recoverPassword(
                          QStringLiteral("victim0@example.org"), QStringLiteral("hacked1"), QStringLiteral("123456")))
                    .toString()
                    .startsWith(QStringLiteral("Слишком много неверных кодов. Повторите через")));
}

void aProbeIsAnsweredUnder64ParallelLogins()
{
    LiveServer s;
    const QByteArray token = s.addAccounts(QStringLiteral("crowd"), 64);
    std::vector<std::unique_ptr<RawClient>> logins;
    for (int i = 0; i < 64; ++i)
        logins.push_back(std::make_unique<RawClient>(
            s.port, request("POST", "login", loginBody(QStringLiteral("crowd%1@example.org").arg(i), "secret1"))));
    // Each login is read and handed to the workers before the probe comes.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto& l : logins)
                if (l->socket.bytesToWrite() > 0 || l->socket.state() != QAbstractSocket::ConnectedState)
                    return false;
            return true;
        },
        10000));
    std::vector<qint64> waits;
    for (int i = 0; i < 5; ++i)
        waits.push_back(probeMs(s.port, token));
    EXPECT_LE(median(waits), kProbeBoundMs);
    std::vector<std::optional<Answer>> answers;
    for (auto& l : logins)
        answers.push_back(l->take());
    EXPECT_LT(std::count_if(answers.begin(), answers.end(), [](const auto& a) { return a.has_value(); }), 64)
        << "the probes came while logins were checked";
    for (std::size_t i = 0; i < logins.size(); ++i) {
        if (!answers[i])
            answers[i] = logins[i]->wait(120000);
        ASSERT_TRUE(answers[i]);
        EXPECT_EQ(answers[i]->status, 200);
    }
}

// A million records of the kind for the test's one account, written by another device.
void fillAccount(LiveServer& s, const char* kind, int count = 1000000)
{
    s.store.connection().execute(
        QStringLiteral("INSERT INTO sync_records(user_id, kind, uuid, version, body, seq, origin) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "SELECT (SELECT id FROM users), ?, 'old-' || i, 1, '{\"uuid\":\"old-' || i || '\"}', i, "
                       "'desk' FROM n"),
        {count, QString::fromLatin1(kind)});
}

// Probes one after the other on fresh connections until the call is answered: each
// probe's wait (-1: no answer in 10 s), the answer and how long the call took. The
// probes come from a thread of their own with blocking sockets, while this thread,
// the server's, turns its event loop without pause: a wait is the serving thread's
// own delay, not the test's polling.
struct ProbedCall {
    std::vector<qint64> waits;
    std::optional<Answer> answer;
    qint64 callMs = 0;

    qint64 slowest() const { return waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end()); }
};

ProbedCall probesDuring(LiveServer& s, const QByteArray& token, const QByteArray& call)
{
    RawClient client(s.port, call);
    ProbedCall probed;
    std::atomic<bool> answered {false};
    std::atomic<bool> stopped {false};
    // One probe at a time: each waits for its answer before the next one goes.
    std::thread prober([&probed, &answered, &stopped, port = s.port, request = probe(token)] {
        while (!answered) {
            QElapsedTimer clock;
            clock.start();
            RawClient asking(port, request);
            std::optional<Answer> answer;
            while (!(answer = asking.take()) && asking.socket.waitForReadyRead(10000)) { }
            probed.waits.push_back(answer && answer->status == 200 ? clock.elapsed() : -1);
        }
        stopped = true;
    });
    QTimer wake;
    wake.start(50);
    QElapsedTimer bound;
    bound.start();
    while (!(probed.answer = client.take()) && bound.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probed.callMs = bound.elapsed();
    answered = true;
    // The last probe may need the serving thread to answer it.
    while (!stopped && bound.elapsed() < probed.callMs + 15000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    prober.join();
    EXPECT_EQ(std::count(probed.waits.begin(), probed.waits.end(), -1), 0) << "a probe got no answer";
    std::printf("[ probes   ] %zu during the call, median %lld ms, slowest %lld ms, call %lld ms\n",
        probed.waits.size(), static_cast<long long>(probed.waits.empty() ? 0 : median(probed.waits)),
        static_cast<long long>(probed.slowest()), static_cast<long long>(probed.callMs));
    return probed;
}

// A merging upload of 20,000 projects into an account that holds `recordsAlready`: a
// step that read the highest of a million records held the serving thread for some
// 150 ms.
void aProbeIsAnsweredDuringAMergeUpload(int recordsAlready)
{
    LiveServer s;
    const QByteArray token = s.addAccounts(QStringLiteral("owner"), 1, 1000);
    if (recordsAlready > 0)
        fillAccount(s, "projects", recordsAlready);
    const ProbedCall upload = probesDuring(s, token,
        request("POST", "sync/project", projectsForm(20000), signedIn(token), "application/x-www-form-urlencoded"));
    ASSERT_TRUE(upload.answer);
    EXPECT_EQ(upload.answer->status, 200);
    ASSERT_FALSE(upload.waits.empty());
    EXPECT_LE(median(upload.waits), kProbeBoundMs);
    EXPECT_EQ(storedProjects(s), recordsAlready + 20000);
}

void aProbeIsAnsweredDuringAReplacingUploadIntoALargeAccount()
{
    LiveServer s;
    const QByteArray token = s.addAccounts(QStringLiteral("owner"), 1, 1000);
    // Emptying a million records and refilling the set in one transaction held the
    // serving thread for seconds; a short upload leaves the probes no time before it.
    fillAccount(s, "projects");
    QByteArray form = projectsForm(10);
    form.replace("&replace=false", "&replace=true");
    const ProbedCall upload = probesDuring(
        s, token, request("POST", "sync/project", form, signedIn(token), "application/x-www-form-urlencoded"));
    ASSERT_TRUE(upload.answer);
    EXPECT_EQ(upload.answer->status, 200);
    ASSERT_FALSE(upload.waits.empty());
    EXPECT_LE(median(upload.waits), kProbeBoundMs);
    // Served all along, not only before and after one long step.
    EXPECT_LE(upload.slowest(), upload.callMs / 4);
    // The set is the upload's, as a replacing upload leaves it.
    EXPECT_EQ(storedProjects(s), 10);
}

void aProbeIsAnsweredDuringAWholeSetDownloadOfALargeAccount()
{
    LiveServer s;
    const QByteArray token = s.addAccounts(QStringLiteral("owner"), 1, 1000);
    fillAccount(s, "works");
    fillAccount(s, "steps", 3);
    const ProbedCall download = probesDuring(s, token, request("GET", "sync/works/get?all=true", {}, signedIn(token)));
    ASSERT_TRUE(download.answer);
    ASSERT_EQ(download.answer->status, 200);
    ASSERT_FALSE(download.waits.empty());
    EXPECT_LE(median(download.waits), kProbeBoundMs);
    EXPECT_LE(download.slowest(), download.callMs / 4);
    const auto body = nlohmann::json::parse(download.answer->body.toStdString());
    EXPECT_EQ(body["works"].size(), 1000000u);
    EXPECT_EQ(body["works"][999999]["uuid"], "old-1000000");
    EXPECT_EQ(body["steps"].size(), 3u);
    EXPECT_EQ(body["total"], 0);
}

void aGigabyteBodyIsRefusedByItsDeclaredLength()
{
    LiveServer s;
    const QByteArray token = s.addAccounts(QStringLiteral("owner"), 1, 1000);
    const qint64 before = residentKiB();
    qint64 peak = before;
    RawClient client(s.port,
        "POST /api/sync/project HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 1073741824\r\n"
            + signedIn(token) + "\r\n");
    // The client starts on the body; the answer comes before it had to send it.
    const QByteArray chunk(1024 * 1024, 'x');
    client.socket.write(chunk);
    std::optional<Answer> answer;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            peak = std::max(peak, residentKiB());
            return (answer = client.take()).has_value();
        },
        10000));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
    EXPECT_TRUE(answer->head.contains("Connection: close"));
    EXPECT_LT(peak - before, 64 * 1024);
    EXPECT_TRUE(client.closedByServer(10000));
    EXPECT_EQ(storedProjects(s), 0);

    // A login's body is refused above 64 KiB, by its declared length too.
    RawClient login(s.port,
        "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(65 * 1024) + "\r\n\r\n");
    answer = login.wait();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
    // A body without a length is not taken.
    RawClient chunked(s.port, "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n");
    answer = chunked.wait();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 411);
}

void aHeadOverTheCapIsRefused()
{
    LiveServer s;
    const QByteArray token = s.addAccounts(QStringLiteral("owner"), 1, 1000);
    for (const qsizetype size : {qsizetype(17 * 1024), qsizetype(64 * 1024 * 1024)}) {
        SCOPED_TRACE(size);
        RawClient client(s.port, "GET /api/user HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ");
        qsizetype sent = 0;
        std::optional<Answer> answer;
        // The header is sent in pieces until the server answers.
        while (sent < size && !(answer = client.take())) {
            client.socket.write(QByteArray(std::min<qsizetype>(size - sent, 64 * 1024), 'a'));
            sent += 64 * 1024;
            (void)QTest::qWaitFor(
                [&] { return client.socket.bytesToWrite() == 0 || client.socket.bytesAvailable() > 0; }, 1000);
        }
        if (!answer)
            answer = client.wait();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 431);
        EXPECT_LT(sent, 1024 * 1024) << "refused long before the 64 MB";
    }
    // A head just under the cap is served.
    RawClient fits(s.port,
        probe(token).chopped(2) + "X-Pad: " + QByteArray(LocalHttpServer::Limits().maxHeadBytes - 200, 'a')
            + "\r\n\r\n");
    const std::optional<Answer> answer = fits.wait();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

void connectionsOverTheCapAreRefusedWhileAProbeIsAnswered()
{
    LocalHttpServer::Limits limits;
    limits.maxConnections = 16;
    // None of the flood has been idle long enough to make room.
    limits.minIdleToEvictMs = limits.idleTimeoutMs;
    LiveServer s(limits);
    const QByteArray token = s.addAccounts(QStringLiteral("owner"), 1, 1000);
    RawClient kept(s.port, probe(token));
    ASSERT_TRUE(kept.wait());
    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < 48; ++i)
        flood.push_back(std::make_unique<RawClient>(s.port));
    // The kept connection and 15 of the flood are served; the rest hear why not.
    std::vector<int> statuses(flood.size(), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int refused = 0;
            for (std::size_t i = 0; i < flood.size(); ++i) {
                if (statuses[i] == 0)
                    if (const std::optional<Answer> answer = flood[i]->take())
                        statuses[i] = answer->status;
                refused += statuses[i] == 503;
            }
            return refused == int(flood.size()) - (limits.maxConnections - 1);
        },
        10000));
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 0), limits.maxConnections - 1);
    EXPECT_EQ(s.http.connectionCount(), 16);
    QElapsedTimer clock;
    clock.start();
    kept.socket.write(probe(token));
    const std::optional<Answer> answer = kept.wait();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_LE(clock.elapsed(), kProbeBoundMs);
    // Once the flood goes, newcomers are served again.
    flood.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.http.connectionCount() == 1; }, 10000));
    EXPECT_LE(probeMs(s.port, token), kProbeBoundMs);
}

void idleAndSlowConnectionsAreClosed()
{
    LocalHttpServer::Limits limits;
    limits.idleTimeoutMs = 200;
    limits.headTimeoutMs = 200;
    LiveServer s(limits);
    RawClient idle(s.port);
    RawClient slow(s.port, "GET /api/user HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    EXPECT_TRUE(idle.closedByServer(10000));
    EXPECT_TRUE(slow.closedByServer(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.http.connectionCount() == 0; }, 10000));
}

void pipelinedRequestsWhoseAnswersAreNotReadHoldOneAnswer()
{
    LiveServer s;
    const QByteArray token = s.addAccounts(QStringLiteral("owner"), 1, 1000);
    // A company record of 1 MB: every download of the settings answers with it.
    RawClient owner(s.port,
        request("POST", "sync/settings", R"({"company":"{\"name\":\")" + QByteArray(1024 * 1024, 'a') + R"(\"}"})",
            signedIn(token)));
    std::optional<Answer> answer = owner.wait();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);

    // 300 downloads sent back to back (some 60 KB), their answers (300 MB) left unread.
    constexpr int kRequests = 300;
    RawClient greedy(s.port);
    greedy.socket.setReadBufferSize(64 * 1024);
    const qint64 before = residentKiB();
    for (int i = 0; i < kRequests; ++i)
        greedy.socket.write("GET /api/sync/settings/get HTTP/1.1\r\nHost: 127.0.0.1\r\n" + signedIn(token) + "\r\n");
    qint64 peak = before;
    EXPECT_FALSE(QTest::qWaitFor(
        [&] {
            peak = std::max(peak, residentKiB());
            return peak - before > 96 * 1024;
        },
        3000))
        << "the server grew by " << (peak - before) / 1024 << " MB";
    // The client that reads at last gets every answer.
    greedy.socket.setReadBufferSize(0);
    int answered = 0;
    for (; answered < kRequests; ++answered) {
        answer = greedy.wait();
        if (!answer || answer->status != 200 || answer->body.size() < 1024 * 1024)
            break;
    }
    EXPECT_EQ(answered, kRequests);
}

void idleConnectionsMakeRoomForOthers()
{
    LiveServer s;
    const QByteArray token = s.addAccounts(QStringLiteral("owner"), 1, 1000);
    const LocalHttpServer::Limits limits;
    // 128 connections from one address that send nothing.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < limits.maxConnections; ++i)
        idle.push_back(std::make_unique<RawClient>(s.port));
    // The address holds its share; its newer connections took the places of its older.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.http.connectionCount() == limits.maxConnectionsPerAddress; }, 10000))
        << s.http.connectionCount() << " served";
    // Others, from that address and from another one, are answered.
    std::vector<qint64> waits;
    for (int i = 0; i < 6; ++i)
        waits.push_back(probeMs(s.port, token, i % 2 ? QStringLiteral("127.0.0.2") : QString()));
    EXPECT_LE(median(waits), kProbeBoundMs);
    EXPECT_LE(s.http.connectionCount(), limits.maxConnections);
}

void tricklingBodiesAreDroppedAndDoNotHoldTheBudget()
{
    LiveServer s;
    const QByteArray token = s.addAccounts(QStringLiteral("owner"), 1, 1000);
    // Eight 64 MB uploads that send a byte a second, from two addresses.
    std::vector<std::unique_ptr<RawClient>> trickles;
    for (int i = 0; i < 8; ++i)
        trickles.push_back(std::make_unique<RawClient>(s.port,
            "POST /api/sync/project HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
            "application/x-www-form-urlencoded\r\nContent-Length: 67108864\r\n"
                + signedIn(token) + "\r\np",
            i % 2 ? QStringLiteral("127.0.0.3") : QString()));
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        for (auto& t : trickles)
            if (t->socket.state() == QAbstractSocket::ConnectedState)
                t->socket.write("r");
    });
    drip.start(1000);
    // A sign-in is answered at once, however large the bodies being received.
    AccountClient client(s.url());
    EXPECT_TRUE(await(client.client.login(QStringLiteral("owner0@example.org"), QStringLiteral("secret1"))));
    // The trickles are dropped after the first seconds, and an upload is taken.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(
                trickles.begin(), trickles.end(), [](const auto& t) { return t->take() || t->closedByServer(0); });
        },
        20000));
    RawClient upload(s.port,
        request("POST", "sync/project", projectsForm(2000), signedIn(token), "application/x-www-form-urlencoded"));
    const std::optional<Answer> answer = upload.wait();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(storedProjects(s), 2000);
}

void aVersionThatIsNoIntegerIsRefused()
{
    LiveServer s;
    const QByteArray token = s.addAccounts(QStringLiteral("owner"), 1, 1000);
    RawClient client(s.port);
    for (const QByteArray version : {"1e300", "1.5", "-1e19", "18446744073709551615", "\"7\"", "true"}) {
        SCOPED_TRACE(version.toStdString());
        client.socket.write(request(
            "POST", "sync/project", projectsForm(2, version), signedIn(token), "application/x-www-form-urlencoded"));
        const std::optional<Answer> answer = client.wait();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400);
        EXPECT_TRUE(answer->body.contains("message"));
        EXPECT_EQ(storedProjects(s), 0);
    }
    // The largest whole numbers, and one written with a point, are versions.
    for (const QByteArray version : {"9223372036854775807", "-9223372036854775808", "3.0"}) {
        SCOPED_TRACE(version.toStdString());
        client.socket.write(request(
            "POST", "sync/project", projectsForm(1, version), signedIn(token), "application/x-www-form-urlencoded"));
        const std::optional<Answer> answer = client.wait();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
}

// The tarvik-server program, as scripts/run.sh starts it, on a data folder that
// `prepare` filled first (accounts, records).
struct ProgramServer {
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;

    explicit ProgramServer(const std::function<void(AccountStore&)>& prepare = {})
    {
        if (prepare) {
            AccountStore store(dir.filePath(QStringLiteral("server.sqlite")));
            prepare(store);
        }
        const QString urlFile = dir.filePath(QStringLiteral("url"));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(TARVIK_SERVER_PROGRAM),
            {QStringLiteral("--data"), dir.path(), QStringLiteral("--url-file"), urlFile});
        if (!process.waitForStarted(10000) || !QTest::qWaitFor([&] { return QFile::exists(urlFile); }, 10000))
            return;
        QFile file(urlFile);
        if (file.open(QIODevice::ReadOnly))
            port = quint16(QString::fromUtf8(file.readAll()).trimmed().section(QLatin1Char(':'), -1).toUInt());
    }
    ~ProgramServer()
    {
        process.terminate();
        process.waitForFinished(10000);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    qint64 residentKiB() const { return ::residentKiB(QString::number(process.processId())); }
    QString log() const
    {
        QFile file(dir.filePath(QStringLiteral("server.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// Probes one after the other on fresh connections (from 127.0.0.1), each waiting for
// its answer: how many were answered 200, and the slowest.
struct Probes {
    int sent = 0;
    int answered = 0;
    qint64 slowestMs = 0;
};

Probes probeSeveral(quint16 port, const QByteArray& token, int count, const std::function<void()>& between = {})
{
    Probes probes;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        RawClient client(port, probe(token));
        const std::optional<Answer> answer = client.wait(10000);
        ++probes.sent;
        if (answer && answer->status == 200) {
            ++probes.answered;
            probes.slowestMs = std::max(probes.slowestMs, clock.elapsed());
        }
        if (between)
            between();
    }
    return probes;
}

// Downloads whose answers are never read, on connections that read no more than a
// socket holds: the server's memory stays under one bound over all of them, others are
// answered meanwhile, and the memory comes back once they close.
void unreadAnswersOverManyConnectionsStayUnderOneBudget()
{
    QByteArray owner;
    QByteArray other;
    // A works catalogue of 120,000 records (about 10 MB as a whole set).
    ProgramServer server([&](AccountStore& store) {
        owner = addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000);
        other = addPasswordAccounts(store, QStringLiteral("other"), 1, 1000);
        addWorks(store, QStringLiteral("owner0@example.org"), 120000);
    });
    ASSERT_NE(server.port, 0);
    // A company record of 8 MB: every download of the settings answers with it.
    RawClient upload(server.port,
        request("POST", "sync/settings", R"({"company":"{\"name\":\")" + QByteArray(8 * 1024 * 1024, 'a') + R"(\"}"})",
            signedIn(owner)));
    std::optional<Answer> answer = upload.wait(30000);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    const qint64 before = server.residentKiB();

    const struct {
        const char* name;
        int connections;
        int requests;
        QByteArray call;
    } attacks[] = {
        {"8 MB downloads", 64, 3,
            "GET /api/sync/settings/get HTTP/1.1\r\nHost: 127.0.0.1\r\n" + signedIn(owner) + "\r\n"},
        {"whole-set downloads", 16, 1,
            "GET /api/sync/works/get?all=true HTTP/1.1\r\nHost: 127.0.0.1\r\n" + signedIn(owner) + "\r\n"},
    };
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.name);
        std::vector<std::unique_ptr<RawClient>> greedy;
        for (int i = 0; i < attack.connections; ++i) {
            greedy.push_back(std::make_unique<RawClient>(server.port));
            greedy.back()->socket.setReadBufferSize(64 * 1024);
            for (int r = 0; r < attack.requests; ++r)
                greedy.back()->socket.write(attack.call);
        }
        qint64 peak = before;
        const auto sample = [&] { peak = std::max(peak, server.residentKiB()); };
        // Others are answered while the server answers the first downloads and holds
        // what it may of the rest.
        Probes probes = probeSeveral(server.port, other, 5, sample);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                sample();
                return std::count_if(greedy.begin(), greedy.end(), [](const auto& g) {
                    return g->socket.bytesAvailable() > 0;
                }) >= 4;
            },
            30000));
        const Probes later = probeSeveral(server.port, other, 5, sample);
        probes.sent += later.sent;
        probes.answered += later.answered;
        probes.slowestMs = std::max(probes.slowestMs, later.slowestMs);
        EXPECT_EQ(probes.answered, probes.sent);
        greedy.clear();
        qint64 after = 0;
        const bool given = QTest::qWaitFor([&] { return (after = server.residentKiB()) - before < 32 * 1024; }, 15000);
        std::printf("[ memory   ] %s: %d connections x %d, server %lld MB before, peak %lld MB, %lld MB after "
                    "closing; probes %d/%d, slowest %lld ms\n",
            attack.name, attack.connections, attack.requests, static_cast<long long>(before / 1024),
            static_cast<long long>(peak / 1024), static_cast<long long>(after / 1024), probes.answered, probes.sent,
            static_cast<long long>(probes.slowestMs));
        // Under the address sanitizer the server's memory is the sanitizer's (its shadow,
        // and freed memory held back to catch late uses): the bounds are the allocator's.
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(peak - before, 256 * 1024) << "the server grew by " << (peak - before) / 1024 << " MB";
        EXPECT_TRUE(given) << "the server kept " << (after - before) / 1024 << " MB after the connections closed";
#else
        (void)given;
#endif
    }
}

// Connections that are never idle, each with a request head on its way, from two
// addresses of the loopback range: a newcomer still gets in.
void busyHeadsDoNotHoldEverySlot()
{
    QByteArray token;
    ProgramServer server(
        [&](AccountStore& store) { token = addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000); });
    ASSERT_NE(server.port, 0);
    const LocalHttpServer::Limits limits;
    // Each connection has a request answered, then keeps the next one's head on its way.
    std::vector<std::unique_ptr<RawClient>> busy;
    for (int i = 0; i < limits.maxConnections; ++i)
        busy.push_back(std::make_unique<RawClient>(server.port, "GET /api/user HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
            i % 2 ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.3")));
    std::vector<bool> answered(busy.size(), false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (std::size_t i = 0; i < busy.size(); ++i)
                if (!answered[i] && busy[i]->take()) {
                    answered[i] = true;
                    busy[i]->socket.write("GET /api/user HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: a");
                }
            return std::all_of(answered.begin(), answered.end(), [](bool a) { return a; });
        },
        20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(busy.begin(), busy.end(), [](const auto& b) { return b->socket.bytesToWrite() == 0; });
        },
        10000));
    // Each head grows by a byte between probes, well inside the head time-out.
    QElapsedTimer sinceDrip;
    sinceDrip.start();
    const auto drip = [&] {
        if (sinceDrip.elapsed() < 500)
            return;
        sinceDrip.restart();
        for (auto& b : busy)
            if (b->socket.state() == QAbstractSocket::ConnectedState)
                b->socket.write("a");
    };
    const Probes probes = probeSeveral(server.port, token, 20, drip);
    std::printf("[ probes   ] under %d busy heads: %d/%d answered, slowest %lld ms\n", limits.maxConnections,
        probes.answered, probes.sent, static_cast<long long>(probes.slowestMs));
    EXPECT_EQ(probes.answered, probes.sent);
}

QByteArray largeUploadHead(qint64 length, const QByteArray& headers = {})
{
    return "POST /api/sync/project HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: "
        + QByteArray::number(length) + "\r\n" + headers + "\r\n";
}

// Large bodies kept at pace: an anonymous one is refused by its head, and a signed-in
// account that holds the large-body budget gives room to another account's upload.
void pacedLargeBodiesLeaveRoomForEachAccount()
{
    QByteArray owner;
    QByteArray pacer;
    ProgramServer server([&](AccountStore& store) {
        owner = addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000);
        pacer = addPasswordAccounts(store, QStringLiteral("pacer"), 1, 1000);
    });
    ASSERT_NE(server.port, 0);
    constexpr qint64 kBody = 60LL * 1024 * 1024;
    const QByteArray upload = request("POST", "sync/project", projectsForm(2000),
        signedIn(owner, QStringLiteral("desk")), "application/x-www-form-urlencoded");
    ASSERT_GT(upload.size(), 64 * 1024);
    for (const bool anonymous : {true, false}) {
        SCOPED_TRACE(anonymous ? "anonymous" : "signed in");
        std::vector<std::unique_ptr<RawClient>> paced;
        for (int i = 0; i < 4; ++i)
            paced.push_back(std::make_unique<RawClient>(server.port,
                largeUploadHead(kBody, anonymous ? QByteArray() : signedIn(pacer))
                    + "projects=" + QByteArray(12 * 1024, 'a'),
                i % 2 ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.3")));
        // The anonymous bodies hear at once that they need an account.
        if (anonymous)
            for (auto& p : paced) {
                const std::optional<Answer> refused = p->wait();
                ASSERT_TRUE(refused);
                EXPECT_EQ(refused->status, 401);
            }
        else
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return std::all_of(
                        paced.begin(), paced.end(), [](const auto& p) { return p->socket.bytesToWrite() == 0; });
                },
                10000));
        if (!anonymous) {
            // A fifth at once is one too many for the account.
            RawClient fifth(server.port, largeUploadHead(kBody, signedIn(pacer)));
            const std::optional<Answer> refused = fifth.wait();
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->status, 503);
        }
        RawClient mine(server.port, upload);
        const std::optional<Answer> answer = mine.wait(30000);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        const Probes probes = probeSeveral(server.port, owner, 10);
        std::printf("[ probes   ] under 4 paced %s bodies: upload %d, probes %d/%d answered, slowest %lld ms\n",
            anonymous ? "anonymous" : "signed-in", answer->status, probes.answered, probes.sent,
            static_cast<long long>(probes.slowestMs));
        EXPECT_EQ(probes.answered, probes.sent);
        if (!anonymous) {
            // The pacer's newest body made the room; the others go on.
            const int refused = int(std::count_if(paced.begin(), paced.end(), [](const auto& p) {
                const std::optional<Answer> a = p->take();
                return a && a->status == 503;
            }));
            EXPECT_EQ(refused, 1);
        }
    }
}

// A client guessing at other logins makes the loopback address wait; the owner's
// device that signed in before still signs in and recovers its password, and
// codes asked for made-up logins spend no quota of a real one.
void guessesAtOtherLoginsLockNoOwnerOut()
{
    ProgramServer server([&](AccountStore& store) { addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000); });
    ASSERT_NE(server.port, 0);
    const QString ownerLogin = QStringLiteral("owner0@example.org");
    AccountClient device(server.url());
    ASSERT_TRUE(await(device.client.login(ownerLogin, QStringLiteral("secret1"))));
    // The device keeps its cookie as a secret, and the server's log never shows it.
    EXPECT_EQ(device.credentials.entries().size(), 1);
    const QString cookie = device.credentials.entries().value(device.credentials.entries().keys().value(0));
    EXPECT_EQ(cookie.size(), 64);
    EXPECT_FALSE(!cookie.isEmpty() && server.log().contains(cookie));

    // 48 guesses at made-up logins, 12 at a time, from two addresses.
    constexpr int kBatch = 12;
    const int guesses = 4 * kBatch;
    int refused = 0;
    for (int round = 0; round * kBatch < guesses; ++round) {
        std::vector<std::unique_ptr<RawClient>> batch;
        for (int i = 0; i < kBatch; ++i)
            batch.push_back(std::make_unique<RawClient>(server.port,
                request("POST", "login",
                    loginBody(QStringLiteral("guess%1@example.org").arg(round * kBatch + i), QStringLiteral("x"))),
                i % 2 ? QStringLiteral("127.0.0.2") : QString()));
        for (auto& b : batch) {
            const std::optional<Answer> answer = b->wait(30000);
            ASSERT_TRUE(answer);
            refused += answer->status == 429;
        }
    }
    EXPECT_GT(refused, 0) << "the address waits";
    // A new device of the owner waits with the address; the device that signed in before does not.
    AccountClient newDevice(server.url());
    EXPECT_THROW(await(newDevice.client.login(ownerLogin, QStringLiteral("secret1"))), ClientError);
    int signedInAgain = 0;
    for (int i = 0; i < 5; ++i) {
        try {
            signedInAgain += await(device.client.login(ownerLogin, QStringLiteral("secret1"))).has_value();
        } catch (const ClientError&) {
        }
    }
    std::printf("[ lockout  ] after %d guesses (%d refused): the owner's device signed in %d/5, a new device refused\n",
        guesses, refused, signedInAgain);
    EXPECT_EQ(signedInAgain, 5);
    EXPECT_EQ(device.credentials.entries().value(device.credentials.entries().keys().value(0)), cookie);
    // Its own failures still make it wait, as any client at the login.
    int checked = 0;
    for (int i = 0; i < AttemptLimits::kSignInByLogin.freeFailures + 3; ++i) {
        try {
            checked += !await(device.client.login(ownerLogin, QStringLiteral("wrong")));
        } catch (const ClientError&) {
        }
    }
    EXPECT_EQ(checked, AttemptLimits::kSignInByLogin.freeFailures + 1);

    // Codes asked for 20 made-up logins leave a real login's recovery alone.
    RawClient asker(server.port);
    for (int i = 0; i < AttemptLimits::kCodesByAddress.count + 1; ++i) {
        asker.socket.write(
            request("POST", "recovery/code", QStringLiteral(R"({"username":"nobody%1@example.org"})").arg(i).toUtf8()));
        const std::optional<Answer> answer = asker.wait();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, i < AttemptLimits::kCodesByAddress.count ? 404 : 429) << i;
    }
    EXPECT_EQ(await(newDevice.client.getCode(ownerLogin)), QVariant(true));
    const QRegularExpression line(QStringLiteral("Password recovery code for owner0@example.org: (\\d{6})"));
    QRegularExpressionMatch match;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (match = line.match(server.log())).hasMatch(); }, 10000));
    EXPECT_EQ(await(device.client.recoverPassword(ownerLogin, QStringLiteral("secret2"), match.captured(1))),
        QVariant(QStringLiteral("success")));
    std::printf("[ lockout  ] after %d code requests for made-up logins the owner recovered the password\n",
        AttemptLimits::kCodesByAddress.count + 1);
    EXPECT_TRUE(await(device.client.login(ownerLogin, QStringLiteral("secret2"))));
}
} // namespace

TEST(ServerAttackTest, EachAttackIsBoundedAndEveryoneElseIsServed)
{
    const struct {
        const char* name;
        void (*run)();
    } attacks[] = {
        {"login guessing", &loginGuessingStopsAtTheLimitAndASuccessResetsIt},
        {"recovery-code guessing", &recoveryCodeGuessingStopsAtTheLimit},
        {"64 parallel logins", &aProbeIsAnsweredUnder64ParallelLogins},
        {"20,000-record upload", [] { aProbeIsAnsweredDuringAMergeUpload(0); }},
        {"merge upload into a million records", [] { aProbeIsAnsweredDuringAMergeUpload(1000000); }},
        {"replacing upload over a million records", &aProbeIsAnsweredDuringAReplacingUploadIntoALargeAccount},
        {"whole-set download of a million records", &aProbeIsAnsweredDuringAWholeSetDownloadOfALargeAccount},
        {"1 GB declared body", &aGigabyteBodyIsRefusedByItsDeclaredLength},
        {"head over the cap", &aHeadOverTheCapIsRefused},
        {"connections over the cap", &connectionsOverTheCapAreRefusedWhileAProbeIsAnswered},
        {"idle and slow connections", &idleAndSlowConnectionsAreClosed},
        {"version that is no integer", &aVersionThatIsNoIntegerIsRefused},
        {"guessing after own sign-ins and from other loopback addresses",
            &guessingIsCountedAcrossOwnSignInsAndTheLoopbackRange},
        {"pipelining without reading", &pipelinedRequestsWhoseAnswersAreNotReadHoldOneAnswer},
        {"128 idle connections from one address", &idleConnectionsMakeRoomForOthers},
        {"trickling bodies", &tricklingBodiesAreDroppedAndDoNotHoldTheBudget},
        {"unread answers over many connections", &unreadAnswersOverManyConnectionsStayUnderOneBudget},
        {"128 busy heads from two addresses", &busyHeadsDoNotHoldEverySlot},
        {"paced large bodies", &pacedLargeBodiesLeaveRoomForEachAccount},
        {"guesses at other logins", &guessesAtOtherLoginsLockNoOwnerOut},
    };
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.name);
        QElapsedTimer clock;
        clock.start();
        attack.run();
        std::printf("[ attack   ] %s: %lld ms\n", attack.name, static_cast<long long>(clock.elapsed()));
    }
}

// Devices that sync once and never again, and registrations never confirmed, leave
// the server's file bounded.
TEST(ServerAttackTest, PhantomDevicesAndUnconfirmedRegistrationsAreDropped)
{
    LiveServer s;
    const QByteArray token = s.addAccounts(QStringLiteral("owner"), 1, 1000);
    RawClient client(s.port);
    const auto call = [&](const QByteArray& bytes) {
        client.socket.write(bytes);
        const std::optional<Answer> answer = client.wait();
        return answer ? answer->status : 0;
    };
    // 40 devices that each download once: the account keeps the most recent ones.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(
            call(request("GET", "sync/projects/get", {}, signedIn(token, QStringLiteral("phantom-%1").arg(i)))), 200);
    EXPECT_EQ(rowsOf(s, "sync_devices"), SyncStore::kMaxDevices);
    // Each keeps its places, and only those.
    EXPECT_EQ(rowsOf(s, "sync_cursors"), SyncStore::kMaxDevices);
    EXPECT_EQ(rowsOf(s, "sync_delete_cursors"), SyncStore::kMaxDevices);
    // A delete is kept once, however many devices are to read it.
    const auto uploadAndDelete = [&](const QString& device) {
        ASSERT_EQ(call(request("POST", "sync/project", projectsForm(1), signedIn(token, device),
                      "application/x-www-form-urlencoded")),
            200);
        ASSERT_EQ(call(request("DELETE", "sync/project/p-0", {}, signedIn(token, device))), 200);
    };
    uploadAndDelete(QStringLiteral("desk"));
    EXPECT_EQ(rowsOf(s, "sync_deletes"), 1);
    // Once they have been away long enough, the next device new to the account makes
    // them go with their places: back again, they download everything as a new device
    // does, deletes included, which stay while their records stay deleted.
    s.nowMs += SyncStore::kForgetDeviceAfterMs + 1;
    uploadAndDelete(QStringLiteral("laptop"));
    EXPECT_EQ(rowsOf(s, "sync_devices"), 1);
    EXPECT_EQ(rowsOf(s, "sync_cursors"), 0);
    EXPECT_EQ(rowsOf(s, "sync_delete_cursors"), 0);
    // p-0 written again took its first delete back; its second stands.
    EXPECT_EQ(rowsOf(s, "sync_deletes"), 1);

    // Registrations whose code expired go when the next one comes.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(call(request("POST", "register",
                      QStringLiteral(R"({"phone":"new%1@example.org","name":"Иван","password":"secret1",)"
                                     R"("password_confirmation":"secret1","agree":true})")
                          .arg(i)
                          .toUtf8())),
            200);
    EXPECT_EQ(rowsOf(s, "registrations"), 3);
    s.nowMs += 24 * 60 * 60 * 1000;
    ASSERT_EQ(
        call(request("POST", "register",
            R"({"phone":"late@example.org","name":"Иван","password":"secret1","password_confirmation":"secret1","agree":true})")),
        200);
    EXPECT_EQ(rowsOf(s, "registrations"), 1);
}

// Places that may not be taken, large bodies at different paces, and clients of one
// account whose answers are left unread: each against the tarvik-server program.
namespace {
constexpr qint64 kMiB = 1024 * 1024;

QString otherLoopback(int i)
{
    return i % 2 ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.3");
}

// The server program with `count` accounts named "<prefix><i>-", each one's token.
struct ManyAccounts {
    std::vector<QByteArray> tokens;
    ProgramServer server;

    ManyAccounts(const QString& prefix, int count, const std::function<void(AccountStore&)>& prepare = {})
        : server([&](AccountStore& store) {
            for (int i = 0; i < count; ++i)
                tokens.push_back(addPasswordAccounts(store, QStringLiteral("%1%2-").arg(prefix).arg(i), 1, 1000));
            if (prepare)
                prepare(store);
        })
    {
    }
};

// 32 accounts keep 4 bodies each on their way at a pace the server takes (20 KB/s):
// they hold no more places than leave a newcomer one to take.
void signedInPacedBodiesLeaveAPlaceForEveryNewcomer()
{
    ManyAccounts accounts(QStringLiteral("pacer"), 33);
    ASSERT_NE(accounts.server.port, 0);
    const QByteArray owner = accounts.tokens.back();
    PacedBodies bodies(accounts.server.port, 20 * 1024, false);
    for (int i = 0; i < 128; ++i)
        bodies.add(largeUploadHead(qint64(1.8 * 1000 * 1000), signedIn(accounts.tokens[i / 4])),
            qint64(1.8 * 1000 * 1000), otherLoopback(i));
    // Each has come for a while, its head read long before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bodies.underWay() && bodies.leastSent() >= 40 * 1024; }, 20000));
    const Probes probes = probeSeveral(accounts.server.port, owner, 20);
    std::printf("[ places   ] under 128 signed-in paced bodies (%d refused): probes %d/%d answered, "
                "slowest %lld ms\n",
        bodies.refused, probes.answered, probes.sent, static_cast<long long>(probes.slowestMs));
    EXPECT_EQ(probes.answered, probes.sent);
}

// Accounts each holding a little less than the victim's upload, in slow bodies, fill
// the room of large bodies: the upload takes the room of the slowest.
void anUploadTakesTheRoomOfSlowBodies()
{
    ManyAccounts accounts(QStringLiteral("holder"), 14);
    ASSERT_NE(accounts.server.port, 0);
    const QByteArray victim = accounts.tokens.back();
    // 52 bodies of 4.6 MB: 18.4 MB an account, near all the room there is.
    constexpr qint64 kHeld = 4600 * 1000;
    PacedBodies bodies(accounts.server.port, 20 * 1024);
    for (int i = 0; i < 52; ++i)
        bodies.add(largeUploadHead(kHeld, signedIn(accounts.tokens[i / 4])), kHeld, otherLoopback(i));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bodies.underWay(); }, 10000));
    const QByteArray form = projectsForm(82000);
    ASSERT_GT(form.size(), 4 * kHeld);
    RawClient upload(accounts.server.port,
        request("POST", "sync/project", form, signedIn(victim, QStringLiteral("desk")),
            "application/x-www-form-urlencoded"));
    const std::optional<Answer> answer = upload.wait(60000);
    ASSERT_TRUE(answer);
    std::printf(
        "[ bodies   ] a %.1f MB upload among 13 accounts x 4 slow bodies of 4.6 MB: %d (%d slow ones refused)\n",
        double(form.size()) / 1e6, answer->status, bodies.refused);
    EXPECT_EQ(answer->status, 200);
    EXPECT_GE(bodies.refused, 1);
}

// An upload received at a good pace is not pushed out by newcomers of other accounts
// that fill the room behind it and then come slower.
void anUploadAtPaceOutlastsSlowerNewcomers()
{
    ManyAccounts accounts(QStringLiteral("rival"), 11);
    ASSERT_NE(accounts.server.port, 0);
    const QByteArray form = projectsForm(189000);
    ASSERT_GT(form.size(), 41 * kMiB);
    PacedBody upload(accounts.server.port,
        largeUploadHead(form.size(), signedIn(accounts.tokens.back(), QStringLiteral("desk"))), form.size(), 8 * 1e6,
        QString(), form);
    QTimer pace;
    pace.callOnTimeout([&] { upload.step(); });
    pace.start(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return upload.sent >= 9 * 1000 * 1000 || upload.status; }, 30000));
    // Five accounts fill the rest of the room, each holding a little less than the
    // upload; then five more come, each with room to make.
    PacedBodies rivals(accounts.server.port, 20 * 1024, false);
    for (int i = 0; i < 5; ++i)
        rivals.add(
            largeUploadHead(qint64(39.5 * kMiB), signedIn(accounts.tokens[i])), qint64(39.5 * kMiB), otherLoopback(i));
    for (int i = 5; i < 10; ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return rivals.underWay(); }, 10000));
        rivals.add(largeUploadHead(40 * kMiB, signedIn(accounts.tokens[i])), 40 * kMiB, otherLoopback(i));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return upload.status.has_value(); }, 60000));
    std::printf("[ bodies   ] a %.1f MB upload at 8 MB/s with 10 slower rivals from 9 MB on: %d (%d rivals refused)\n",
        double(form.size()) / 1e6, *upload.status, rivals.refused);
    EXPECT_EQ(*upload.status, 200);
    EXPECT_EQ(upload.sent, form.size());
}

// One device of an account asks downloads on many connections and reads none of
// them; the account's other device is answered meanwhile. A device that names itself
// waits with the rest once past its budget; one that names a device of its own on each
// connection passes the server's budget, until the unread ones give way.
void unreadAnswersHoldTheirClient(bool named)
{
    QByteArray token;
    ProgramServer server(
        [&](AccountStore& store) { token = addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000); });
    ASSERT_NE(server.port, 0);
    RawClient company(server.port,
        request("POST", "sync/settings", R"({"company":"{\"name\":\")" + QByteArray(8 * kMiB, 'a') + R"(\"}"})",
            signedIn(token, QStringLiteral("desk"))));
    std::optional<Answer> answer = company.wait(30000);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    // Connections each asking a download of 8 MB: more than a device's budget, and (of
    // 64, past what the system buffers for each) than the server's.
    std::vector<std::unique_ptr<RawClient>> hoarders;
    for (int i = 0; i < (named ? 32 : 64); ++i) {
        hoarders.push_back(std::make_unique<RawClient>(server.port, QByteArray(), otherLoopback(i)));
        hoarders.back()->socket.setReadBufferSize(64 * 1024);
        hoarders.back()->socket.write("GET /api/sync/settings/get HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            + signedIn(token, named ? QStringLiteral("attacker") : QStringLiteral("attacker%1").arg(i)) + "\r\n");
    }
    // They hold what the budget allows and wait with the rest.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::count_if(hoarders.begin(), hoarders.end(), [](const auto& h) {
                return h->socket.bytesAvailable() > 0;
            }) >= (named ? 8 : 20);
        },
        30000));
    std::vector<qint64> waits;
    int answered = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        RawClient other(server.port,
            "GET /api/sync/projects/get HTTP/1.1\r\nHost: 127.0.0.1\r\n" + signedIn(token, QStringLiteral("desk"))
                + "\r\n");
        const std::optional<Answer> page = other.wait(10000);
        answered += page && page->status == 200;
        waits.push_back(clock.elapsed());
    }
    std::printf(
        "[ clients  ] the other device behind one %s device's unread downloads: %d/5 answered, median %lld ms\n",
        named ? "named" : "many-named", answered, static_cast<long long>(median(waits)));
    EXPECT_EQ(answered, 5);
    EXPECT_LE(median(waits), 1000);
    // Read at last, every download comes (but those that gave way).
    if (!named)
        return;
    int downloads = 0;
    for (auto& h : hoarders) {
        h->socket.setReadBufferSize(0);
        const std::optional<Answer> download = h->wait(30000);
        downloads += download && download->status == 200 && download->body.size() > 8 * kMiB;
    }
    EXPECT_EQ(downloads, int(hoarders.size()));
}

// One device asks 16 whole sets at once and reads them; the account's other device is
// answered before the device's queue is done.
void anotherDeviceIsNotQueuedBehindOneDevicesDownloads()
{
    QByteArray token;
    ProgramServer server([&](AccountStore& store) {
        token = addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000);
        addWorks(store, QStringLiteral("owner0@example.org"), 60000);
    });
    ASSERT_NE(server.port, 0);
    std::vector<std::unique_ptr<RawClient>> sets;
    for (int i = 0; i < 16; ++i)
        sets.push_back(std::make_unique<RawClient>(server.port,
            "GET /api/sync/works/get?all=true HTTP/1.1\r\nHost: 127.0.0.1\r\n" + signedIn(token) + "\r\n"));
    // Every request of the queue has come before the other device asks.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(sets.begin(), sets.end(), [](const auto& s) { return s->socket.bytesToWrite() == 0; });
        },
        10000));
    std::vector<std::optional<Answer>> answers(sets.size());
    const auto done = [&] {
        for (std::size_t i = 0; i < sets.size(); ++i)
            if (!answers[i])
                answers[i] = sets[i]->take();
        return int(std::count_if(answers.begin(), answers.end(), [](const auto& a) { return a.has_value(); }));
    };
    RawClient other(server.port,
        "GET /api/user HTTP/1.1\r\nHost: 127.0.0.1\r\n" + signedIn(token, QStringLiteral("desk")) + "\r\n");
    std::optional<Answer> page;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            done();
            return (page = other.take()).has_value();
        },
        60000));
    const int before = done();
    std::printf("[ clients  ] the other device answered after %d of one device's 16 whole sets\n", before);
    EXPECT_EQ(page->status, 200);
    EXPECT_LE(before, 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done() == 16; }, 120000));
}
} // namespace

TEST(ServerAttackTest, PlacesKeptAndAnswersHeldStayWithTheirClients)
{
    // A body keeps its place by the pace at which the server reads it: under the address
    // sanitizer the server reads a victim's upload slower than that pace, so the rows
    // that time an upload would judge the sanitizer's speed, not the rule.
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kServerReadsAtPace = false;
#else
    constexpr bool kServerReadsAtPace = true;
#endif
    const struct {
        const char* name;
        void (*run)();
        bool timesAnUpload;
    } attacks[] = {
        {"128 signed-in paced bodies", &signedInPacedBodiesLeaveAPlaceForEveryNewcomer, false},
        {"accounts holding a little less than an upload", &anUploadTakesTheRoomOfSlowBodies, true},
        {"slower rivals of an upload at pace", &anUploadAtPaceOutlastsSlowerNewcomers, true},
        {"one named device's unread downloads", [] { unreadAnswersHoldTheirClient(true); }, false},
        {"one device's unread downloads under many names", [] { unreadAnswersHoldTheirClient(false); }, false},
        {"one device's queue of whole sets", &anotherDeviceIsNotQueuedBehindOneDevicesDownloads, false},
    };
    for (const auto& attack : attacks) {
        if (attack.timesAnUpload && !kServerReadsAtPace)
            continue;
        SCOPED_TRACE(attack.name);
        QElapsedTimer clock;
        clock.start();
        attack.run();
        std::printf("[ attack   ] %s: %lld ms\n", attack.name, static_cast<long long>(clock.elapsed()));
    }
}

// ---- Deletes and large records at scale -----------------------------------------

namespace {

constexpr int kScaleDeletes = 100000;

// The answer's notices ("deletes") by uuid, and its "total".
struct NoticePage {
    int status = 0;
    QStringList deleted;
    QStringList records;
    qint64 total = -1;
    qint64 bytes = 0;
    QByteArray pageId;
};

NoticePage noticePageOf(const std::optional<Answer>& answer)
{
    NoticePage page;
    if (!answer)
        return page;
    page.status = answer->status;
    page.bytes = answer->body.size();
    for (const QByteArray& line : answer->head.split('\n'))
        if (line.toLower().startsWith("x-sync-page:"))
            page.pageId = line.mid(12).trimmed();
    const auto body = nlohmann::json::parse(answer->body.toStdString(), nullptr, false);
    if (!body.is_object())
        return page;
    for (const auto& notice : body.value("deletes", nlohmann::json::array()))
        page.deleted << QString::fromStdString(notice.value("uuid", std::string()));
    for (const auto& record : body.value("projects", nlohmann::json::array()))
        page.records << QString::fromStdString(record.value("uuid", std::string()));
    page.total = body.value("total", qint64(-1));
    return page;
}

QByteArray projectsPageRequest(const QByteArray& token, const QString& device, const QByteArray& acknowledged)
{
    return "GET /api/sync/projects/get HTTP/1.1\r\nHost: 127.0.0.1\r\n" + signedIn(token, device)
        + "x-Sync-Ack: " + acknowledged + "\r\n\r\n";
}

// A request on a fresh connection with blocking waits, for a thread of its own: the
// answer (none in 30 s) and how long it took.
std::pair<std::optional<Answer>, qint64> askOnce(quint16 port, const QByteArray& bytes)
{
    QElapsedTimer clock;
    clock.start();
    RawClient client(port, bytes);
    std::optional<Answer> answer;
    while (!(answer = client.take()) && client.socket.waitForReadyRead(30000)) { }
    return {answer, clock.elapsed()};
}

// `count` devices new to the account each ask their first page of projects, one
// after the other on a thread of its own, while probes of another client are
// answered one after the other here: each device's wait, and the probes'.
struct FirstPages {
    std::vector<qint64> waits;
    std::vector<NoticePage> pages;
    Probes probes;
};

FirstPages firstPagesOfNewDevices(quint16 port, const QByteArray& owner, const QByteArray& other, int count)
{
    FirstPages result;
    std::atomic<bool> done {false};
    std::thread devices([&] {
        for (int i = 0; i < count; ++i) {
            const auto [answer, ms]
                = askOnce(port, projectsPageRequest(owner, QStringLiteral("new-device-%1").arg(i), "none"));
            result.waits.push_back(answer ? ms : -1);
            result.pages.push_back(noticePageOf(answer));
        }
        done = true;
    });
    while (!done) {
        const Probes one = probeSeveral(port, other, 1);
        result.probes.sent += one.sent;
        result.probes.answered += one.answered;
        result.probes.slowestMs = std::max(result.probes.slowestMs, one.slowestMs);
    }
    devices.join();
    return result;
}

// 100,000 projects written by one device and deleted by it, as its DELETEs leave
// them (one transaction: the program opens the file afterwards).
void deleteManyProjects(AccountStore& store, const QString& device)
{
    const qint64 user = store.connection()
                            .query(QStringLiteral("SELECT id FROM users ORDER BY id LIMIT 1"))
                            .front()
                            .value(QStringLiteral("id"))
                            .toLongLong();
    store.transaction([&] {
        SyncStore sync(store.connection());
        const SyncStore::Notice notice = *SyncStore::noticeOf(QStringLiteral("projects"));
        for (int i = 0; i < kScaleDeletes; ++i) {
            const QString uuid = QStringLiteral("gone-%1").arg(i);
            sync.overwrite(user, QStringLiteral("projects"),
                {uuid, 1, QStringLiteral(R"({"uuid":"%1","version":1})").arg(uuid).toUtf8()}, device);
            sync.remove(user, QStringLiteral("projects"), uuid, notice, device);
        }
    });
}

// Under 100,000 deletes of the account, every device new to it is answered as soon
// as under none (its first page bounded in notices and bytes), and other clients
// meanwhile; a device walking its pages is told each delete once.
void newDevicesUnderAHundredThousandDeletes()
{
    std::vector<qint64> noneWaits;
    {
        QByteArray owner;
        QByteArray other;
        ProgramServer empty([&](AccountStore& store) {
            owner = addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000);
            other = addPasswordAccounts(store, QStringLiteral("other"), 1, 1000);
        });
        ASSERT_NE(empty.port, 0);
        noneWaits = firstPagesOfNewDevices(empty.port, owner, other, 20).waits;
    }
    QByteArray owner;
    QByteArray other;
    ProgramServer server([&](AccountStore& store) {
        owner = addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000);
        other = addPasswordAccounts(store, QStringLiteral("other"), 1, 1000);
        deleteManyProjects(store, QStringLiteral("desk"));
    });
    ASSERT_NE(server.port, 0);
    const FirstPages under = firstPagesOfNewDevices(server.port, owner, other, 20);
    ASSERT_EQ(under.pages.size(), 20u);
    for (const NoticePage& page : under.pages) {
        EXPECT_EQ(page.status, 200);
        EXPECT_EQ(page.deleted.size(), SyncStore::kNoticesPerPage);
        EXPECT_LE(page.bytes, SyncStore::kNoticePageBytes + 1024);
        EXPECT_GT(page.total, 0);
    }
    std::printf("[ deletes  ] 20 new devices' first pages: under no delete median %lld ms; under %d deletes %lld B, "
                "median %lld ms, slowest %lld ms; probes %d/%d, slowest %lld ms\n",
        static_cast<long long>(median(noneWaits)), kScaleDeletes, static_cast<long long>(under.pages.front().bytes),
        static_cast<long long>(median(under.waits)),
        static_cast<long long>(*std::max_element(under.waits.begin(), under.waits.end())), under.probes.answered,
        under.probes.sent, static_cast<long long>(under.probes.slowestMs));
    EXPECT_EQ(std::count(under.waits.begin(), under.waits.end(), -1), 0);
    EXPECT_LE(median(under.waits), kProbeBoundMs);
    EXPECT_EQ(under.probes.answered, under.probes.sent);
    EXPECT_LE(under.probes.slowestMs, 4 * kProbeBoundMs);

    // One device walks every page: each delete once, then nothing.
    QSet<QString> told;
    int repeated = 0;
    QByteArray acknowledged = "none";
    RawClient walker(server.port);
    for (int page = 0; page < kScaleDeletes / SyncStore::kNoticesPerPage + 2; ++page) {
        walker.socket.write(projectsPageRequest(owner, QStringLiteral("walker"), acknowledged));
        const NoticePage next = noticePageOf(walker.wait(30000));
        ASSERT_EQ(next.status, 200);
        for (const QString& uuid : next.deleted) {
            if (told.contains(uuid))
                ++repeated;
            told.insert(uuid);
        }
        acknowledged = next.pageId;
        if (next.deleted.isEmpty())
            break;
    }
    EXPECT_EQ(told.size(), kScaleDeletes);
    EXPECT_EQ(repeated, 0);
    // The device that deleted them is told of none.
    RawClient desk(server.port, projectsPageRequest(owner, QStringLiteral("desk"), "none"));
    const NoticePage own = noticePageOf(desk.wait(30000));
    EXPECT_EQ(own.status, 200);
    EXPECT_TRUE(own.deleted.isEmpty());
    EXPECT_EQ(own.total, 0);
}

// Records written again after their delete: no device is told to delete them, not
// one that had read them before the delete, nor a device new to the account; each
// downloads them as they are now.
void aRecordWrittenAgainIsNotAnnouncedAsDeleted()
{
    QByteArray owner;
    ProgramServer server(
        [&](AccountStore& store) { owner = addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000); });
    ASSERT_NE(server.port, 0);
    constexpr int kRecords = 300;
    RawClient client(server.port);
    const auto call = [&](const QByteArray& bytes) {
        client.socket.write(bytes);
        return noticePageOf(client.wait(30000));
    };
    const auto walk = [&](const QString& device) {
        NoticePage all;
        QByteArray acknowledged = "none";
        for (int page = 0; page < 100; ++page) {
            const NoticePage next = call(projectsPageRequest(owner, device, acknowledged));
            EXPECT_EQ(next.status, 200);
            all.deleted << next.deleted;
            all.records << next.records;
            acknowledged = next.pageId;
            if (next.deleted.isEmpty() && next.records.isEmpty())
                break;
        }
        return all;
    };
    const QByteArray form = "application/x-www-form-urlencoded";
    ASSERT_EQ(
        call(request("POST", "sync/project", projectsForm(kRecords), signedIn(owner, QStringLiteral("desk")), form))
            .status,
        200);
    EXPECT_EQ(walk(QStringLiteral("reader")).records.size(), kRecords);
    for (int i = 0; i < kRecords; ++i)
        ASSERT_EQ(call(request("DELETE", "sync/project/p-" + QByteArray::number(i), {},
                           signedIn(owner, QStringLiteral("desk"))))
                      .status,
            200);
    ASSERT_EQ(call(request("POST", "sync/project", projectsForm(kRecords, "2"), signedIn(owner, QStringLiteral("desk")),
                       form))
                  .status,
        200);
    for (const QString& device : {QStringLiteral("reader"), QStringLiteral("newcomer")}) {
        SCOPED_TRACE(device.toStdString());
        const NoticePage seen = walk(device);
        EXPECT_TRUE(seen.deleted.isEmpty()) << seen.deleted.size() << " deletes of records that exist";
        EXPECT_EQ(seen.records.size(), kRecords);
    }
}

// A company record of 8 MB in 400,000 small values: its downloads are answered
// without holding other clients.
void aLargeCompanyRecordHoldsNoOtherClient()
{
    QByteArray owner;
    QByteArray other;
    ProgramServer server([&](AccountStore& store) {
        owner = addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000);
        other = addPasswordAccounts(store, QStringLiteral("other"), 1, 1000);
    });
    ASSERT_NE(server.port, 0);
    QByteArray values = "[";
    for (int i = 0; i < 400000; ++i)
        values += QByteArray(i > 0 ? ",\"v" : "\"v") + QByteArray::number(i).rightJustified(16, '0') + '"';
    values += ']';
    const QByteArray company = R"({"title":"Ремонт","values":)" + values + '}';
    nlohmann::json body = nlohmann::json::object();
    body["company"] = company.toStdString();
    RawClient upload(
        server.port, request("POST", "sync/settings", QByteArray::fromStdString(body.dump()), signedIn(owner)));
    const std::optional<Answer> stored = upload.wait(60000);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->status, 200) << stored->body.toStdString();

    std::atomic<bool> done {false};
    std::vector<qint64> waits;
    qint64 answerBytes = 0;
    std::thread downloads([&] {
        for (int i = 0; i < 10; ++i) {
            const auto [answer, ms] = askOnce(
                server.port, "GET /api/sync/settings/get HTTP/1.1\r\nHost: 127.0.0.1\r\n" + signedIn(owner) + "\r\n");
            waits.push_back(answer && answer->status == 200 ? ms : -1);
            if (answer)
                answerBytes = answer->body.size();
        }
        done = true;
    });
    Probes probes;
    while (!done) {
        const Probes one = probeSeveral(server.port, other, 1);
        probes.sent += one.sent;
        probes.answered += one.answered;
        probes.slowestMs = std::max(probes.slowestMs, one.slowestMs);
    }
    downloads.join();
    std::printf("[ company  ] 10 downloads of a %lld B record, median %lld ms; probes %d/%d, slowest %lld ms\n",
        static_cast<long long>(answerBytes), static_cast<long long>(median(waits)), probes.answered, probes.sent,
        static_cast<long long>(probes.slowestMs));
    EXPECT_EQ(std::count(waits.begin(), waits.end(), -1), 0);
    EXPECT_GT(answerBytes, 8000000);
    EXPECT_EQ(probes.answered, probes.sent);
    EXPECT_LE(probes.slowestMs, 4 * kProbeBoundMs);
}

} // namespace

TEST(ServerAttackTest, DeletesAndLargeRecordsAtScaleHoldNoOneUp)
{
    const struct {
        const char* name;
        void (*run)();
    } rows[] = {
        {"new devices under 100,000 deletes", &newDevicesUnderAHundredThousandDeletes},
        {"records written again after their delete", &aRecordWrittenAgainIsNotAnnouncedAsDeleted},
        {"an 8 MB company record of 400,000 values", &aLargeCompanyRecordHoldsNoOtherClient},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QElapsedTimer clock;
        clock.start();
        row.run();
        std::printf("[ attack   ] %s: %lld ms\n", row.name, static_cast<long long>(clock.elapsed()));
    }
}

// The account doors under a client that is not the owner: a password change, the
// recovery codes, and the cookies that registration and recovery hand out.
namespace {
QByteArray cookieOf(const Answer& answer)
{
    for (const QByteArray& line : answer.head.split('\n'))
        if (line.toLower().startsWith("x-devicecookie:"))
            return line.mid(15).trimmed();
    return {};
}

QByteArray withCookie(const QByteArray& cookie)
{
    return cookie.isEmpty() ? QByteArray() : "x-DeviceCookie: " + cookie + "\r\n";
}

QByteArray recoveryBody(const QString& login, const QString& code)
{
    return QStringLiteral(R"({"username":"%1","password":"hacked1","code":"%2"})").arg(login, code).toUtf8();
}

// The codes the server's log has given so far for the login ("Password recovery code",
// "Confirmation code"), oldest first.
QStringList loggedCodes(const ProgramServer& server, const QString& what, const QString& login)
{
    const QRegularExpression line(QStringLiteral("%1 for %2: (\\d{6})").arg(what, QRegularExpression::escape(login)));
    QStringList codes;
    for (auto it = line.globalMatch(server.log()); it.hasNext();)
        codes << it.next().captured(1);
    return codes;
}

// Runs `ask`, then gives the code it made the server write.
QString codeAsked(
    const ProgramServer& server, const QString& what, const QString& login, const std::function<void()>& ask)
{
    const qsizetype before = loggedCodes(server, what, login).size();
    ask();
    QStringList codes;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (codes = loggedCodes(server, what, login)).size() > before; }, 10000));
    return codes.value(codes.size() - 1);
}

QString wrongCodeFor(const QString& code)
{
    return QString::number(code.toInt() == 999999 ? 100000 : code.toInt() + 1);
}

// A sign-in of the program's client: false when refused, whether for the password or
// for the count of failures.
bool signsIn(AccountClient& device, const QString& login, const QString& password)
{
    try {
        return await(device.client.login(login, password)).has_value();
    } catch (const ClientError&) {
        return false;
    }
}

const QString kPasswordCodes = QStringLiteral("Password recovery code");

// The one cookie a device keeps (it signs in to one login here); empty when it has none.
QString keptCookie(const AccountClient& device)
{
    EXPECT_EQ(device.credentials.entries().size(), 1);
    return device.credentials.entries().isEmpty() ? QString() : device.credentials.entries().begin().value();
}

// A device that knew the old password kept several cookies; once the owner set a new
// one, they count as a stranger's, while the recovering device keeps a cookie of its own.
void formerCookiesCountAsAStrangersAfterAPasswordChange()
{
    ProgramServer server([](AccountStore& store) { addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000); });
    ASSERT_NE(server.port, 0);
    const QString login = QStringLiteral("owner0@example.org");
    QList<QByteArray> former;
    for (int i = 0; i < 4; ++i) {
        RawClient signIn(server.port, request("POST", "login", loginBody(login, QStringLiteral("secret1"))));
        const std::optional<Answer> answer = signIn.wait();
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200);
        former << cookieOf(*answer);
        ASSERT_FALSE(former.back().isEmpty());
    }
    AccountClient owner(server.url());
    const QString code = codeAsked(
        server, kPasswordCodes, login, [&] { EXPECT_EQ(await(owner.client.getCode(login)), QVariant(true)); });
    EXPECT_EQ(await(owner.client.recoverPassword(login, QStringLiteral("secret2"), code)),
        QVariant(QStringLiteral("success")));
    const QString ownerCookie = keptCookie(owner);
    EXPECT_EQ(ownerCookie.size(), 64);
    EXPECT_FALSE(former.contains(ownerCookie.toLatin1()));
    EXPECT_FALSE(!ownerCookie.isEmpty() && server.log().contains(ownerCookie));

    // Guesses at the new password, one former cookie after the other.
    RawClient former0(server.port);
    int checked = 0;
    bool refused = false;
    for (int i = 0; i < 40 && !refused; ++i) {
        former0.socket.write(request("POST", "login", loginBody(login, QStringLiteral("guess%1").arg(i)),
            withCookie(former[i % former.size()])));
        const std::optional<Answer> answer = former0.wait();
        ASSERT_TRUE(answer);
        refused = answer->status == 429;
        checked += answer->status == 401;
    }
    std::printf("[ doors    ] %lld former cookies after a password change: %d guesses checked before the login waits\n",
        static_cast<long long>(former.size()), checked);
    EXPECT_EQ(checked, AttemptLimits::kSignInByLogin.freeFailures + 1);
    EXPECT_TRUE(refused);
    // The owner's device is counted by its own tries: it signs in while the login waits.
    EXPECT_TRUE(signsIn(owner, login, QStringLiteral("secret2")));
    EXPECT_EQ(keptCookie(owner), ownerCookie);
}

// Another client's wrong codes and requests at the owner's login leave the owner's
// code to serve it.
void anotherClientNeitherSpendsNorReplacesTheOwnersCode()
{
    const struct {
        const char* name;
        bool ownerSignedInBefore;
        bool otherAsksFirst; // the other client asks for a code of its own and shows its cookie
        int wrongCodes;
    } cases[] = {
        {"five wrong codes; the owner's device signed in before", true, false, 5},
        {"five wrong codes; the owner on a new device", false, false, 5},
        {"another client's request", false, true, 0},
        {"another client's request, then five wrong codes with its cookie", true, true, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramServer server([](AccountStore& store) { addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000); });
        ASSERT_NE(server.port, 0);
        const QString login = QStringLiteral("owner0@example.org");
        AccountClient owner(server.url());
        if (c.ownerSignedInBefore) {
            ASSERT_TRUE(signsIn(owner, login, QStringLiteral("secret1")));
        }
        const QString code = codeAsked(
            server, kPasswordCodes, login, [&] { EXPECT_EQ(await(owner.client.getCode(login)), QVariant(true)); });
        RawClient other(server.port);
        QByteArray otherCookie;
        if (c.otherAsksFirst)
            (void)codeAsked(server, kPasswordCodes, login, [&] {
                other.socket.write(
                    request("POST", "recovery/code", QStringLiteral(R"({"username":"%1"})").arg(login).toUtf8()));
                const std::optional<Answer> answer = other.wait();
                ASSERT_TRUE(answer);
                EXPECT_EQ(answer->status, 200);
                otherCookie = cookieOf(*answer);
            });
        // Each wrong code is sent again until the server checks it.
        int checked = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (checked == c.wrongCodes)
                    return true;
                other.socket.write(
                    request("POST", "recovery", recoveryBody(login, wrongCodeFor(code)), withCookie(otherCookie)));
                const std::optional<Answer> answer = other.wait();
                checked += answer && answer->status == 422;
                return checked == c.wrongCodes;
            },
            30000));
        if (c.otherAsksFirst && c.wrongCodes > 0) {
            // Its wrong codes count for clients without the account's cookie as well.
            other.socket.write(request("POST", "recovery", recoveryBody(login, wrongCodeFor(code))));
            const std::optional<Answer> answer = other.wait();
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, 429);
        }
        const QVariant recovered = await(owner.client.recoverPassword(login, QStringLiteral("secret2"), code));
        std::printf("[ doors    ] %s: the owner's code %s\n", c.name, qPrintable(recovered.toString()));
        EXPECT_EQ(recovered, QVariant(QStringLiteral("success")));
        EXPECT_TRUE(signsIn(owner, login, QStringLiteral("secret2")));
    }
}

// The device a user registered or recovered an account on is counted by its own tries
// from its first sign-in, however long the address waits for guesses at other logins.
void devicesThatRegisteredOrRecoveredSignInWhileTheAddressWaits()
{
    ProgramServer server([](AccountStore& store) { addPasswordAccounts(store, QStringLiteral("owner"), 1, 1000); });
    ASSERT_NE(server.port, 0);
    const QString newLogin = QStringLiteral("new@example.org");
    AccountClient registered(server.url());
    SmsEntity sms;
    const QString confirmation = codeAsked(server, QStringLiteral("Confirmation code"), newLogin, [&] {
        sms = await(registered.client.registerUser(
            newLogin, QStringLiteral("Иван"), QStringLiteral("secret1"), QStringLiteral("secret1")));
    });
    ASSERT_EQ(sms.code, 200);
    const QString registrationCookie = keptCookie(registered);
    EXPECT_EQ(registrationCookie.size(), 64);
    ASSERT_TRUE(await(registered.client.confirm(sms.data, confirmation.toInt())));
    // The confirmation keeps the cookie the registration got.
    EXPECT_EQ(keptCookie(registered), registrationCookie);

    const QString ownerLogin = QStringLiteral("owner0@example.org");
    AccountClient recovered(server.url());
    const QString code = codeAsked(server, kPasswordCodes, ownerLogin,
        [&] { EXPECT_EQ(await(recovered.client.getCode(ownerLogin)), QVariant(true)); });
    ASSERT_EQ(await(recovered.client.recoverPassword(ownerLogin, QStringLiteral("secret2"), code)),
        QVariant(QStringLiteral("success")));
    const QString recoveryCookie = keptCookie(recovered);
    EXPECT_EQ(recoveryCookie.size(), 64);

    RawClient guesser(server.port);
    int guesses = 0;
    bool refused = false;
    for (; guesses < 200 && !refused; ++guesses) {
        guesser.socket.write(request(
            "POST", "login", loginBody(QStringLiteral("made-up%1@example.org").arg(guesses), QStringLiteral("x"))));
        const std::optional<Answer> answer = guesser.wait();
        ASSERT_TRUE(answer);
        refused = answer->status == 429;
    }
    ASSERT_TRUE(refused);
    AccountClient newcomer(server.url());
    EXPECT_FALSE(signsIn(newcomer, newLogin, QStringLiteral("secret1"))) << "a device without a cookie waits";
    const bool registeredSignsIn = signsIn(registered, newLogin, QStringLiteral("secret1"));
    const bool recoveredSignsIn = signsIn(recovered, ownerLogin, QStringLiteral("secret2"));
    std::printf(
        "[ doors    ] after %d guesses at made-up logins: the registered device signed in %d, the recovered %d\n",
        guesses, registeredSignsIn, recoveredSignsIn);
    EXPECT_TRUE(registeredSignsIn);
    EXPECT_TRUE(recoveredSignsIn);
    for (const QString& cookie : {registrationCookie, recoveryCookie})
        EXPECT_FALSE(!cookie.isEmpty() && server.log().contains(cookie));
}
} // namespace

TEST(ServerAttackTest, AccountDoorsKeepTheOwnerIn)
{
    const struct {
        const char* name;
        void (*run)();
    } attacks[] = {
        {"a cookie used after a password change", &formerCookiesCountAsAStrangersAfterAPasswordChange},
        {"a code spent or replaced by another client", &anotherClientNeitherSpendsNorReplacesTheOwnersCode},
        {"a cookie after registration and recovery", &devicesThatRegisteredOrRecoveredSignInWhileTheAddressWaits},
    };
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.name);
        QElapsedTimer clock;
        clock.start();
        attack.run();
        std::printf("[ attack   ] %s: %lld ms\n", attack.name, static_cast<long long>(clock.elapsed()));
    }
}
