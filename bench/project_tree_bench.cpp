// A project of 20 rooms with 100 work lines and 50 material lines each:
// recalculating its totals (target: under 30 ms) and storing a copy of it with all
// its rows (target: under 150 ms).
#include "await_task.h"
#include "bench_compare.h"
#include "bloc/project/project_bloc.h"
#include "core/services/project_totals.h"
#include "data/dao/project_tree_dao.h"
#include "data/dao/record_statements.h"
#include "data/repository/project_repository.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"

#include <QApplication>
#include <QTemporaryDir>

#include <ctime>

#include <benchmark/benchmark.h>

namespace {

// Writes one large project straight through a connection, then times two operations on it.
// providerWithProject fills the file and returns a provider for it along with the project id. Both
// benchmarks load the project through ProjectRepository, then pass it to ProjectTotals or copy it
// through ProjectTreeDao. This helper builds a row from a record's field definition and returns
// the id that child rows store as their parent link, so parents must be inserted before their
// children.
template <typename Fields>
qint64 insert(Connection& c, const Fields& record)
{
    return c.insert(Fields::definition().table(), RecordStatements::toRow(Fields::definition(), record));
}

// A database at the current version holding one project with its rooms and lines.
std::unique_ptr<DatabaseProvider> providerWithProject(const QString& folder, qint64& projectId)
{
    {
        // The file name is the provider's own, so the provider made below for the same folder
        // refers to this database. The inner scope ends this connection's life first.
        auto connection = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
        Schema::create(*connection);
        // A new SQLite file has user version 0, so the version is recorded here for the file to
        // count as current.
        connection->setUserVersion(Schema::kVersion);
        // One transaction covers all 3,021 rows (1 project, 20 rooms, 2,000 works, 1,000
        // materials), which avoids a commit per insert.
        connection->transaction([&](Connection& c) {
            ProjectEntity project = ProjectBloc::blankProject();
            project.title = QStringLiteral("Квартира на Ленина");
            project.save();
            projectId = insert<ProjectFields>(c, project);
            for (int r = 0; r < 20; ++r) {
                RoomEntity room;
                room.project = projectId;
                room.projectUUID = project.uuid;
                room.title = QStringLiteral("Комната %1").arg(r);
                room.squareFloor = 10.0 + r;
                room.save();
                const qint64 roomId = insert<RoomFields>(c, room);
                for (int w = 0; w < 100; ++w) {
                    WorkEntity work;
                    work.room = roomId;
                    work.roomUUID = room.uuid;
                    work.projectUUID = project.uuid;
                    work.title = QStringLiteral("Работа %1").arg(w);
                    // Cycles through 0 to 8, so the works of a room spread over nine values: 0
                    // occurs 12 times in 100 lines, the others 11 times.
                    work.applicability = w % 9;
                    work.count = 1.5 + w;
                    work.price = 100.0 + w;
                    work.save();
                    insert<WorkFields>(c, work);
                }
                for (int m = 0; m < 50; ++m) {
                    MaterialEntity material;
                    material.room = roomId;
                    material.project = projectId;
                    material.title = QStringLiteral("Материал %1").arg(m);
                    // The first material has a count of 0 and the last 14.7, so the totals also
                    // meet a line that adds nothing.
                    material.count = 0.3 * m;
                    material.price = 50.0 + m;
                    material.save();
                    insert<MaterialFields>(c, material);
                }
            }
        });
    }
    return std::make_unique<DatabaseProvider>(DatabasePaths {folder, QString(), QString()});
}

void BM_RecalculateProject(benchmark::State& state)
{
    QTemporaryDir dir;
    qint64 projectId = 0;
    auto provider = providerWithProject(dir.path(), projectId);
    auto project
        = std::make_shared<ProjectEntity>(*TestAwait::await(ProjectRepository(*provider).getProject(projectId)));
    for (auto _ : state) {
        const bool stored = TestAwait::await(ProjectTotals::recalculate(*provider, project));
        // The expected 50 is not the number of rows: there are 1,000 material rows, but the same
        // 50 titles repeat in each of the 20 rooms.
        if (!stored || project->materialCount != 50)
            state.SkipWithError("the totals were not stored");
    }
}
BENCHMARK(BM_RecalculateProject)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_StoreProjectCopy(benchmark::State& state)
{
    QTemporaryDir dir;
    qint64 projectId = 0;
    auto provider = providerWithProject(dir.path(), projectId);
    ProjectTreeDao tree(*provider);
    const ProjectEntity source = *TestAwait::await(ProjectRepository(*provider).getProject(projectId));
    for (auto _ : state) {
        ProjectEntity copy = ProjectBloc::copyOf(source);
        copy.save();
        const qint64 copyId = TestAwait::await(tree.storeProjectCopy(copy, projectId));
        state.PauseTiming();
        // Each copy is removed with the timer paused. Otherwise the database would grow by a whole
        // project per round and later rounds would work on a larger file.
        TestAwait::await(tree.deleteProject(copyId));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreProjectCopy)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name when the application object is built, so this must come before
    // it. The offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Europe/Moscow"); // a named zone: local-time conversions stay cheap
    tzset();
    QApplication app(argc, argv);
    return BenchCompare::run(argc, argv);
}
