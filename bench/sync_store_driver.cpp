// The server's replacing uploads and delete notices, measured against the
// tarvik-server program as users run it (127.0.0.1, a data folder of its own). With
// --program it runs another build of the program (the figures before a change).
//
//     sync_store_driver [--program <path>] replace
//     sync_store_driver [--program <path>] deletes [count=100000]
//     sync_store_driver [--program <path>] rewritten [count=100000]
//     sync_store_driver [--program <path>] company
//
// replace: B makes 10 projects and sends them; A, which never saw them, replaces the
// server's set with its own (3 projects in one request, 60 in parts); then B, A and a
// new device C sync. Prints how many of B's projects B still holds that the server
// lacks (stranded), and what each holds. Then, with B's 10 on the server, A sends a
// last part under made-up marks: prints each answer and how many of B's 10 are left.
// Then A's replace in two parts with B's whole replace between them: prints the
// answer to A's second part and what the server holds.
//
// deletes: one device sends `count` projects (1,000 a request) and deletes them one by
// one (20 devices of the account known before); every tenth of the way, and after,
// a device new to the account asks its first page while another account's probes
// are answered: prints each wait, the first page's size and notices, and the server
// file's size. Then, on a server of its own (rewritten alone), a device known before
// the deletes (and kept among the account's devices) walks its notice pages after
// the projects were sent again: prints how many deletes it is told of records that
// exist.
//
// company: a company record of 8 MB in 400,000 values; 10 downloads of it while
// another account's probes are answered: prints their waits.
#include "bench_fixtures.h"
#include "program_device.h"
#include "server_program.h"

#include "bloc/sync/bloc/sync_bloc.h"
#include "data/internet_storage_impl/repositories_sync/sync_projects_api_impl.h"
#include "domain/internet_storage/tarvik_repository.h"

#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

QString g_program = QStringLiteral(TARVIK_SERVER_PROGRAM);

// ---- Devices -------------------------------------------------------------------

// One device of the account (bench/program_device.h).
struct Device : ProgramDevice {
    using ProgramDevice::ProgramDevice;

    // How the event ended: "complete" or the error's message.
    QString send(SyncEvent event)
    {
        ProgramDevice::send(std::move(event));
        if (const auto* error = std::get_if<SyncErrorState>(&bloc->state()))
            return QStringLiteral("error: ") + error->message;
        return QStringLiteral("complete");
    }

    QStringList projects()
    {
        QStringList uuids;
        for (const SqlRow& row : TestAwait::await(
                 provider->run([](Connection& c) { return c.query(QStringLiteral("SELECT uuid FROM Project")); })))
            uuids << row.value(QStringLiteral("uuid")).toString().toLower();
        return uuids;
    }
};

QString projectUuid(const QString& tag, int n)
{
    return QStringLiteral("5e1ace00-0000-4000-8000-%1%2").arg(tag).arg(n, 4, 10, QLatin1Char('0'));
}

void addProjects(Device& d, const QString& tag, int from, int to)
{
    for (int n = from; n <= to; ++n)
        d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, "
                              "projectSquare, projectSum, status, dateCreate, dateUpdate) VALUES(?, ?, 1, 1, 0, 0, 0, "
                              "0, 0, '2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000')"),
            {projectUuid(tag, n), QStringLiteral("Объект %1-%2").arg(tag).arg(n)});
}

QStringList serverProjects(const ServerProgram& server)
{
    QStringList uuids;
    for (const OutsideJson::Json& record : server.records(QStringLiteral("projects")))
        uuids << QString::fromStdString(record.value("uuid", std::string())).toLower();
    return uuids;
}

int countTagged(const QStringList& uuids, const QString& tag)
{
    return int(std::count_if(uuids.cbegin(), uuids.cend(),
        [&tag](const QString& uuid) { return uuid.startsWith(projectUuid(tag, 0).left(24 + tag.size())); }));
}

ServerProgram* startProgram()
{
    auto* server = new ServerProgram(g_program);
    if (!server->started()) {
        std::fprintf(stderr, "the server program did not start: %s\n", qUtf8Printable(g_program));
        std::exit(2);
    }
    return server;
}

void strandedAfterReplace(const QString& root, const char* name, int aProjects)
{
    std::unique_ptr<ServerProgram> server(startProgram());
    const QString folder = root + QLatin1Char('/') + QString::fromLatin1(name).replace(QLatin1Char(' '), '-');
    Device a(folder, QStringLiteral("A"), server->url, server->token);
    Device b(folder, QStringLiteral("B"), server->url, server->token);
    addProjects(b, QStringLiteral("b"), 1, 10);
    const QString bSent = b.send(SyncAllEvent {});
    addProjects(a, QStringLiteral("a"), 1, aProjects);
    const QString replaced = a.send(SyncProjectsEvent {true});
    QStringList runs;
    for (int i = 0; i < 3; ++i) {
        runs << b.send(SyncAllEvent {});
        runs << a.send(SyncAllEvent {});
    }
    Device c(folder, QStringLiteral("C"), server->url, server->token);
    runs << c.send(SyncAllEvent {});
    const QStringList onServer = serverProjects(*server);
    const QStringList onB = b.projects();
    const int stranded = int(
        std::count_if(onB.cbegin(), onB.cend(), [&onServer](const QString& uuid) { return !onServer.contains(uuid); }));
    std::printf("replace %s (A %d projects): B sent: %s; A's replace: %s\n", name, aProjects, qUtf8Printable(bSent),
        qUtf8Printable(replaced));
    std::printf("  after 3 syncs of B and A and C's first: B's projects the server lacks (stranded) %d/10\n", stranded);
    std::printf("  server %lld (A's %d, B's %d), A %lld, B %lld (B's own %d), C %lld\n",
        static_cast<long long>(onServer.size()), countTagged(onServer, QStringLiteral("a")),
        countTagged(onServer, QStringLiteral("b")), static_cast<long long>(a.projects().size()),
        static_cast<long long>(onB.size()), countTagged(onB, QStringLiteral("b")),
        static_cast<long long>(c.projects().size()));
    std::printf("  runs: %s\n", qUtf8Printable(runs.join(QStringLiteral(", "))));
    std::fflush(stdout);
}

SyncProjectRequestEntity partOf(const QString& tag, int from, int to)
{
    SyncProjectRequestEntity request;
    for (int n = from; n <= to; ++n) {
        SyncProjectEntity project;
        project.uuid = projectUuid(tag, n);
        project.title = QStringLiteral("Объект %1-%2").arg(tag).arg(n);
        project.version = 1;
        request.projects.push_back(project);
    }
    return request;
}

// The answer to a part: "200" or "refused <status>: <text>".
QString sendPart(Device& d, const QString& token, const SyncProjectRequestEntity& request, SyncReplacePart part,
    QString* mark = nullptr)
{
    d.enter();
    try {
        const std::optional<ProjectsEntity> answer
            = TestAwait::await(d.projectsApi->syncProject(token, request, true, std::move(part)));
        if (mark)
            *mark = answer ? answer->replaceFrom : QString();
        return QStringLiteral("200");
    } catch (const RequestRefused& error) {
        return QStringLiteral("refused %1: %2").arg(error.status()).arg(error.reason());
    }
}

void madeUpMarks(const QString& root)
{
    for (const char* mark : {"3", "5", "8"}) {
        std::unique_ptr<ServerProgram> server(startProgram());
        const QString folder = root + QStringLiteral("/mark-") + QString::fromLatin1(mark);
        Device a(folder, QStringLiteral("A"), server->url, server->token);
        Device b(folder, QStringLiteral("B"), server->url, server->token);
        addProjects(b, QStringLiteral("b"), 1, 10);
        b.send(SyncAllEvent {});
        const QString answer = sendPart(
            a, server->token, partOf(QStringLiteral("a"), 1, 1), SyncReplacePart {QString::fromLatin1(mark), true});
        const QStringList onServer = serverProjects(*server);
        std::printf("made-up mark %s on A's last part: %s; B's projects left on the server %d/10, A's %d\n", mark,
            qUtf8Printable(answer), countTagged(onServer, QStringLiteral("b")),
            countTagged(onServer, QStringLiteral("a")));
        std::fflush(stdout);
    }
}

void interleavedReplaces(const QString& root)
{
    std::unique_ptr<ServerProgram> server(startProgram());
    const QString folder = root + QStringLiteral("/interleaved");
    Device a(folder, QStringLiteral("A"), server->url, server->token);
    Device b(folder, QStringLiteral("B"), server->url, server->token);
    QString mark;
    const QString first
        = sendPart(a, server->token, partOf(QStringLiteral("a"), 1, 5), SyncReplacePart {QString(), false}, &mark);
    const QString whole
        = sendPart(b, server->token, partOf(QStringLiteral("b"), 1, 5), SyncReplacePart {QString(), true});
    const QString second = sendPart(a, server->token, partOf(QStringLiteral("a"), 6, 10), SyncReplacePart {mark, true});
    const QStringList onServer = serverProjects(*server);
    std::printf("interleaved: A's first part (a1-5) %s, B's whole replace (b1-5) %s, A's last part (a6-10) %s\n",
        qUtf8Printable(first), qUtf8Printable(whole), qUtf8Printable(second));
    std::printf("  the server holds A's %d and B's %d\n", countTagged(onServer, QStringLiteral("a")),
        countTagged(onServer, QStringLiteral("b")));
    std::fflush(stdout);
}

// ---- Raw HTTP ------------------------------------------------------------------

struct Answer {
    int status = 0;
    QByteArray head;
    QByteArray body;
    qint64 ms = -1;
};

// One request on the connection, waiting for its whole answer (blocking, for any thread).
Answer ask(QTcpSocket& socket, const QByteArray& bytes, int timeoutMs = 600000)
{
    QElapsedTimer clock;
    clock.start();
    Answer answer;
    socket.write(bytes);
    QByteArray received;
    qsizetype end = -1;
    qint64 length = -1;
    while (clock.elapsed() < timeoutMs) {
        if (end < 0 && (end = received.indexOf("\r\n\r\n")) >= 0) {
            answer.head = received.left(end);
            answer.status = received.mid(9, 3).toInt();
            length = 0;
            for (const QByteArray& line : answer.head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
        }
        if (end >= 0 && received.size() >= end + 4 + length) {
            answer.body = received.mid(end + 4, length);
            answer.ms = clock.elapsed();
            return answer;
        }
        if (!socket.waitForReadyRead(int(timeoutMs - clock.elapsed())))
            break;
        received += socket.readAll();
    }
    return answer;
}

Answer askFresh(quint16 port, const QByteArray& bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    socket.waitForConnected(10000);
    return ask(socket, bytes);
}

QByteArray requestOf(const QByteArray& method, const QByteArray& path, const QByteArray& token, const QString& device,
    const QByteArray& body = {}, const QByteArray& headers = {},
    const QByteArray& contentType = "application/x-www-form-urlencoded")
{
    return method + " /api/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token
        + "\r\nx-DeviceInfo: " + QUrl::toPercentEncoding(QStringLiteral(R"({"deviceId":"%1"})").arg(device))
        + "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n"
        + headers + "\r\n" + body;
}

QByteArray firstPage(const QByteArray& token, const QString& device, const QByteArray& acknowledged = "none")
{
    return requestOf("GET", "sync/projects/get", token, device, {}, "x-Sync-Ack: " + acknowledged + "\r\n");
}

QByteArray probeOf(const QByteArray& token)
{
    return "GET /api/user HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
}

QByteArray projectsForm(int from, int to, int version)
{
    QByteArray list = "[";
    for (int i = from; i < to; ++i)
        list += (i > from ? "," : "") + QByteArray(R"({"uuid":"p-)") + QByteArray::number(i) + R"(","version":)"
            + QByteArray::number(version) + R"(,"title":"Квартира )" + QByteArray::number(i)
            + R"(","street":"ул. Ленина","house":"1"})";
    list += ']';
    return "projects=" + QUrl::toPercentEncoding(QString::fromUtf8(list)) + "&v=2&replace=false";
}

qint64 medianOf(std::vector<qint64> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The call on a thread of its own while another account's probes go one after the
// other here: the call's answer, and the probes' waits.
struct Probed {
    Answer answer;
    std::vector<qint64> probes;
};

Probed probedCall(quint16 port, const QByteArray& call, const QByteArray& probeToken)
{
    Probed probed;
    std::atomic<bool> done {false};
    std::thread caller([&] {
        probed.answer = askFresh(port, call);
        done = true;
    });
    while (!done)
        probed.probes.push_back(askFresh(port, probeOf(probeToken)).ms);
    caller.join();
    return probed;
}

int noticesIn(const QByteArray& body)
{
    const auto json = nlohmann::json::parse(body.toStdString(), nullptr, false);
    return json.is_object() ? int(json.value("deletes", nlohmann::json::array()).size()) : -1;
}

qint64 fileBytes(const ServerProgram& server)
{
    qint64 bytes = 0;
    for (const char* suffix : {"", "-wal"})
        bytes += QFileInfo(server.databasePath() + QString::fromLatin1(suffix)).size();
    return bytes;
}

void printProbed(const char* what, const Probed& probed)
{
    std::printf("  %s: %d in %lld ms, %lld B, %d notices; other account's probes: %zu, median %lld ms, slowest %lld "
                "ms\n",
        what, probed.answer.status, static_cast<long long>(probed.answer.ms),
        static_cast<long long>(probed.answer.body.size()), noticesIn(probed.answer.body), probed.probes.size(),
        static_cast<long long>(medianOf(probed.probes)),
        static_cast<long long>(
            probed.probes.empty() ? -1 : *std::max_element(probed.probes.begin(), probed.probes.end())));
    std::fflush(stdout);
}

QByteArray secondAccount(const ServerProgram& server)
{
    // Written into the running program's file (the server reads its accounts per
    // request) by plain statements: opening it as a store would bring it to this
    // build's tables under another build of the program.
    auto c = Connection::open(server.databasePath());
    c->execute(QStringLiteral("INSERT INTO users(login, name, email, phone, type, created_at, password_hash, "
                              "password_salt, password_rounds) VALUES('other@example.com', 'other', "
                              "'other@example.com', '', 1, '2024-01-01T00:00:00.000', '-', '-', 1)"));
    const QByteArray token = ServerSecrets::newToken().toLatin1();
    c->execute(QStringLiteral("INSERT INTO tokens(token_digest, user_id) VALUES(?, ?)"),
        {ServerSecrets::digest(QString::fromLatin1(token)), c->lastInsertId()});
    return token;
}

void deletesAtScale(int count)
{
    std::unique_ptr<ServerProgram> server(startProgram());
    const QByteArray owner = server->token.toLatin1();
    const QByteArray other = secondAccount(*server);
    QTcpSocket desk;
    desk.connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(server->url).port()));
    desk.waitForConnected(10000);
    const quint16 port = quint16(QUrl(server->url).port());
    // 20 devices of the account known before: the one that deletes, a reader, 18 more.
    for (int i = 0; i < 18; ++i)
        askFresh(port, firstPage(owner, QStringLiteral("known-%1").arg(i)));
    askFresh(port, firstPage(owner, QStringLiteral("reader")));
    QElapsedTimer clock;
    clock.start();
    for (int from = 0; from < count; from += 1000)
        ask(desk,
            requestOf("POST", "sync/project", owner, QStringLiteral("desk"),
                projectsForm(from, std::min(count, from + 1000), 1)));
    std::printf("deletes: %d projects sent in %lld ms; server file %lld B\n", count,
        static_cast<long long>(clock.elapsed()), static_cast<long long>(fileBytes(*server)));
    std::fflush(stdout);
    clock.restart();
    std::vector<qint64> deleteWaits;
    for (int i = 0; i < count; ++i) {
        const Answer answer
            = ask(desk, requestOf("DELETE", "sync/project/p-" + QByteArray::number(i), owner, QStringLiteral("desk")));
        deleteWaits.push_back(answer.ms);
        if ((i + 1) % (count / 10) == 0) {
            const Probed probed = probedCall(port, firstPage(owner, QStringLiteral("new-during-%1").arg(i)), other);
            const QByteArray what = QByteArray::number(i + 1) + " deleted, a new device's first page";
            printProbed(what.constData(), probed);
        }
    }
    std::printf("  %d deletes in %lld ms (median %lld ms each); server file %lld B\n", count,
        static_cast<long long>(clock.elapsed()), static_cast<long long>(medianOf(deleteWaits)),
        static_cast<long long>(fileBytes(*server)));
    std::vector<qint64> after;
    for (int i = 0; i < 10; ++i) {
        const Probed probed = probedCall(port, firstPage(owner, QStringLiteral("new-after-%1").arg(i)), other);
        after.push_back(probed.answer.ms);
        if (i == 0)
            printProbed("after the deletes, a new device's first page", probed);
    }
    std::printf("  10 new devices after: median %lld ms, slowest %lld ms\n", static_cast<long long>(medianOf(after)),
        static_cast<long long>(*std::max_element(after.begin(), after.end())));
    std::fflush(stdout);
}

// A device known before the deletes (and still among the account's devices) reads its
// notice pages after the records were written again.
void writtenAgain(int count)
{
    std::unique_ptr<ServerProgram> server(startProgram());
    const QByteArray owner = server->token.toLatin1();
    const quint16 port = quint16(QUrl(server->url).port());
    askFresh(port, firstPage(owner, QStringLiteral("reader")));
    QTcpSocket desk;
    desk.connectToHost(QStringLiteral("127.0.0.1"), port);
    desk.waitForConnected(10000);
    for (int from = 0; from < count; from += 1000)
        ask(desk,
            requestOf("POST", "sync/project", owner, QStringLiteral("desk"),
                projectsForm(from, std::min(count, from + 1000), 1)));
    for (int i = 0; i < count; ++i)
        ask(desk, requestOf("DELETE", "sync/project/p-" + QByteArray::number(i), owner, QStringLiteral("desk")));
    for (int from = 0; from < count; from += 1000)
        ask(desk,
            requestOf("POST", "sync/project", owner, QStringLiteral("desk"),
                projectsForm(from, std::min(count, from + 1000), 2)));
    QTcpSocket reader;
    reader.connectToHost(QStringLiteral("127.0.0.1"), port);
    reader.waitForConnected(10000);
    QByteArray acknowledged = "none";
    int told = 0;
    int pages = 0;
    for (; pages < 10000; ++pages) {
        const Answer answer = ask(reader, firstPage(owner, QStringLiteral("reader"), acknowledged));
        const int notices = noticesIn(answer.body);
        told += std::max(notices, 0);
        acknowledged = "none";
        for (const QByteArray& line : answer.head.split('\n'))
            if (line.toLower().startsWith("x-sync-page:"))
                acknowledged = line.mid(12).trimmed();
        if (notices <= 0)
            break;
    }
    std::printf("written again: %d projects sent, deleted and sent again; the device known before is told of %d "
                "deletes of records that exist (pages walked until one carried none: %d); server file %lld B\n",
        count, told, pages + 1, static_cast<long long>(fileBytes(*server)));
    std::fflush(stdout);
}

void largeCompanyRecord()
{
    std::unique_ptr<ServerProgram> server(startProgram());
    const QByteArray owner = server->token.toLatin1();
    const QByteArray other = secondAccount(*server);
    const quint16 port = quint16(QUrl(server->url).port());
    QByteArray values = "[";
    for (int i = 0; i < 400000; ++i)
        values += QByteArray(i > 0 ? ",\"v" : "\"v") + QByteArray::number(i).rightJustified(16, '0') + '"';
    values += ']';
    nlohmann::json body = nlohmann::json::object();
    body["company"] = (R"({"title":"Ремонт","values":)" + values + '}').toStdString();
    const Answer stored = askFresh(port,
        requestOf("POST", "sync/settings", owner, QStringLiteral("desk"), QByteArray::fromStdString(body.dump()), {},
            "application/json"));
    std::printf("company: a record of %lld B stored: %d\n", static_cast<long long>(body.dump().size()), stored.status);
    std::vector<qint64> probes;
    std::vector<qint64> downloads;
    for (int i = 0; i < 10; ++i) {
        const Probed probed
            = probedCall(port, requestOf("GET", "sync/settings/get", owner, QStringLiteral("desk")), other);
        downloads.push_back(probed.answer.ms);
        probes.insert(probes.end(), probed.probes.begin(), probed.probes.end());
    }
    std::printf("  10 downloads: median %lld ms; other account's probes meanwhile: %zu, median %lld ms, slowest %lld "
                "ms\n",
        static_cast<long long>(medianOf(downloads)), probes.size(), static_cast<long long>(medianOf(probes)),
        static_cast<long long>(probes.empty() ? -1 : *std::max_element(probes.begin(), probes.end())));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.front() == QLatin1String("--program")) {
        g_program = args.at(1);
        args = args.mid(2);
    }
    const QString mode = args.value(0, QStringLiteral("replace"));
    QTemporaryDir root;
    if (mode == QLatin1String("replace")) {
        strandedAfterReplace(root.path(), "in one request", 3);
        strandedAfterReplace(root.path(), "in parts", 60);
        madeUpMarks(root.path());
        interleavedReplaces(root.path());
    } else if (mode == QLatin1String("deletes")) {
        deletesAtScale(args.value(1, QStringLiteral("100000")).toInt());
        writtenAgain(args.value(1, QStringLiteral("100000")).toInt());
    } else if (mode == QLatin1String("rewritten")) {
        writtenAgain(args.value(1, QStringLiteral("100000")).toInt());
    } else if (mode == QLatin1String("company")) {
        largeCompanyRecord();
    } else {
        std::fprintf(stderr,
            "usage: sync_store_driver [--program <path>] replace | deletes [count] | rewritten [count] | company\n");
        return 2;
    }
    return 0;
}
