// Requests per second of the local server's login call on loopback: the server's
// routes on a thread of their own, the client sending one request at a time or
// several in flight.
#include "routes/account_store.h"
#include "routes/server_http.h"
#include "routes/server_routes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHttpServer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {
ServerCall post(const QString& path, const QByteArray& body)
{
    ServerCall call;
    call.method = "POST";
    call.path = path;
    call.body = body;
    return call;
}

void BM_LoginRequests(benchmark::State& state)
{
    QTemporaryDir dir;
    AccountStore store(dir.filePath(QStringLiteral("server.sqlite")));
    QString code;
    ServerRoutes routes(store, [&code](const QString& line) { code = line.section(QLatin1Char(' '), -1); });
    const ServerAnswer registered = routes.handle(post(QStringLiteral("register"),
        R"({"phone":"bench@example.org","name":"Bench","password":"secret1","password_confirmation":"secret1","agree":true})"));
    const QByteArray data = QRegularExpression(QStringLiteral("\"data\":\"(\\w+)\""))
                                .match(QString::fromUtf8(registered.body))
                                .captured(1)
                                .toUtf8();
    if (routes
            .handle(
                post(QStringLiteral("confirm"), R"({"data":")" + data + R"(","sms_code":")" + code.toUtf8() + "\"}"))
            .status
        != 200) {
        state.SkipWithError("could not register");
        return;
    }

    std::atomic<quint16> port {0};
    QThread* thread = QThread::create([&] {
        QHttpServer server;
        ServerHttp::serve(server, routes);
        port = ServerHttp::listenOnLoopback(server);
        QEventLoop loop;
        loop.exec();
    });
    thread->start();
    while (port == 0)
        QThread::yieldCurrentThread();

    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/login").arg(port.load())));
    request.setRawHeader("Content-Type", "application/json");
    const QByteArray body = R"({"username":"bench@example.org","password":"secret1"})";
    const int inFlight = static_cast<int>(state.range(0));
    int failures = 0;
    for (auto _ : state) {
        QEventLoop loop;
        int finished = 0;
        for (int i = 0; i < inFlight; ++i) {
            QNetworkReply* reply = network.post(request, body);
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                failures += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200;
                reply->deleteLater();
                if (++finished == inFlight)
                    loop.quit();
            });
        }
        loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * inFlight);
    if (failures > 0)
        state.SkipWithError("a login failed");
    thread->quit();
    thread->wait();
    delete thread;
}
BENCHMARK(BM_LoginRequests)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
