// Database worker round trip and bulk reading of rows into entities.
#include "await_task.h"
#include "bench_compare.h"
#include "data/repository/delete_repository.h"
#include "data/sqlite/database.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The file lives in the caller's folder, so callers declare the temporary folder before the
// database: the handle goes first, then the folder is removed.
std::shared_ptr<Database> openBenchDatabase(const QString& folder)
{
    auto db = TestAwait::await(Database::open(folder + QStringLiteral("/bench.db")));
    TestAwait::await(db->run([](Connection& c) {
        c.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS Deletes (id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT, uuid TEXT)"));
    }));
    return db;
}

void BM_WorkerRoundTrip(benchmark::State& state)
{
    QTemporaryDir dir;
    auto db = openBenchDatabase(dir.path());
    // One coroutine awaits job after job, as a screen's handler would.
    auto loop = [&]() -> QCoro::Task<> {
        // The measured loop is inside the coroutine, so TestAwait is entered once per run and its
        // cost is not added to each round trip.
        for (auto _ : state) {
            const int version = co_await db->run([](Connection& c) { return c.userVersion(); });
            benchmark::DoNotOptimize(version);
        }
    };
    TestAwait::await(loop(), 600000);
}
BENCHMARK(BM_WorkerRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Read10000RowsIntoEntities(benchmark::State& state)
{
    QTemporaryDir dir;
    auto db = openBenchDatabase(dir.path());
    TestAwait::await(db->run([](Connection& c) {
        // One transaction for all rows, so the setup commits once instead of 10,000 times.
        c.transaction([](Connection& t) {
            // Padding keeps the uuids distinct and equally long: row 42 ends in 000000000042.
            for (int i = 0; i < 10000; ++i)
                t.execute(QStringLiteral("INSERT INTO Deletes (type, uuid) VALUES (?, ?)"),
                    {QStringLiteral("works"),
                        QStringLiteral("0b7f4c52-1a3e-4e8e-9d0f-%1").arg(i, 12, 10, QLatin1Char('0'))});
        });
    }));
    for (auto _ : state) {
        // Query and mapping run inside the job, so each timing covers both and the return of the
        // list.
        auto entities = TestAwait::await(db->run([](Connection& c) {
            QList<DeleteEntity> list;
            for (const SqlRow& row : c.query(QStringLiteral("SELECT * FROM Deletes")))
                list.push_back(DeleteRepository::fromMap(row));
            return list;
        }));
        benchmark::DoNotOptimize(entities);
    }
}
BENCHMARK(BM_Read10000RowsIntoEntities)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin while being constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return BenchCompare::run(argc, argv);
}
