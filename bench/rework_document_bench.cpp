// The rework holder on a real database file: a 200-work agreement in 20 rooms, from
// the send event to the written PDF file (target: under 60 ms), and the same from the
// page's export, which stores no deadline first.
#include "bench_fixtures.h"
#include "bloc/rework/rework_bloc.h"
#include "core/helpers/pdf/pdf_flow.h"
#include "core/services/clock.h"

#include <QFile>

namespace {

constexpr int kRooms = 20;
constexpr int kWorks = 200;

// Project 1 with rework 1 holding 200 works spread over 20 rooms.
void fillRework(Connection& t)
{
    t.execute(QStringLiteral("INSERT INTO Project (id, title, uuid, street, house, flat, percent, percentExec, "
                             "boostCoefficient, contractNum, contractDate) VALUES (1, 'Flat', 'p-1', 'Lenina', "
                             "'5', '7', 5, 30, 10, '12', '05.03.2024')"));
    insertSections(t);
    insertRecord(t,
        ReworkEntity({.id = 1,
            .projectUUID = QStringLiteral("p-1"),
            .workCount = kWorks,
            .number = 1,
            .status = 0,
            .uuid = QStringLiteral("rework-1")}));
    insertRooms(t, kRooms);
    for (int i = 0; i < kWorks; ++i) {
        insertRecord(t,
            WorkEntity({.room = 1 + i % kRooms,
                .title = QStringLiteral("Work %1, plastering of walls along beacons").arg(i),
                .type = 0,
                .applicability = i % 9,
                .applicability_uuid = QStringLiteral("section-%1").arg(i % 9),
                .measurement = 0,
                .count = 10.5,
                .price = 450.0,
                .uuid = QStringLiteral("w-%1").arg(i)}));
        t.execute(QStringLiteral("INSERT INTO ReworkWork (reworkUUID, workUUID) VALUES (?, ?)"),
            {QStringLiteral("rework-1"), QStringLiteral("w-%1").arg(i)});
    }
}

// The rework holder over a fresh database with the agreement open.
std::shared_ptr<ReworkBloc> openRework(BenchDatabase& db, const ExportSeams& seams)
{
    ReworkBloc::ExportServices services {seams.dialog, seams.share, seams.preferences, std::make_shared<SystemClock>()};
    auto bloc = makeStateHolder<ReworkBloc>(*db.provider, services);
    bloc->add(ReworkDetailInitEvent {1});
    settle(*bloc);
    return bloc;
}

void BM_ReworkPdfExport(benchmark::State& state)
{
    BenchDatabase db(fillRework);
    Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
    ExportSeams seams(db, QStringLiteral("agreement.pdf"));
    auto bloc = openRework(db, seams);
    if (bloc->works().size() != kWorks) {
        state.SkipWithError("the rework did not open completely");
        return;
    }
    ReworkSendEvent send;
    send.deadline = QStringLiteral("12");
    send.includeTax = true;
    send.taxPercent = 20;
    timeEvent(state, *bloc, send);
    if (!std::holds_alternative<ReworkSentState>(bloc->state()) || QFile(seams.dialog->path).size() < 1000)
        state.SkipWithError("the agreement was not written");
    db.close(bloc);
}
BENCHMARK(BM_ReworkPdfExport)->Apply(inMillisecondsOverFiveRuns);

// The page's export: the same agreement without storing a deadline first.
void BM_ReworkPagePdfExport(benchmark::State& state)
{
    BenchDatabase db(fillRework);
    Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
    ExportSeams seams(db, QStringLiteral("agreement.pdf"));
    auto bloc = openRework(db, seams);
    timeEvent(state, *bloc, ReworkGeneratePdfEvent {});
    if (!std::holds_alternative<ReworkGeneratedPdfState>(bloc->state()) || QFile(seams.dialog->path).size() < 1000)
        state.SkipWithError("the agreement was not written");
    db.close(bloc);
}
BENCHMARK(BM_ReworkPagePdfExport)->Apply(inMillisecondsOverFiveRuns);

} // namespace

TARVIK_BENCHMARK_MAIN()
