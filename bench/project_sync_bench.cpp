// The project sync's own work: one project's server record built from the local
// records (5 rooms of 20 works, 10 materials and 2 openings, small pictures), and the
// merge of a downloaded page of 100 projects of 3 such rooms into a fresh database
// (the page read from its JSON text included).
#include "bench_fixtures.h"

#include "bloc/sync/bloc/project_sync.h"
#include "data/internet_storage_impl/helpers_sync/sync_projects.h"
#include "data/internet_storage_impl/repositories_sync/sync_projects_api_impl.h"
#include "data/repository/project_repository.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_page_entities.h"
#include "ground/photo_file.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

namespace {

QString uuidOf(int kind, int n)
{
    return QStringLiteral("%1-0000-4000-8000-%2").arg(kind, 8, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'));
}

// Project `p` with `rooms` rooms, each with 20 works, 10 materials and 2 openings.
void insertProject(Connection& t, int p, int rooms)
{
    t.execute(QStringLiteral("INSERT INTO Project(id, uuid, title, version, isEdited, workSum, materialSum, "
                             "projectSquare, projectSum, status, photo) VALUES(?, ?, ?, 1, 1, 0, 0, 0, 0, 0, 'p.png')"),
        {p, uuidOf(1, p), QStringLiteral("Project %1").arg(p)});
    for (int r = 0; r < rooms; ++r) {
        const int room = p * 100 + r;
        t.execute(QStringLiteral("INSERT INTO Room(id, project, projectUUID, uuid, title, photo, materialCount, "
                                 "materialSum) VALUES(?, ?, ?, ?, ?, 'r.png', 10, 100)"),
            {room, p, uuidOf(1, p), uuidOf(2, room), QStringLiteral("Room %1").arg(r)});
        for (int w = 0; w < 20; ++w)
            t.execute(QStringLiteral("INSERT INTO Work(room, uuid, title, settingWork, count, price, roomUUID, "
                                     "projectUUID) VALUES(?, ?, 'Work', ?, 2.5, 100.0, ?, ?)"),
                {room, uuidOf(3, room * 100 + w), w + 1, uuidOf(2, room), uuidOf(1, p)});
        for (int m = 0; m < 10; ++m)
            t.execute(QStringLiteral("INSERT INTO Material(room, project, uuid, title, settingMaterial, count, price) "
                                     "VALUES(?, ?, ?, 'Material', ?, 3.0, 50.0)"),
                {room, p, uuidOf(4, room * 100 + m), m + 1});
        for (int h = 0; h < 2; ++h)
            t.execute(QStringLiteral("INSERT INTO Hole(room, uuid, type, width, height) VALUES(?, ?, 0, 1.2, 1.5)"),
                {room, uuidOf(5, room * 100 + h)});
    }
}

void insertCatalogue(Connection& t)
{
    for (int w = 1; w <= 20; ++w)
        t.execute(
            QStringLiteral("INSERT INTO SettingWork(id, uuid, title, version, isEdited) VALUES(?, ?, 'Work', 1, 0)"),
            {w, uuidOf(6, w)});
    for (int m = 1; m <= 10; ++m)
        t.execute(
            QStringLiteral("INSERT INTO SettingMaterial(id, uuid, title) VALUES(?, ?, 'Material')"), {m, uuidOf(7, m)});
}

void writePictures()
{
    QStandardPaths::setTestModeEnabled(true);
    const QString folder = PhotoFile::documentsFolder();
    QDir().mkpath(folder);
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(QDir(folder).filePath(QStringLiteral("p.png")));
    image.save(QDir(folder).filePath(QStringLiteral("r.png")));
}

void BM_ProjectRecord(benchmark::State& state)
{
    writePictures();
    BenchDatabase db([](Connection& t) {
        insertCatalogue(t);
        insertProject(t, 1, 5);
    });
    PreferenceStore store(db.dir.path() + QStringLiteral("/preferences.ini"));
    InMemoryCredentialStore credentials;
    PreferenceStorageImpl preferences(store, credentials);
    SyncProjectsApiImpl api(QStringLiteral("http://127.0.0.1:9"), [] { return DeviceFacts {}; });
    ProjectSync sync(*db.provider, preferences, api);
    const ProjectEntity project = *TestAwait::await(ProjectRepository(*db.provider).getProject(1));
    for (auto _ : state) {
        SyncProjectEntity record = TestAwait::await(sync.GetSyncProjectByProjectEntity(project));
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_ProjectRecord)->Apply(inMillisecondsOverFiveRuns);

// The page the server would send: the records of 100 projects of 3 rooms, as JSON text.
QByteArray pageText()
{
    BenchDatabase db([](Connection& t) {
        insertCatalogue(t);
        for (int p = 1; p <= 100; ++p)
            insertProject(t, p, 3);
    });
    ProjectWireDao wire(*db.provider);
    SyncJson::Json projects = SyncJson::Json::array();
    for (int p = 1; p <= 100; ++p) {
        const ProjectEntity project = *TestAwait::await(ProjectRepository(*db.provider).getProject(p));
        projects.push_back(TestAwait::await(wire.read(project)).record.toJson());
    }
    SyncJson::Json page = SyncJson::Json::object();
    page["projects"] = projects;
    page["deletes"] = SyncJson::Json::array();
    page["total"] = 0;
    TestAwait::await(db.provider->close());
    return QByteArray::fromStdString(page.dump());
}

void BM_DownloadAndMerge100Projects(benchmark::State& state)
{
    const QByteArray text = pageText();
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<BenchDatabase>([](Connection& t) { insertCatalogue(t); });
        state.ResumeTiming();
        ProjectsEntity page = ProjectsEntity::fromJson(SyncJson::Json::parse(text.constData()));
        SyncProjects merge(*db->provider, std::move(page), QString());
        const SyncProjects::Result result = TestAwait::await(merge.sync(), 60000);
        if (result.merged.size() != 100)
            state.SkipWithError("not every project merged");
        state.PauseTiming();
        TestAwait::await(db->provider->close());
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DownloadAndMerge100Projects)->Apply(inMillisecondsOverFiveRuns);

} // namespace

TARVIK_BENCHMARK_MAIN()
