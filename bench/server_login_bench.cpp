// The local server on loopback, its routes on a thread of their own: logins per second
// with one request at a time or 8 or 64 in flight; how long an unrelated request (the
// signed-in user's record) waits while logins flood the server; and one sync upload of
// 20,000 projects, with how long a request sent meanwhile waits.
#include "bench_compare.h"
#include "server_accounts.h"

#include "routes/account_store.h"
#include "routes/local_http_server.h"
#include "routes/server_routes.h"
#include "routes/server_secrets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// The server with kAccounts accounts of the same password (each login goes to the next
// account, as a crowd's would), answering on a thread of its own.
constexpr int kAccounts = 64;

QByteArray loginBody(int i)
{
    return R"({"username":"bench)" + QByteArray::number(i % kAccounts) + R"(@example.org","password":"secret1"})";
}

struct BenchServer {
    QTemporaryDir dir;
    AccountStore store {dir.filePath(QStringLiteral("server.sqlite"))};
    ServerRoutes routes {store, nullptr};
    std::atomic<quint16> port {0};
    QThread* thread = nullptr;
    QByteArray token;

    BenchServer()
    {
        token = addPasswordAccounts(store, QStringLiteral("bench"), kAccounts);
        thread = QThread::create([this] {
            LocalHttpServer server(routes);
            port = server.listen();
            QEventLoop loop;
            loop.exec();
        });
        thread->start();
        while (port == 0)
            QThread::yieldCurrentThread();
    }
    ~BenchServer()
    {
        thread->quit();
        thread->wait();
        delete thread;
    }
    bool ready() const { return !token.isEmpty(); }
};

// One request written on a socket of its own; `done` gets the status once the whole
// answer (by its Content-Length) arrived.
void sendRaw(quint16 port, const QByteArray& request, QObject* owner, std::function<void(int)> done)
{
    auto* socket = new QTcpSocket(owner);
    auto received = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, received, done] {
        received->append(socket->readAll());
        const qsizetype end = received->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QRegularExpressionMatch length
            = QRegularExpression(QStringLiteral("(?i)content-length:\\s*(\\d+)")).match(QString::fromLatin1(*received));
        if (!length.hasMatch() || received->size() < end + 4 + length.captured(1).toLongLong())
            return;
        const int status = received->mid(9, 3).toInt();
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
        done(status);
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [socket, done] {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->deleteLater();
        done(0);
    });
    socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    socket->write(request);
}

QByteArray request(const QByteArray& method, const QByteArray& path, const QByteArray& body,
    const QByteArray& contentType = "application/json", const QByteArray& extraHeaders = {})
{
    return method + " /api/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

QByteArray probeRequest(const QByteArray& token)
{
    return "GET /api/user HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
}

// Rounds of `inFlight` logins sent at once, each on a connection of its own (a
// network access manager would keep no more than six connections to the server).
void BM_LoginRequests(benchmark::State& state)
{
    BenchServer server;
    if (!server.ready()) {
        state.SkipWithError("could not register");
        return;
    }
    const quint16 port = server.port;
    const int inFlight = static_cast<int>(state.range(0));
    QObject owner;
    int failures = 0;
    int sent = 0;
    for (auto _ : state) {
        QEventLoop loop;
        int finished = 0;
        for (int i = 0; i < inFlight; ++i)
            sendRaw(port, request("POST", "login", loginBody(sent++)), &owner, [&](int status) {
                failures += status != 200;
                if (++finished == inFlight)
                    loop.quit();
            });
        loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * inFlight);
    if (failures > 0)
        state.SkipWithError("a login failed");
}
BENCHMARK(BM_LoginRequests)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// The time of one probe sent while `flood` logins are in flight (each answered login
// is sent again at once, each on a connection of its own).
void BM_ProbeUnderLoginFlood(benchmark::State& state)
{
    BenchServer server;
    if (!server.ready()) {
        state.SkipWithError("could not register");
        return;
    }
    const int flood = static_cast<int>(state.range(0));
    const quint16 port = server.port;
    QObject owner;
    bool flooding = true;
    int logins = 0;
    int sent = 0;
    std::function<void()> login = [&] {
        sendRaw(port, request("POST", "login", loginBody(sent++)), &owner, [&](int status) {
            logins += status == 200;
            if (flooding)
                login();
        });
    };
    for (int i = 0; i < flood; ++i)
        login();
    // The flood is under way once the first logins were answered.
    QEventLoop warm;
    QTimer::singleShot(2000, &warm, &QEventLoop::quit);
    warm.exec();
    int failures = 0;
    for (auto _ : state) {
        QEventLoop loop;
        sendRaw(port, probeRequest(server.token), &owner, [&](int status) {
            failures += status != 200;
            loop.quit();
        });
        loop.exec();
    }
    flooding = false;
    state.counters["logins"] = logins;
    if (failures > 0)
        state.SkipWithError("a probe failed");
}
BENCHMARK(BM_ProbeUnderLoginFlood)->Arg(8)->Arg(64)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The upload form of `count` projects, as the program's sync sends it.
QByteArray projectsForm(int count)
{
    QByteArray list = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            list += ',';
        list += R"({"uuid":"p-)" + QByteArray::number(i) + R"(","version":1,"name":"Квартира )" + QByteArray::number(i)
            + R"(","address":"ул. Ленина, д. 1"})";
    }
    list += ']';
    return "projects=" + QUrl::toPercentEncoding(QString::fromUtf8(list)) + "&replace=false";
}

// One upload of 20,000 projects (4.5 MB as the form is sent); the counter "probe_ms" is how
// long a request sent 200 ms after the upload began waited for its answer.
void BM_SyncUpload(benchmark::State& state)
{
    BenchServer server;
    if (!server.ready()) {
        state.SkipWithError("could not register");
        return;
    }
    const QByteArray form = projectsForm(static_cast<int>(state.range(0)));
    const QByteArray headers = "Authorization: Bearer " + server.token
        + "\r\nx-DeviceInfo: " + QUrl::toPercentEncoding(QStringLiteral(R"({"deviceId":"bench"})")) + "\r\n";
    const QByteArray upload = request("POST", "sync/project", form, "application/x-www-form-urlencoded", headers);
    QObject owner;
    double probeMs = 0;
    int failures = 0;
    for (auto _ : state) {
        QEventLoop loop;
        int answered = 0;
        QElapsedTimer probeTime;
        sendRaw(server.port, upload, &owner, [&](int status) {
            failures += status != 200;
            if (++answered == 2)
                loop.quit();
        });
        QTimer::singleShot(200, &owner, [&] {
            probeTime.start();
            sendRaw(server.port, probeRequest(server.token), &owner, [&](int status) {
                failures += status != 200;
                probeMs = std::max(probeMs, double(probeTime.nsecsElapsed()) / 1e6);
                if (++answered == 2)
                    loop.quit();
            });
        });
        loop.exec();
    }
    state.counters["probe_ms"] = probeMs;
    state.counters["bytes"] = double(form.size());
    if (failures > 0)
        state.SkipWithError("a request failed");
}
BENCHMARK(BM_SyncUpload)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return BenchCompare::run(argc, argv);
}
