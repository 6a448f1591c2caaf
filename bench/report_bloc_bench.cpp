// The act holder on a real database file: opening a 300-work act in 20 rooms (target:
// under 30 ms) and exporting a 200-work act as PDF, from the event to the written
// file (target: under 100 ms).
#include "bench_fixtures.h"
#include "bloc/report/report_bloc.h"
#include "core/helpers/pdf/pdf_flow.h"
#include "core/services/clock.h"

#include <QFile>

namespace {

// Seeds a database with one act and times two events sent to ReportBloc, opening the act and
// exporting it. fillAct supplies the rows, settle waits for the holder to finish the first
// opening, and timeEvent then drives the measured event. The export works on the act that the
// holder has open, so the opening must settle before the send event goes out.
constexpr int kRooms = 20;

// Project 1 with act 1 holding `works` works spread over 20 rooms.
void fillAct(Connection& t, int works)
{
    // The id and uuid are fixed because later rows refer to them: the act names its project by
    // p-1, and the works name the act by both 1 and act-1.
    t.execute(QStringLiteral("INSERT INTO Project (id, title, uuid, street, house, flat, percent, percentExec, "
                             "boostCoefficient) VALUES (1, 'Flat', 'p-1', 'Lenina', '5', '7', 5, 30, 10)"));
    insertSections(t);
    insertRecord(t,
        ReportEntity({.id = 1,
            .projectUUID = QStringLiteral("p-1"),
            .workCount = works,
            .number = 1,
            .isExec = 0,
            .uuid = QStringLiteral("act-1")}));
    // The works below expect room ids 1 to 20. Work 0 goes to room 1, work 19 to room 20 and work
    // 20 to room 1 again, so 300 works make 15 per room and 200 make 10.
    insertRooms(t, kRooms);
    for (int i = 0; i < works; ++i)
        insertRecord(t,
            WorkEntity({.room = 1 + i % kRooms,
                .report = 1,
                .reportUUID = QStringLiteral("act-1"),
                .title = QStringLiteral("Work %1, plastering of walls along beacons").arg(i),
                .type = 0,
                .applicability = 0,
                .applicability_uuid = QStringLiteral("section-%1").arg(i % 9),
                .measurement = 0,
                .count = 10.5,
                .price = 450.0,
                .uuid = QStringLiteral("w-%1").arg(i)}));
}

void BM_ReportOpen(benchmark::State& state)
{
    BenchDatabase db([](Connection& t) { fillAct(t, 300); });
    auto bloc = makeStateHolder<ReportBloc>(*db.provider, ReportBloc::ExportServices {});
    bloc->add(ReportDetailInitEvent {1, false});
    settle(*bloc);
    // A partly loaded act would give a flattering time, so the benchmark stops before measuring.
    if (bloc->works().size() != 300) {
        state.SkipWithError("the act did not open completely");
        return;
    }
    timeEvent(state, *bloc, ReportDetailInitEvent {1, false});
    db.close(bloc);
}
BENCHMARK(BM_ReportOpen)->Apply(inMillisecondsOverFiveRuns);

void BM_ReportPdfExport(benchmark::State& state)
{
    BenchDatabase db([](Connection& t) { fillAct(t, 200); });
    Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
    ExportSeams seams(db, QStringLiteral("act.pdf"));
    ReportBloc::ExportServices services {
        seams.dialog, seams.share, seams.preferences, db.dir.path(), std::make_shared<SystemClock>()};
    auto bloc = makeStateHolder<ReportBloc>(*db.provider, services);
    bloc->add(ReportDetailInitEvent {1, false});
    settle(*bloc);
    ReportSendEvent send;
    send.type = QStringLiteral("pdf");
    timeEvent(state, *bloc, send);
    // Checked once, after the timing: the holder must have ended in the sent state and the file
    // must have at least 1,000 bytes, which catches an empty one. There is no return here, so the
    // database is still closed on failure.
    if (!std::holds_alternative<ReportSentState>(bloc->state()) || QFile(seams.dialog->path).size() < 1000)
        state.SkipWithError("the act was not written");
    db.close(bloc);
}
BENCHMARK(BM_ReportPdfExport)->Apply(inMillisecondsOverFiveRuns);

} // namespace

TARVIK_BENCHMARK_MAIN()
