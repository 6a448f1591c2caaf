// Loading an estimate: 20 rooms of 100 works and 50 material lines each, the totals
// recalculated and stored, up to the loaded state (target: under 50 ms).
#include "await_task.h"
#include "bloc/estimate/estimate_bloc.h"
#include "data/dao/record_statements.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kProjectId = 1;
constexpr int kRooms = 20;

template <typename E>
void insertRecord(Connection& t, const E& entity)
{
    using F = typename E::Fields;
    t.insert(F::definition().table(), RecordStatements::toRow(F::definition(), static_cast<const F&>(entity)));
}

void fillDatabase(const QString& folder)
{
    auto c = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
    Schema::create(*c);
    c->setUserVersion(Schema::kVersion);
    c->transaction([](Connection& t) {
        t.execute(QStringLiteral("INSERT INTO Project (id, title, uuid, percent, percentExec, boostCoefficient) "
                                 "VALUES (?, 'Flat', ?, 5, 30, 10)"),
            {kProjectId, QStringLiteral("0c6f5a55-1d7e-4b0e-8d0f-6b1b2b8c9a10")});
        for (int s = 0; s < 9; ++s)
            t.execute(
                QStringLiteral("INSERT INTO SettingApplicability (title, uuid, sort, dateUpdate) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("Section %1").arg(s), QStringLiteral("section-%1").arg(s), 9 - s,
                    QStringLiteral("2024-03-05T14:07:09.120")});
        for (int r = 1; r <= kRooms; ++r) {
            insertRecord(t,
                RoomEntity({.id = r,
                    .project = kProjectId,
                    .title = QStringLiteral("Room %1").arg(r),
                    .squareFloor = 20.0,
                    .uuid = QStringLiteral("room-%1").arg(r)}));
            for (int i = 0; i < 100; ++i)
                insertRecord(t,
                    WorkEntity({.room = r,
                        .title = QStringLiteral("Work %1").arg(i),
                        .type = 0,
                        .applicability = 0,
                        .applicability_uuid = QStringLiteral("section-%1").arg(i % 9),
                        .measurement = 0,
                        .count = 10.5,
                        .price = 450.0,
                        .uuid = QStringLiteral("w-%1-%2").arg(r).arg(i)}));
            for (int i = 0; i < 50; ++i)
                insertRecord(t,
                    MaterialEntity({.room = r,
                        .project = kProjectId,
                        .title = QStringLiteral("Material %1").arg(i),
                        .measurement = 0,
                        .unit = QStringLiteral("kg"),
                        .count = 2.5,
                        .price = 99.9,
                        .uuid = QStringLiteral("m-%1-%2").arg(r).arg(i)}));
        }
    });
}

void settle(EstimateBloc& bloc)
{
    while (bloc.runningHandlers() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_EstimateLoad(benchmark::State& state)
{
    QTemporaryDir dir;
    fillDatabase(dir.path());
    DatabaseProvider provider(DatabasePaths {dir.path(), QString(), QString()});
    auto bloc = makeStateHolder<EstimateBloc>(provider);
    bloc->add(EstimateInitEvent {kProjectId});
    settle(*bloc);
    if (!bloc->works() || bloc->works()->size() != kRooms * 100 || bloc->materials()->size() != kRooms * 50) {
        state.SkipWithError("the estimate did not load completely");
        return;
    }
    for (auto _ : state) {
        bloc->add(EstimateInitEvent {kProjectId});
        settle(*bloc);
    }
    bloc.reset();
    QCoreApplication::processEvents();
    TestAwait::await(provider.close());
}
BENCHMARK(BM_EstimateLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
