// Hostile local clients against the tarvik-server program (127.0.0.1, a data folder of
// its own, a fresh server for each scenario), with the figures its connection and
// memory rules are judged by: how many probes of an unrelated client are answered,
// whether a victim's upload is taken, how long the account's other device waits, and
// the server's resident memory at rest and at its peak.
//
//     server_attack_driver [--server <program>] [scenario ...]
//
// Scenarios (all when none is named):
//   paced-bodies       32 accounts keep 4 bodies of 1.8 MB each on their way at 20 KB/s
//                      (a refused one is sent again at once); 130 probes of another account
//   short-of-victim    13 accounts each keep 4 bodies of 4.6 MB at 20 KB/s (18.4 MB an
//                      account, a little less than the victim's upload); the victim sends an
//                      18.6 MB upload 3 times
//   upload-in-progress the victim's 41 MB upload at 4 MB/s; after 9 MB, accounts send bodies
//                      of 39.5 to 40 MB at 20 KB/s, a new one every half second
//   churn              128 connections ask something small without an account and connect
//                      again as soon as they are answered; 130 probes of another account
//   own-devices        one device of an account (naming itself, then naming none) keeps 128
//                      connections asking 3 downloads of 8.9 MB each, reading nothing
//                      (reconnecting when closed); then 16 whole-set downloads of 42.7 MB
//                      read by no one; the account's other device asks 15 times, then 5
//   one-set            one whole-set download of 42.7 MB, read
//   whole-sets         16 whole-set downloads of 42.7 MB at once, read, then read by no one
//   unread-answers     128 connections each asking 3 downloads of a 35 MB answer, reading
//                      nothing (reconnecting when closed)
//   unread-sets        the same with 3 whole-set downloads of 35 MB each
// Run it with --server naming an earlier build of the program for the figures before.
#include "paced_bodies.h"
#include "server_accounts.h"
#include "server_program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

QString g_program = QStringLiteral(TARVIK_SERVER_PROGRAM);

constexpr qint64 kMB = 1000 * 1000;

// Lets the event loop run until `done` holds or `timeoutMs` passed; false on time-out.
bool runUntil(const std::function<bool()>& done, qint64 timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void runFor(qint64 ms)
{
    (void)runUntil([] { return false; }, ms);
}

struct Answer {
    int status = 0;
    QByteArray body;
};

// A client on a connection of its own that writes raw bytes and reads answers by their
// Content-Length; one that reads nothing keeps what the system buffers for it.
struct Client {
    QTcpSocket socket;
    QByteArray received;

    Client(quint16 port, const QByteArray& bytes, const QString& from = {}, bool reads = true)
    {
        if (!reads)
            socket.setReadBufferSize(64 * 1024);
        if (!from.isEmpty())
            socket.bind(QHostAddress(from));
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!bytes.isEmpty())
            socket.write(bytes);
    }

    std::optional<Answer> take()
    {
        if (socket.isOpen())
            received += socket.readAll();
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        qsizetype length = 0;
        for (const QByteArray& line : received.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (received.size() < end + 4 + length)
            return std::nullopt;
        Answer answer {received.mid(9, 3).toInt(), received.mid(end + 4, length)};
        received.remove(0, end + 4 + length);
        return answer;
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
};

QByteArray signedIn(const QByteArray& token, const QString& device)
{
    return "Authorization: Bearer " + token
        + "\r\nx-DeviceInfo: " + QUrl::toPercentEncoding(QStringLiteral(R"({"deviceId":"%1"})").arg(device)) + "\r\n";
}

QByteArray request(const QByteArray& method, const QByteArray& path, const QByteArray& body, const QByteArray& headers,
    const QByteArray& contentType = "application/json")
{
    return method + " /api/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body;
}

QByteArray uploadHead(qint64 length, const QByteArray& headers)
{
    return "POST /api/sync/project HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(length) + "\r\n" + headers + "\r\n";
}

// A projects upload (merging) of `count` projects: 82,000 make 18.6 MB, 189,000 make
// 43 MB (41 MiB).
QByteArray projectsForm(int count)
{
    QByteArray list = "[";
    for (int i = 0; i < count; ++i)
        list += (i > 0 ? "," : "") + QByteArray(R"({"uuid":"p-)") + QByteArray::number(i)
            + R"(","version":1,"name":"Квартира )" + QByteArray::number(i) + R"(","address":"ул. Ленина, д. 1"})";
    list += ']';
    return "projects=" + QUrl::toPercentEncoding(QString::fromUtf8(list)) + "&replace=false";
}

// The server program on a data folder of its own, with the accounts the scenario
// needs (each one's token by name) and what `prepare` wrote.
struct Server {
    std::map<QString, QByteArray> tokens;
    std::unique_ptr<ServerProgram> program;
    quint16 port = 0;

    Server(const QStringList& accounts, const std::function<void(AccountStore&)>& prepare = {})
    {
        program = std::make_unique<ServerProgram>(g_program, [&](AccountStore& store) {
            for (const QString& name : accounts)
                tokens[name] = addPasswordAccounts(store, name, 1, 1000);
            if (prepare)
                prepare(store);
        });
        if (program->url.isEmpty()) {
            std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(g_program));
            std::exit(2);
        }
        port = quint16(program->url.section(QLatin1Char(':'), -1).toUInt());
    }
    qint64 statusKiB(const char* field) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(program->process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').front().toLongLong();
        return 0;
    }
    qint64 residentMB() const { return statusKiB("VmRSS:") / 1024; }
    qint64 peakMB() const { return statusKiB("VmHWM:") / 1024; }
    // The peak is measured from now.
    void resetPeak() const
    {
        QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(program->process.processId()));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
    }
};

// Probes on fresh connections (from 127.0.0.1), one after the other, each waiting up
// to 10 s for its answer, while `between` keeps the attack going.
struct Probes {
    int sent = 0;
    std::map<int, int> statuses; // 0: no answer in 10 s, -1: closed without one
    std::vector<qint64> waits; // of those answered 200

    QString text() const
    {
        QStringList parts;
        for (const auto& [status, count] : statuses)
            parts << QStringLiteral("%1 × %2").arg(count).arg(status == 0 ? QStringLiteral("none")
                    : status < 0                                          ? QStringLiteral("closed")
                                                                          : QString::number(status));
        std::vector<qint64> sorted = waits;
        std::sort(sorted.begin(), sorted.end());
        const QString timing = sorted.empty()
            ? QString()
            : QStringLiteral(", wait median %1 ms, slowest %2 ms").arg(sorted[sorted.size() / 2]).arg(sorted.back());
        return QStringLiteral("%1/%2 answered 200 (%3)%4")
            .arg(statuses.count(200) ? statuses.at(200) : 0)
            .arg(sent)
            .arg(parts.join(QStringLiteral(", ")), timing);
    }
};

Probes probe(quint16 port, const QByteArray& call, int count, qint64 gapMs, const std::function<void()>& between)
{
    Probes probes;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        Client client(port, call);
        std::optional<Answer> answer;
        (void)runUntil(
            [&] {
                between();
                return (answer = client.take()).has_value() || client.closed();
            },
            10000);
        ++probes.sent;
        const int status = answer ? answer->status : client.closed() ? -1 : 0;
        ++probes.statuses[status];
        if (status == 200)
            probes.waits.push_back(clock.elapsed());
        (void)runUntil(
            [&] {
                between();
                return false;
            },
            gapMs);
    }
    return probes;
}

QByteArray userProbe(const QByteArray& token, const QString& device = {})
{
    return "GET /api/user HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n"
        + (device.isEmpty() ? QByteArray()
                            : "x-DeviceInfo: "
                    + QUrl::toPercentEncoding(QStringLiteral(R"({"deviceId":"%1"})").arg(device)) + "\r\n")
        + "\r\n";
}

QString from(int i)
{
    return i % 2 ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.3");
}

void pacedBodies()
{
    QStringList accounts {QStringLiteral("owner")};
    for (int i = 0; i < 32; ++i)
        accounts << QStringLiteral("pacer%1-").arg(i);
    Server server(accounts);
    PacedBodies flood(server.port, 20.0 * 1000);
    for (int i = 0; i < 32 * 4; ++i)
        flood.add(uploadHead(qint64(1.8 * kMB), signedIn(server.tokens[accounts[1 + i / 4]], QStringLiteral("pacer"))),
            qint64(1.8 * kMB), from(i));
    runFor(3000);
    const Probes probes = probe(server.port, userProbe(server.tokens[QStringLiteral("owner")]), 130, 100, [] {});
    std::printf("paced-bodies: 128 bodies of 1.8 MB at 20 KB/s from 32 accounts (%d refused 503, %d closed, "
                "%d answered): probes %s\n",
        flood.refused, flood.closed, flood.answered, qUtf8Printable(probes.text()));
}

// Connections that ask something small without an account and connect again as
// soon as they are answered: places change hands as fast as the server answers.
void churn()
{
    Server server({QStringLiteral("owner")});
    std::vector<std::unique_ptr<Client>> crowd;
    const QByteArray ask = "GET /api/user HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    int reconnects = 0;
    for (int i = 0; i < 128; ++i)
        crowd.push_back(std::make_unique<Client>(server.port, ask, from(i)));
    const auto step = [&] {
        for (std::size_t i = 0; i < crowd.size(); ++i)
            if (crowd[i]->take() || crowd[i]->closed()) {
                crowd[i] = std::make_unique<Client>(server.port, ask, from(int(i)));
                ++reconnects;
            }
    };
    runUntil(
        [&] {
            step();
            return false;
        },
        3000);
    const Probes probes = probe(server.port, userProbe(server.tokens[QStringLiteral("owner")]), 130, 100, step);
    std::printf("churn: 128 connections answered and opened again (%d reconnects): probes %s\n", reconnects,
        qUtf8Printable(probes.text()));
}

void shortOfVictim()
{
    QStringList accounts {QStringLiteral("victim")};
    for (int i = 0; i < 13; ++i)
        accounts << QStringLiteral("holder%1-").arg(i);
    Server server(accounts);
    PacedBodies flood(server.port, 20.0 * 1000);
    for (int i = 0; i < 13 * 4; ++i)
        flood.add(uploadHead(qint64(4.6 * kMB), signedIn(server.tokens[accounts[1 + i / 4]], QStringLiteral("holder"))),
            qint64(4.6 * kMB), from(i));
    runFor(3000);
    const QByteArray form = projectsForm(82000);
    QStringList outcomes;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QElapsedTimer clock;
        clock.start();
        Client upload(server.port,
            request("POST", "sync/project", form,
                signedIn(server.tokens[QStringLiteral("victim")], QStringLiteral("desk")),
                "application/x-www-form-urlencoded"));
        std::optional<Answer> answer;
        (void)runUntil([&] { return (answer = upload.take()).has_value() || upload.closed(); }, 60000);
        outcomes << QStringLiteral("%1 in %2 ms").arg(answer ? answer->status : 0).arg(clock.elapsed());
    }
    std::printf("short-of-victim: 13 accounts x 4 bodies of 4.6 MB at 20 KB/s (%d refused, %d closed); the victim's "
                "%.1f MB upload: %s\n",
        flood.refused, flood.closed, double(form.size()) / kMB, qUtf8Printable(outcomes.join(QStringLiteral(", "))));
}

void uploadInProgress()
{
    QStringList accounts {QStringLiteral("victim")};
    for (int i = 0; i < 10; ++i)
        accounts << QStringLiteral("rival%1-").arg(i);
    Server server(accounts);
    constexpr qint64 kMiB = 1024 * 1024;
    const QByteArray form = projectsForm(189000);
    PacedBody victim(server.port,
        uploadHead(form.size(), signedIn(server.tokens[QStringLiteral("victim")], QStringLiteral("desk"))), form.size(),
        4.0 * kMB, QString(), form);
    QTimer pace;
    pace.callOnTimeout([&] { victim.step(); });
    pace.start(50);
    PacedBodies flood(server.port, 20.0 * 1000, false);
    (void)runUntil([&] { return victim.sent >= 9 * kMB || victim.status; }, 30000);
    // Five accounts fill the rest of the budget, each holding less than the victim;
    // then one more account every half second.
    for (int i = 0; i < 5; ++i)
        flood.add(uploadHead(qint64(39.5 * kMiB), signedIn(server.tokens[accounts[1 + i]], QStringLiteral("rival"))),
            qint64(39.5 * kMiB), from(i));
    int next = 5;
    QElapsedTimer since;
    since.start();
    QElapsedTimer clock;
    clock.start();
    (void)runUntil(
        [&] {
            if (next < 10 && since.elapsed() >= 500) {
                since.restart();
                flood.add(uploadHead(40 * kMiB, signedIn(server.tokens[accounts[1 + next]], QStringLiteral("rival"))),
                    40 * kMiB, from(next));
                ++next;
            }
            return victim.status.has_value();
        },
        120000);
    int refused = 0;
    for (auto& slot : flood.uploads)
        refused += slot.body->status == 503;
    std::printf("upload-in-progress: the victim's %.1f MB upload at 4 MB/s, rivals from 9 MB on (%d of %zu refused): "
                "%d after %.1f MB sent, %lld ms\n",
        double(form.size()) / kMB, refused, flood.uploads.size(), victim.status.value_or(-1), double(victim.sent) / kMB,
        static_cast<long long>(clock.elapsed()));
}

// A works catalogue of `count` records for the account "owner".
std::function<void(AccountStore&)> works(int count)
{
    return [count](AccountStore& store) { addWorks(store, QStringLiteral("owner0@example.org"), count); };
}
// 375,000 records make a whole set of 42.7 MB, 307,000 one of 35 MB.
constexpr int kWholeSetRecords = 375000;

int uploadCompany(Server& server, const QByteArray& token, qint64 bytes)
{
    Client upload(server.port,
        request("POST", "sync/settings", R"({"company":"{\"name\":\")" + QByteArray(bytes, 'a') + R"(\"}"})",
            signedIn(token, QStringLiteral("desk"))));
    std::optional<Answer> answer;
    (void)runUntil([&] { return (answer = upload.take()).has_value() || upload.closed(); }, 60000);
    return answer ? answer->status : 0;
}

// Connections that ask and read nothing, opened again when the server closes them.
struct Hoarders {
    quint16 port;
    std::function<QByteArray(int)> asks; // of the connection of that number
    std::vector<std::unique_ptr<Client>> clients;
    int reopened = 0;

    void open(int count)
    {
        for (int i = 0; i < count; ++i)
            clients.push_back(std::make_unique<Client>(port, asks(i), from(i), false));
    }
    void step()
    {
        for (std::size_t i = 0; i < clients.size(); ++i)
            if (clients[i]->closed()) {
                clients[i] = std::make_unique<Client>(port, asks(int(i)), from(int(i)), false);
                ++reopened;
            }
    }
};

void ownDevices()
{
    // The device names itself, names none, or names a device of its own on each
    // connection.
    for (const QString& device : {QStringLiteral("attacker"), QString(), QStringLiteral("attacker%1")}) {
        const QString owner = QStringLiteral("owner");
        Server server({owner});
        const QByteArray token = server.tokens[owner];
        if (uploadCompany(server, token, qint64(8.9 * kMB)) != 200)
            std::printf("own-devices: the company upload failed\n");
        Hoarders hoarders {server.port, [&](int i) {
                               QByteArray asks;
                               for (int r = 0; r < 3; ++r)
                                   asks += "GET /api/sync/settings/get HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                       + signedIn(token, device.contains(QLatin1Char('%')) ? device.arg(i) : device)
                                       + "\r\n";
                               return asks;
                           }};
        hoarders.open(128);
        runUntil(
            [&] {
                hoarders.step();
                return false;
            },
            3000);
        const Probes probes
            = probe(server.port, userProbe(token, QStringLiteral("desk")), 15, 0, [&] { hoarders.step(); });
        std::printf("own-devices: one %s device's 128 connections x 3 downloads of 8.9 MB unread (%d reopened): the "
                    "account's other device %s\n",
            device.isEmpty()                        ? "unnamed"
                : device.contains(QLatin1Char('%')) ? "many-named"
                                                    : "named",
            hoarders.reopened, qUtf8Printable(probes.text()));
    }
    {
        const QString owner = QStringLiteral("owner");
        Server server({owner}, works(kWholeSetRecords));
        const QByteArray token = server.tokens[owner];
        const QByteArray ask = "GET /api/sync/works/get?all=true HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            + signedIn(token, QStringLiteral("attacker")) + "\r\n";
        Hoarders hoarders {server.port, [ask](int) { return ask; }};
        hoarders.open(16);
        runUntil(
            [&] {
                hoarders.step();
                return false;
            },
            1000);
        const Probes probes
            = probe(server.port, userProbe(token, QStringLiteral("desk")), 5, 0, [&] { hoarders.step(); });
        std::printf("own-devices: 16 whole-set downloads unread: the account's other device %s\n",
            qUtf8Printable(probes.text()));
    }
}

// The peak while `attack` runs with probes of another account, and the memory a few
// seconds after its connections closed.
void memoryRun(const char* name, Server& server, const QByteArray& otherToken, const std::function<void()>& open,
    const std::function<void()>& step, const std::function<void()>& close, qint64 attackMs)
{
    runFor(1500);
    const qint64 rest = server.residentMB();
    server.resetPeak();
    open();
    qint64 sampled = 0;
    const auto sample = [&] {
        step();
        sampled = std::max(sampled, server.residentMB());
    };
    (void)runUntil(
        [&] {
            sample();
            return false;
        },
        attackMs / 2);
    const Probes probes = probe(server.port, userProbe(otherToken), 10, attackMs / 20, sample);
    const qint64 peak = std::max(server.peakMB(), sampled);
    close();
    runFor(3000);
    std::printf("%s: server %lld MB at rest, peak %lld MB, %lld MB 3 s after closing; probes of another account %s\n",
        name, static_cast<long long>(rest), static_cast<long long>(peak), static_cast<long long>(server.residentMB()),
        qUtf8Printable(probes.text()));
}

// What one whole set takes while it is made and sent, read by its client.
void oneSet()
{
    Server server({QStringLiteral("owner"), QStringLiteral("other")}, works(kWholeSetRecords));
    const QByteArray ask = "GET /api/sync/works/get?all=true HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        + signedIn(server.tokens[QStringLiteral("owner")], QStringLiteral("desk")) + "\r\n";
    std::unique_ptr<Client> reader;
    qint64 setBytes = 0;
    memoryRun(
        "one-set (read)", server, server.tokens[QStringLiteral("other")],
        [&] { reader = std::make_unique<Client>(server.port, ask); },
        [&] {
            if (reader)
                if (const std::optional<Answer> answer = reader->take()) {
                    setBytes = answer->body.size();
                    reader.reset();
                }
        },
        [&] { reader.reset(); }, 20000);
    std::printf("  the set %.1f MB\n", double(setBytes) / kMB);
}

void wholeSets()
{
    Server server({QStringLiteral("owner"), QStringLiteral("other")}, works(kWholeSetRecords));
    const QByteArray token = server.tokens[QStringLiteral("owner")];
    const QByteArray ask = "GET /api/sync/works/get?all=true HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        + signedIn(token, QStringLiteral("desk")) + "\r\n";
    // Read: each client takes its answer whole.
    std::vector<std::unique_ptr<Client>> readers;
    int answered = 0;
    qint64 setBytes = 0;
    memoryRun(
        "whole-sets (read)", server, server.tokens[QStringLiteral("other")],
        [&] {
            for (int i = 0; i < 16; ++i)
                readers.push_back(std::make_unique<Client>(server.port, ask));
        },
        [&] {
            for (auto& r : readers)
                if (r)
                    if (const std::optional<Answer> answer = r->take()) {
                        answered += answer->status == 200;
                        setBytes = answer->body.size();
                        r.reset();
                    }
        },
        [&] { readers.clear(); }, 40000);
    std::printf("  %d of 16 answered, the set %.1f MB\n", answered, double(setBytes) / kMB);
    std::vector<std::unique_ptr<Client>> hoarders;
    memoryRun(
        "whole-sets (unread)", server, server.tokens[QStringLiteral("other")],
        [&] {
            for (int i = 0; i < 16; ++i)
                hoarders.push_back(std::make_unique<Client>(server.port, ask, from(i), false));
        },
        [] {}, [&] { hoarders.clear(); }, 40000);
}

void unreadSets()
{
    Server server({QStringLiteral("owner"), QStringLiteral("other")}, works(307000));
    const QByteArray token = server.tokens[QStringLiteral("owner")];
    QByteArray asks;
    for (int r = 0; r < 3; ++r)
        asks += "GET /api/sync/works/get?all=true HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            + signedIn(token, QStringLiteral("attacker")) + "\r\n";
    Hoarders hoarders {server.port, [asks](int) { return asks; }};
    memoryRun(
        "unread-sets: 128 connections x 3 whole sets of 35 MB", server, server.tokens[QStringLiteral("other")],
        [&] { hoarders.open(128); }, [&] { hoarders.step(); }, [&] { hoarders.clients.clear(); }, 60000);
}

void unreadAnswers()
{
    Server server({QStringLiteral("owner"), QStringLiteral("other")});
    const QByteArray token = server.tokens[QStringLiteral("owner")];
    if (uploadCompany(server, token, 35 * kMB) != 200)
        std::printf("unread-answers: the company upload failed\n");
    QByteArray asks;
    for (int r = 0; r < 3; ++r)
        asks += "GET /api/sync/settings/get HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            + signedIn(token, QStringLiteral("attacker")) + "\r\n";
    Hoarders hoarders {server.port, [asks](int) { return asks; }};
    memoryRun(
        "unread-answers: 128 connections x 3 downloads of 35 MB", server, server.tokens[QStringLiteral("other")],
        [&] { hoarders.open(128); }, [&] { hoarders.step(); }, [&] { hoarders.clients.clear(); }, 40000);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<std::pair<std::string, void (*)()>> scenarios {{"paced-bodies", &pacedBodies}, {"churn", &churn},
        {"short-of-victim", &shortOfVictim}, {"upload-in-progress", &uploadInProgress}, {"own-devices", &ownDevices},
        {"one-set", &oneSet}, {"whole-sets", &wholeSets}, {"unread-answers", &unreadAnswers},
        {"unread-sets", &unreadSets}};
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--server" && i + 1 < argc)
            g_program = QString::fromLocal8Bit(argv[++i]);
        else
            chosen.push_back(arg);
    }
    std::printf("server: %s\n", qPrintable(g_program));
    for (const auto& [name, run] : scenarios)
        if (chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end()) {
            run();
            std::fflush(stdout);
        }
    return 0;
}
