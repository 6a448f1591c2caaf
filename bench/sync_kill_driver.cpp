// Kills a device's first full sync at a random moment of its download, again and
// again, and counts what a clean sync after each kill leaves on the device. The
// application's server is the tarvik-server program as users run it, on 127.0.0.1 with
// a data folder of its own, and holds the projects another device uploaded; each trial
// is a new device whose sync runs in a child process (this program with --device). The child is killed
// with SIGKILL a random delay after it asked for its first page of projects, below the
// length of one whole download (from that first request to the end of the sync), then
// started again and let finish.
//
//     sync_kill_driver [kills=20] [projects=60] [seed]
//     sync_kill_driver --upload [projects=300] [picture bytes=109000]
//
// Prints the page requests of one whole first sync, one line per trial and "kills
// survived: n/kills" (a trial survives when the
// device ends with every project and as many rooms, works and materials as a device
// whose sync was never killed, and no picture file that no record names). Bounded: every child is killed after 120 s.
//
// With --upload it measures instead one device's uploads of a large set to the server
// program: projects of three rooms each with four pictures (the project's and its
// rooms') of the given size, sent by a full sync, by the sync screen's upload with
// merge (all marked edited again) and by its upload with replace. Prints, per upload,
// its requests, the bytes of their bodies, the largest body, how the run ended and how
// many projects the server then holds.
#include "bench_fixtures.h"
#include "seam_fakes.h"
#include "server_program.h"
#include "sync_bench_fixtures.h"

#include "bloc/sync/bloc/sync_bloc.h"
#include "bloc/sync/bloc/sync_operations_impl.h"
#include "bloc/sync/utils/sync_mutex.h"
#include "bloc/sync/utils/transaction_manager.h"
#include "core/services/clock.h"
#include "data/dao/project_wire_dao.h"
#include "data/internet_storage_impl/repositories_sync/sync_applicabilities_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_materials_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_projects_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_settings_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_steps_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_works_api_impl.h"
#include "data/repository/project_repository.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

using namespace SyncBench;

constexpr int kChildLimitMs = 120000;

DeviceFacts device(const QString& id)
{
    return {{QStringLiteral("deviceId"), DeviceFactValue(id)}};
}

// The child: one full sync of the device whose database is in `folder`.
int runDevice(const QString& folder, const QString& url, const QString& token, const QString& deviceId)
{
    DatabaseProvider provider(DatabasePaths {folder, QString(), QString()});
    PreferenceStore store(folder + QStringLiteral("/preferences.ini"));
    InMemoryCredentialStore credentials;
    auto preferences = std::make_shared<PreferenceStorageImpl>(store, credentials);
    TransactionManager transactions;
    FakeUserSession user;
    SyncMutex mutex;
    FixedClock clock {QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC)};
    RecordingSleeper sleeper;
    FixedRandom random;
    FakeProbe probe;
    UserEntity signedIn;
    signedIn.id = 7;
    signedIn.api_token = token;
    TestAwait::await(preferences->setUser(signedIn));
    user.user = signedIn;
    user.verified = true;
    const auto facts = [deviceId] { return device(deviceId); };
    SyncOperationsImpl::Services services {provider, preferences, transactions,
        std::make_shared<SyncProjectsApiImpl>(url, facts), std::make_shared<SyncWorksApiImpl>(url, facts),
        std::make_shared<SyncStepsApiImpl>(url, facts), std::make_shared<SyncMaterialsApiImpl>(url, facts),
        std::make_shared<SyncApplicabilitiesImpl>(url, facts), nullptr,
        std::make_shared<SyncSettingsApiImpl>(url, facts)};
    auto bloc
        = makeStateHolder<SyncBloc>(SyncBloc::Services {user, std::make_shared<SyncOperationsImpl>(std::move(services)),
            mutex, clock, sleeper, random, probe, QStringLiteral("sync.example.org")});
    bloc->add(SyncAllEvent {});
    settle(*bloc);
    const bool complete = std::holds_alternative<SyncCompleteState>(bloc->state());
    bloc.reset();
    QCoreApplication::processEvents();
    TestAwait::await(provider.close());
    return complete ? 0 : 1;
}

// A new device's folder: an empty database at the current schema and its documents.
void makeDevice(const QString& folder)
{
    QDir().mkpath(folder + QStringLiteral("/home/Documents"));
    auto c = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
    Schema::create(*c);
    c->setUserVersion(Schema::kVersion);
}

// The rows a device holds: projects, rooms, works and materials.
struct Rows {
    int projects = 0;
    int rooms = 0;
    int works = 0;
    int materials = 0;
    bool operator==(const Rows&) const = default;
};

Rows rowsOn(const QString& folder)
{
    auto c = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
    const auto count = [&c](const char* table) {
        return c->query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
            .front()
            .value(QStringLiteral("n"))
            .toInt();
    };
    return {count("Project"), count("Room"), count("Work"), count("Material")};
}

// The picture files of the program's own names ("<uuid> - <number>.<ext>") anywhere
// under the device's home, and how many of them no project or room names.
struct Pictures {
    int files = 0;
    int unnamed = 0;
};

Pictures picturesOn(const QString& folder)
{
    auto c = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
    QSet<QString> named;
    for (const SqlRow& row : c->query(QStringLiteral("SELECT photo AS name FROM Project UNION SELECT photo FROM Room")))
        named.insert(PhotoFile::shortName(row.value(QStringLiteral("name")).toString()));
    static const QRegularExpression own(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12} - [0-9]+\\.[A-Za-z0-9]+$"));
    Pictures pictures;
    QDirIterator files(folder + QStringLiteral("/home"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString name = QFileInfo(files.next()).fileName();
        if (!own.match(name).hasMatch())
            continue;
        ++pictures.files;
        if (!named.contains(name))
            ++pictures.unnamed;
    }
    return pictures;
}

// The device's log names every request it sends: the page requests are counted there.
const QByteArray kPagePath = "/api/sync/projects/get";

struct Child {
    QProcess process;
    QByteArray log;
    Child(const QString& folder, const QString& url, const QString& token, const QString& deviceId)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(
            QCoreApplication::applicationFilePath(), {QStringLiteral("--device"), folder, url, token, deviceId});
        process.waitForStarted();
    }

    qsizetype pagesAsked()
    {
        log += process.readAllStandardError();
        return log.count(kPagePath);
    }
};

bool waitFor(Child& child, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && child.process.state() != QProcess::NotRunning)
        child.process.waitForFinished(std::min<qint64>(5, ms - clock.elapsed()));
    child.pagesAsked();
    return child.process.state() == QProcess::NotRunning;
}

// Waits until the device has asked for its first page of projects; false when the
// process ended first.
bool waitForDownload(Child& child)
{
    QElapsedTimer clock;
    clock.start();
    while (child.pagesAsked() == 0 && clock.elapsed() < kChildLimitMs && child.process.state() != QProcess::NotRunning)
        child.process.waitForReadyRead(5);
    return child.pagesAsked() > 0;
}

bool runToEnd(Child& child)
{
    const bool ended = waitFor(child, kChildLimitMs);
    if (!ended) {
        child.process.kill();
        child.process.waitForFinished();
    }
    return ended && child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0;
}

int drive(int kills, int projects, unsigned seed)
{
    QStandardPaths::setTestModeEnabled(true);
    writePictures();
    ServerProgram server;
    if (server.url.isEmpty()) {
        std::fprintf(stderr, "the server program did not start: %s\n", TARVIK_SERVER_PROGRAM);
        return 2;
    }
    const QString& token = server.token;
    {
        // Another device's projects on the server.
        BenchDatabase source {[projects](Connection& t) {
            insertCatalogue(t);
            for (int p = 1; p <= projects; ++p)
                insertProject(t, p, 3);
        }};
        ProjectWireDao wire(*source.provider);
        SyncProjectRequestEntity request;
        // Each project and room with a picture of its own, as the program sends them.
        QFile png(QDir(PhotoFile::documentsFolder()).filePath(QStringLiteral("p.png")));
        png.open(QIODevice::ReadOnly);
        const QString picture = QString::fromLatin1(png.readAll().toBase64());
        for (int p = 1; p <= projects; ++p) {
            const ProjectEntity project = *TestAwait::await(ProjectRepository(*source.provider).getProject(p));
            SyncProjectEntity record = TestAwait::await(wire.read(project)).record;
            record.photo = picture;
            if (record.rooms)
                for (auto& room : *record.rooms)
                    if (room)
                        room->photo = picture;
            request.projects.push_back(std::move(record));
        }
        SyncProjectsApiImpl other(server.url, [] { return device(QStringLiteral("source")); });
        TestAwait::await(other.syncProject(token, request, false));
        TestAwait::await(source.provider->close());
    }
    QTemporaryDir root;
    std::mt19937 random(seed);

    // One whole first sync, to know how long its download lasts and what it leaves.
    const QString calibration = root.filePath(QStringLiteral("calibration"));
    makeDevice(calibration);
    QElapsedTimer clock;
    clock.start();
    Child whole(calibration, server.url, token, QStringLiteral("calibration"));
    const bool downloading = waitForDownload(whole);
    const qint64 startMs = clock.elapsed();
    const bool wholeOk = runToEnd(whole) && downloading;
    const qint64 spanMs = clock.elapsed() - startMs;
    const Rows full = rowsOn(calibration);
    std::printf("one whole first sync: %lld ms, its download %lld ms, %s, %lld page requests, %d/%d projects, %d "
                "rooms, %d works, %d materials\n",
        static_cast<long long>(clock.elapsed()), static_cast<long long>(spanMs), wholeOk ? "complete" : "failed",
        static_cast<long long>(whole.pagesAsked()), full.projects, projects, full.rooms, full.works, full.materials);
    if (!wholeOk || full.projects != projects)
        return 2;

    int survived = 0;
    int killedMidway = 0;
    for (int k = 1; k <= kills; ++k) {
        const QString folder = root.filePath(QStringLiteral("device-%1").arg(k));
        const QString id = QStringLiteral("device-%1").arg(k);
        makeDevice(folder);
        const int delayMs = std::uniform_int_distribution<int>(0, int(spanMs))(random);
        Child first(folder, server.url, token, id);
        const bool endedBefore = !waitForDownload(first) || waitFor(first, delayMs);
        if (!endedBefore) {
            first.process.kill();
            first.process.waitForFinished();
            ++killedMidway;
        }
        const qsizetype pages = first.pagesAsked();
        const Rows atKill = rowsOn(folder);
        const int unnamedAtKill = picturesOn(folder).unnamed;
        Child again(folder, server.url, token, id);
        const bool cleanOk = runToEnd(again);
        const Rows after = rowsOn(folder);
        const Pictures pictures = picturesOn(folder);
        if (after == full && pictures.unnamed == 0)
            ++survived;
        std::printf("trial %2d: kill %5d ms into the download%s, %lld page requests, %2d projects at the kill, "
                    "%d pictures named by no record at the kill, clean sync %s, %d/%d projects, %d/%d rooms, %d/%d "
                    "works, %d/%d materials, %d pictures (%d named by no record)\n",
            k, delayMs, endedBefore ? " (the sync had ended)" : "", static_cast<long long>(pages), atKill.projects,
            unnamedAtKill, cleanOk ? "complete" : "failed", after.projects, projects, after.rooms, full.rooms,
            after.works, full.works, after.materials, full.materials, pictures.files, pictures.unnamed);
        std::fflush(stdout);
    }
    std::printf(
        "kills survived: %d/%d (%d killed during the download), seed %u\n", survived, kills, killedMidway, seed);
    return survived == kills ? 0 : 1;
}

// The project client of a device, counting the uploads it sends and their bodies' bytes
// as the form the client posts.
struct CountingProjectsApi : SyncProjectsApi {
    std::shared_ptr<SyncProjectsApiImpl> real;
    int requests = 0;
    qint64 bytes = 0;
    qint64 largest = 0;

    QCoro::Task<std::optional<ProjectsEntity>> syncProjectsGet(QString token, QString acknowledged) override
    {
        return real->syncProjectsGet(std::move(token), std::move(acknowledged));
    }
    QCoro::Task<std::optional<ProjectsEntity>> syncProject(
        QString token, SyncProjectRequestEntity request, bool replace, std::optional<SyncReplacePart> part) override
    {
        SyncApiClient::FormFields fields = request.formFields();
        fields.append(
            std::make_pair(QStringLiteral("replace"), replace ? QStringLiteral("true") : QStringLiteral("false")));
        const qint64 body = SyncApiClient::formBody(fields).size();
        ++requests;
        bytes += body;
        largest = std::max(largest, body);
        return real->syncProject(std::move(token), std::move(request), replace, std::move(part));
    }
    QCoro::Task<bool> syncProjectDelete(QString token, QString uuid) override
    {
        return real->syncProjectDelete(std::move(token), std::move(uuid));
    }
};

int serverProjects(const QString& data)
{
    auto c = Connection::open(data + QStringLiteral("/server.sqlite"));
    return c->query(QStringLiteral("SELECT COUNT(*) AS n FROM sync_records WHERE kind = 'projects'"))
        .front()
        .value(QStringLiteral("n"))
        .toInt();
}

QString endOf(const SyncState& state)
{
    if (const auto* error = std::get_if<SyncErrorState>(&state))
        return QStringLiteral("error \"") + error->message + QLatin1Char('"');
    if (std::holds_alternative<SyncCompleteState>(state))
        return QStringLiteral("SyncCompleteState");
    if (std::holds_alternative<SyncProjectState>(state))
        return QStringLiteral("SyncProjectState (complete)");
    return QStringLiteral("another state");
}

int measureUpload(int projects, int pictureBytes)
{
    QStandardPaths::setTestModeEnabled(true);
    ServerProgram server;
    if (server.url.isEmpty()) {
        std::fprintf(stderr, "the server program did not start: %s\n", TARVIK_SERVER_PROGRAM);
        return 2;
    }
    // The pictures: bytes no picture reader decodes, sent at their size.
    const QString documents = PhotoFile::documentsFolder();
    QDir().mkpath(documents);
    std::mt19937 random(7);
    for (const char* name : {"p.png", "r.png"}) {
        QByteArray bytes(pictureBytes, Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random() & 0xff);
        QFile file(QDir(documents).filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 2;
    }
    BenchDatabase uploader {[projects](Connection& t) {
        insertCatalogue(t);
        for (int p = 1; p <= projects; ++p)
            insertProject(t, p, 3);
    }};
    PreferenceStore store(QDir(documents).filePath(QStringLiteral("preferences.ini")));
    InMemoryCredentialStore credentials;
    auto preferences = std::make_shared<PreferenceStorageImpl>(store, credentials);
    TransactionManager transactions;
    FakeUserSession user;
    SyncMutex mutex;
    FixedClock clock {QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC)};
    RecordingSleeper sleeper;
    FixedRandom randomSource;
    FakeProbe probe;
    UserEntity signedIn;
    signedIn.id = 7;
    signedIn.api_token = server.token;
    TestAwait::await(preferences->setUser(signedIn));
    user.user = signedIn;
    user.verified = true;
    const auto facts = [] { return device(QStringLiteral("uploader")); };
    auto counting = std::make_shared<CountingProjectsApi>();
    counting->real = std::make_shared<SyncProjectsApiImpl>(server.url, facts);
    const QString url = server.url;
    SyncOperationsImpl::Services services {*uploader.provider, preferences, transactions, counting,
        std::make_shared<SyncWorksApiImpl>(url, facts), std::make_shared<SyncStepsApiImpl>(url, facts),
        std::make_shared<SyncMaterialsApiImpl>(url, facts), std::make_shared<SyncApplicabilitiesImpl>(url, facts),
        nullptr, std::make_shared<SyncSettingsApiImpl>(url, facts)};
    auto bloc
        = makeStateHolder<SyncBloc>(SyncBloc::Services {user, std::make_shared<SyncOperationsImpl>(std::move(services)),
            mutex, clock, sleeper, randomSource, probe, QStringLiteral("sync.example.org")});
    QList<SyncState> seen;
    QObject::connect(bloc.get(), &StateHolder::changed, [&] { seen << bloc->state(); });
    const QString file = uploader.dir.path() + QLatin1Char('/') + DatabaseProvider::kFileName;
    const auto edited = [&file] {
        return Connection::open(file)
            ->query(QStringLiteral("SELECT COUNT(*) AS n FROM Project WHERE isEdited > 0"))
            .front()
            .value(QStringLiteral("n"))
            .toInt();
    };
    std::printf("%d projects, 4 pictures of %d bytes each (%.2f MB of pictures)\n", projects, pictureBytes,
        double(projects) * 4 * pictureBytes / 1e6);
    bool allComplete = true;
    const auto run = [&](const char* name, SyncEvent event) {
        counting->requests = 0;
        counting->bytes = 0;
        counting->largest = 0;
        seen.clear();
        QElapsedTimer timer;
        timer.start();
        bloc->add(std::move(event));
        settle(*bloc);
        bool complete = false;
        for (const SyncState& state : seen)
            complete = complete || std::holds_alternative<SyncCompleteState>(state);
        allComplete = allComplete && complete && !std::holds_alternative<SyncErrorState>(bloc->state());
        std::printf("%s: %d upload requests, %.2f MB of bodies, the largest %.2f MB, %lld ms; ends %s; the server "
                    "holds %d projects, %d still marked edited here\n",
            name, counting->requests, double(counting->bytes) / 1e6, double(counting->largest) / 1e6,
            static_cast<long long>(timer.elapsed()), qPrintable(endOf(bloc->state())),
            serverProjects(server.data.path()), edited());
        std::fflush(stdout);
    };
    run("full sync", SyncAllEvent {});
    Connection::open(file)->execute(QStringLiteral("UPDATE Project SET isEdited = 1, version = version + 1"));
    run("sync screen, upload and merge (all edited again)", SyncProjectsEvent {false});
    run("sync screen, upload with replace", SyncProjectsEvent {true});
    bloc.reset();
    QCoreApplication::processEvents();
    TestAwait::await(uploader.provider->close());
    return allComplete ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args.at(1) == QLatin1String("--device"))
        return runDevice(args.at(2), args.at(3), args.at(4), args.at(5));
    if (args.size() > 1 && args.at(1) == QLatin1String("--upload"))
        return measureUpload(args.size() > 2 ? std::clamp(args.at(2).toInt(), 1, 5000) : 300,
            args.size() > 3 ? std::clamp(args.at(3).toInt(), 1, 64 * 1024 * 1024) : 109000);
    const int kills = args.size() > 1 ? args.at(1).toInt() : 20;
    const int projects = args.size() > 2 ? args.at(2).toInt() : 60;
    const unsigned seed = args.size() > 3 ? args.at(3).toUInt() : std::random_device {}();
    if (kills < 1 || kills > 100 || projects < 1 || projects > 1000) {
        std::fprintf(stderr, "usage: sync_kill_driver [kills 1-100] [projects 1-1000] [seed]\n");
        return 2;
    }
    return drive(kills, projects, seed);
}
