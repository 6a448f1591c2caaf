// What the background sync sends for a device with one project above the server's cap
// for a request, against the tarvik-server program as users run it (127.0.0.1, a data
// folder of its own), through a proxy on 127.0.0.1 that counts the requests and their
// bytes. The device holds that project (a picture of the given size, which no reader
// takes for a picture, so it goes at its full size) and three ordinary ones, all
// edited here; each run is the full sync that the shell's 20-second timer asks for.
// The device runs the program's own sync engine in this process, on a database and
// preference file of its own.
//
//     refusal_driver [runs=10] [picture bytes=52000000]
//
// Prints one line per run (all requests and their body bytes, the project uploads, their
// body bytes, the largest, how the run ended), then the totals and what the server holds.
#include "holding_proxy.h"
#include "noise_bytes.h"
#include "program_device.h"
#include "server_program.h"

#include "ground/own_folder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>
#include <memory>

namespace {

const QString kUpload = QStringLiteral("POST sync/project");

QString projectUuid(int i)
{
    return QStringLiteral("4ef00000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// A project edited here with one room; with `pictureBytes` a picture of that size.
void addProject(ProgramDevice& device, int i, const QString& title, int pictureBytes)
{
    device.enter();
    const QString uuid = projectUuid(i);
    QString photo;
    if (pictureBytes > 0) {
        photo = uuid + QStringLiteral(" - 1.jpg");
        // The program's own folder under this device's home, where its pictures live.
        const QString pictures = OwnFolder::path();
        QDir().mkpath(pictures);
        QFile own(QDir(pictures).filePath(photo));
        if (own.open(QIODevice::WriteOnly))
            own.write(noiseBytes(pictureBytes, 7));
    }
    device.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, "
                               "projectSquare, projectSum, status, dateCreate, dateUpdate, photo) VALUES(?, ?, 1, 1, "
                               "0, 0, 0, 0, 0, '2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000', ?)"),
        {uuid, title, photo});
    device.exec(QStringLiteral("INSERT INTO Room(project, projectUUID, uuid, title) SELECT id, uuid, uuid || '-room', "
                               "'Кухня' FROM Project WHERE uuid = ?"),
        {uuid});
}

struct Sent {
    int requests = 0; // project uploads
    qint64 bytes = 0;
    qint64 largest = 0;
    int all = 0; // every request of the run
    qint64 allBytes = 0;
};

Sent uploadsFrom(const HoldingProxy& proxy, qsizetype from)
{
    Sent sent;
    for (qsizetype i = from; i < proxy.seen().size(); ++i) {
        const HoldingProxy::Exchange& e = proxy.seen()[i];
        ++sent.all;
        sent.allBytes += e.bodyBytes;
        if (e.request != kUpload)
            continue;
        ++sent.requests;
        sent.bytes += e.bodyBytes;
        sent.largest = std::max(sent.largest, e.bodyBytes);
    }
    return sent;
}

double mb(qint64 bytes)
{
    return double(bytes) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int runs = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10;
    const int pictureBytes = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 52000000;
    QTemporaryDir root;
    ServerProgram server;
    if (!server.started()) {
        std::printf("the server program did not start: %s\n", TARVIK_SERVER_PROGRAM);
        return 1;
    }
    HoldingProxy proxy(server.url);
    ProgramDevice device(root.path(), QStringLiteral("A"), proxy.url(), server.token);
    addProject(device, 1, QStringLiteral("Коттедж"), pictureBytes);
    for (int i = 2; i <= 4; ++i)
        addProject(device, i, QStringLiteral("Квартира %1").arg(i), 0);

    std::printf("%d full syncs, one project with a picture of %d bytes and three without\n", runs, pictureBytes);
    Sent total;
    QElapsedTimer clock;
    clock.start();
    for (int run = 1; run <= runs; ++run) {
        const qsizetype from = proxy.seen().size();
        QElapsedTimer took;
        took.start();
        device.send(SyncAllEvent {});
        const QString ended = device.ended();
        const Sent sent = uploadsFrom(proxy, from);
        total.requests += sent.requests;
        total.bytes += sent.bytes;
        total.largest = std::max(total.largest, sent.largest);
        total.all += sent.all;
        total.allBytes += sent.allBytes;
        std::printf("run %2d: %d requests, %.1f MB; %d project uploads, %.1f MB, largest %.1f MB; %lld ms, %s\n", run,
            sent.all, mb(sent.allBytes), sent.requests, mb(sent.bytes), mb(sent.largest), qint64(took.elapsed()),
            qPrintable(ended));
        std::fflush(stdout);
    }
    std::printf("in all: %d requests, %.1f MB; %d project uploads, %.1f MB; %lld ms; the server holds %lld projects; "
                "%d still edited here\n",
        total.all, mb(total.allBytes), total.requests, mb(total.bytes), qint64(clock.elapsed()),
        qint64(server.records(QStringLiteral("projects")).size()),
        device.query(QStringLiteral("SELECT COUNT(*) FROM Project WHERE isEdited > 0"))
            .front()
            .values()
            .front()
            .second.toInt());
    return 0;
}
