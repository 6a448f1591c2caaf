// What the local server writes on its socket: every header a route sets reaches the
// client beside the content type and length, so a device reads the name of each
// download page and walks through all of them.
#include "routes/account_store.h"
#include "routes/local_http_server.h"
#include "routes/server_routes.h"
#include "routes/server_secrets.h"
#include "routes/sync_store.h"

#include "domain/internet_storage/repositories_sync/sync_page_headers.h"
#include "server_accounts.h"

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The local server as the program runs it, on this thread.
struct PagedServer {
    QTemporaryDir dir;
    AccountStore store {dir.filePath(QStringLiteral("server.sqlite"))};
    ServerRoutes routes {store, [](const QString&) {}};
    LocalHttpServer http {routes};
    quint16 port = http.listen();
    QByteArray token = addPasswordAccounts(store, QStringLiteral("pages"), 1, 1);

    qint64 account() { return store.userByToken(ServerSecrets::digest(QString::fromLatin1(token)))->id; }
    // Records of the kind written by another device of the account: "<kind>-NN".
    void addRecords(const QString& kind, int count)
    {
        SyncStore sync(store.connection());
        for (int i = 1; i <= count; ++i) {
            const QString uuid = QStringLiteral("%1-%2").arg(kind).arg(i, 2, 10, QLatin1Char('0'));
            sync.put(account(), kind, {uuid, 1, QStringLiteral(R"({"uuid":"%1","version":1})").arg(uuid).toUtf8()},
                QStringLiteral("other"));
        }
    }
};

struct ReadAnswer {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};

// One request on the connection and its whole answer, read by its Content-Length.
std::optional<ReadAnswer> askOn(QTcpSocket& socket, const QByteArray& request)
{
    socket.write(request);
    QByteArray received;
    std::optional<ReadAnswer> answer;
    const bool whole = QTest::qWaitFor(
        [&] {
            received += socket.readAll();
            const qsizetype end = received.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            ReadAnswer read;
            const QList<QByteArray> lines = received.left(end).split('\n');
            read.status = lines.front().mid(9, 3).toInt();
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                read.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
                if (line.left(colon).toLower() == "content-length")
                    length = line.mid(colon + 1).trimmed().toLongLong();
            }
            if (received.size() < end + 4 + length)
                return false;
            read.body = received.mid(end + 4, length);
            answer = read;
            return true;
        },
        10000);
    return whole ? answer : std::nullopt;
}

QByteArray pagedRequest(const QByteArray& path, const QByteArray& token, const QByteArray& acknowledged)
{
    return "GET /api/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token
        + "\r\nx-DeviceInfo: " + QUrl::toPercentEncoding(QStringLiteral(R"({"deviceId":"reader"})")) + "\r\n"
        + SyncPageHeaders::acknowledged + ": " + acknowledged + "\r\n\r\n";
}

// The records of a page's list and its "total".
std::pair<int, qint64> recordsAndTotal(const QByteArray& body, const char* key)
{
    const QString text = QString::fromUtf8(body);
    const int records = int(text.count(QStringLiteral("\"uuid\"")));
    const qsizetype at = body.indexOf("\"total\":");
    EXPECT_GE(at, 0) << key << ' ' << body.toStdString();
    return {records, at < 0 ? -1 : body.mid(at + 8).split('}').front().toLongLong()};
}

} // namespace

// A device that acknowledges each page it stored walks through all of every paged
// kind, on one connection: 45 records are three pages and the empty one.
TEST(ServerHeaders, EachDownloadPageNamesItselfAndTheNextFollowsItsAcknowledgement)
{
    struct Kind {
        QString kind;
        QByteArray path;
        const char* key;
    };
    const Kind kinds[] = {{QStringLiteral("projects"), "sync/projects/get", "projects"},
        {QStringLiteral("works"), "sync/works/get", "works"},
        {QStringLiteral("materials"), "sync/materials/get", "materials"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.key);
        PagedServer server;
        server.addRecords(k.kind, 45);
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), server.port);
        QByteArray acknowledged = SyncPageHeaders::nothingStored;
        QList<int> sizes;
        QList<qint64> totals;
        for (int request = 1; request <= 6; ++request) {
            const std::optional<ReadAnswer> answer = askOn(socket, pagedRequest(k.path, server.token, acknowledged));
            ASSERT_TRUE(answer);
            ASSERT_EQ(answer->status, 200) << answer->body.toStdString();
            const QByteArray page = answer->header(SyncPageHeaders::page);
            ASSERT_FALSE(page.isEmpty()) << "request " << request;
            const auto [records, total] = recordsAndTotal(answer->body, k.key);
            sizes << records;
            totals << total;
            if (records == 0)
                break;
            acknowledged = page;
        }
        EXPECT_EQ(sizes, QList<int>({20, 20, 5, 0}));
        EXPECT_EQ(totals, QList<qint64>({25, 5, 0, 0}));
    }
}

// Whatever headers a route's answer carries in the process, the client reads the same
// over the socket.
TEST(ServerHeaders, EveryHeaderARouteSetsReachesTheClient)
{
    PagedServer server;
    server.addRecords(QStringLiteral("projects"), 3);
    server.addRecords(QStringLiteral("works"), 3);
    server.addRecords(QStringLiteral("materials"), 3);
    const QByteArray paths[] = {"sync/projects/get", "sync/works/get", "sync/materials/get", "sync/steps/get",
        "sync/applicability/get", "sync/settings/get", "user"};
    int carrying = 0;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.port);
    for (const QByteArray& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray request = pagedRequest(path, server.token, SyncPageHeaders::nothingStored);
        ServerCall call;
        call.method = "GET";
        call.path = QString::fromLatin1(path);
        call.headers.append({QByteArray("Authorization"), "Bearer " + server.token});
        call.headers.append(
            {QByteArray("x-DeviceInfo"), QUrl::toPercentEncoding(QStringLiteral(R"({"deviceId":"reader"})"))});
        call.headers.append({QByteArray(SyncPageHeaders::acknowledged), QByteArray(SyncPageHeaders::nothingStored)});
        const ServerAnswer expected = server.routes.handle(call);
        const std::optional<ReadAnswer> answer = askOn(socket, request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, expected.status);
        EXPECT_EQ(answer->body, expected.body);
        EXPECT_EQ(answer->header("Content-Type"), expected.contentType);
        for (const auto& [name, value] : expected.headers)
            EXPECT_EQ(answer->header(name), value) << name.toStdString();
        carrying += expected.headers.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(carrying, 3); // the three paged downloads
}

// The writer's own framing stays its own: a header that would split the answer or
// restate its length is left out.
TEST(ServerHeaders, TheWriterKeepsTheFramingItsOwn)
{
    ServerAnswer answer {200, "{}", "application/json",
        {{"x-Sync-Page", "7:0"}, {"Content-Length", "999"}, {"x-Bad", "a\r\nSet-Cookie: b"}, {"Connection", "close"}}};
    EXPECT_EQ(LocalHttpServer::headOf(answer, false),
        QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nx-Sync-Page: 7:0\r\n\r\n"));
    EXPECT_EQ(LocalHttpServer::headOf(answer, true),
        QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nx-Sync-Page: "
                   "7:0\r\nConnection: close\r\n\r\n"));
}
