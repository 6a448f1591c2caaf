// Loading an estimate: 20 rooms of 100 works and 50 material lines each, the totals
// recalculated and stored, up to the loaded state (target: under 50 ms).
#include "bench_fixtures.h"
#include "bloc/estimate/estimate_bloc.h"

namespace {

// Seeds a database with one project and times how long the estimate holder takes to settle after a
// load event for it. One untimed load runs first and its row counts are checked, so the timed
// loads repeat on a holder that already has its data. The project id and the room count are shared
// by the seeding and the check, which keeps the stored rows and the expected totals in step.
constexpr qint64 kProjectId = 1;
constexpr int kRooms = 20;

void fillEstimate(Connection& t)
{
    t.execute(QStringLiteral("INSERT INTO Project (id, title, uuid, percent, percentExec, boostCoefficient) "
                             "VALUES (?, 'Flat', ?, 5, 30, 10)"),
        {kProjectId, QStringLiteral("0c6f5a55-1d7e-4b0e-8d0f-6b1b2b8c9a10")});
    insertSections(t);
    for (int r = 1; r <= kRooms; ++r) {
        // The id is set by hand because the works and materials below refer to their room by the
        // same r.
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
}

void BM_EstimateLoad(benchmark::State& state)
{
    BenchDatabase db(fillEstimate);
    auto bloc = makeStateHolder<EstimateBloc>(*db.provider);
    bloc->add(EstimateInitEvent {kProjectId});
    settle(*bloc);
    // 20 rooms give 2,000 works and 1,000 materials. Any other count ends the benchmark before the
    // timing, so that a partial load is not reported as a fast one.
    if (!bloc->works() || bloc->works()->size() != kRooms * 100 || bloc->materials()->size() != kRooms * 50) {
        state.SkipWithError("the estimate did not load completely");
        return;
    }
    timeEvent(state, *bloc, EstimateInitEvent {kProjectId});
    db.close(bloc);
}
BENCHMARK(BM_EstimateLoad)->Apply(inMillisecondsOverFiveRuns);

} // namespace

TARVIK_BENCHMARK_MAIN()
