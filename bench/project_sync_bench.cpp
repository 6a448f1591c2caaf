// The project sync's own work: one project's server record built from the local
// records (5 rooms of 20 works, 10 materials and 2 openings, small pictures), and the
// merge of a downloaded page of 100 projects of 3 such rooms into a fresh database
// (the page read from its JSON text included).
#include "bench_fixtures.h"
#include "sync_bench_fixtures.h"

#include "bloc/sync/bloc/project_sync.h"
#include "core/services/storage_space.h"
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

using namespace SyncBench;

// Times the two directions of a project sync on throwaway databases. For the upload side, stored
// rows are turned into one wire record by ProjectSync. For the download side, pageText sends
// similar rows through ProjectWireDao once to get JSON text, and each round parses that text and
// gives the page to SyncProjects. Every database gets its catalogue before anything else, and
// TestAwait blocks until each task ends, so a round covers finished work.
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
    // A loopback address, so a request made through this object would stay on the machine.
    SyncProjectsApiImpl api(QStringLiteral("http://127.0.0.1:9"), [] { return DeviceFacts {}; });
    VolumeStorageSpace space;
    ProjectSync sync(*db.provider, preferences, api, space);
    // The dereference relies on the project inserted above with id 1. Loading it here keeps that
    // read out of the measured time.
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
    // The text is copied out of the temporary dump, so it stays valid after the database and the
    // JSON tree are gone.
    return QByteArray::fromStdString(page.dump());
}

void BM_DownloadAndMerge100Projects(benchmark::State& state)
{
    const QByteArray text = pageText();
    for (auto _ : state) {
        state.PauseTiming();
        // A merge fills its database, so a reused one would already hold the 100 projects in the
        // second round. Creating it is setup and runs with the timer paused.
        auto db = std::make_unique<BenchDatabase>([](Connection& t) { insertCatalogue(t); });
        state.ResumeTiming();
        ProjectsEntity page = ProjectsEntity::fromJson(SyncJson::Json::parse(text.constData()));
        // The page is moved into the merge, which is why each round has to parse the text again.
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
