// The act holder on a real database file: opening a 300-work act in 20 rooms (target:
// under 30 ms) and exporting a 200-work act as PDF, from the event to the written
// file (target: under 100 ms).
#include "await_task.h"
#include "bloc/report/report_bloc.h"
#include "core/helpers/pdf/pdf_flow.h"
#include "core/services/clock.h"
#include "core/services/save_dialog.h"
#include "core/services/share_sheet.h"
#include "data/dao/record_statements.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRooms = 20;

template <typename E>
void insertRecord(Connection& t, const E& entity)
{
    using F = typename E::Fields;
    t.insert(F::definition().table(), RecordStatements::toRow(F::definition(), static_cast<const F&>(entity)));
}

// Project 1 with act 1 holding `works` works spread over 20 rooms.
void fillDatabase(const QString& folder, int works)
{
    auto c = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
    Schema::create(*c);
    c->setUserVersion(Schema::kVersion);
    c->transaction([works](Connection& t) {
        t.execute(QStringLiteral("INSERT INTO Project (id, title, uuid, street, house, flat, percent, percentExec, "
                                 "boostCoefficient) VALUES (1, 'Flat', 'p-1', 'Lenina', '5', '7', 5, 30, 10)"));
        for (int s = 0; s < 9; ++s)
            t.execute(
                QStringLiteral("INSERT INTO SettingApplicability (title, uuid, sort, dateUpdate) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("Section %1").arg(s), QStringLiteral("section-%1").arg(s), 9 - s,
                    QStringLiteral("2024-03-05T14:07:09.120")});
        insertRecord(t,
            ReportEntity({.id = 1,
                .projectUUID = QStringLiteral("p-1"),
                .workCount = works,
                .number = 1,
                .isExec = 0,
                .uuid = QStringLiteral("act-1")}));
        for (int r = 1; r <= kRooms; ++r)
            insertRecord(t,
                RoomEntity({.id = r,
                    .project = 1,
                    .title = QStringLiteral("Room %1").arg(r),
                    .uuid = QStringLiteral("room-%1").arg(r)}));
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
    });
}

struct FixedDialog : SaveDialog {
    QString path;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString) override
    {
        std::optional<QString> chosen = path;
        co_return chosen;
    }
};

struct NoShare : ShareSheet {
    QCoro::Task<void> shareFiles(QStringList, QString, QString, QRect) override { co_return; }
};

void settle(ReportBloc& bloc)
{
    while (bloc.runningHandlers() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_ReportOpen(benchmark::State& state)
{
    QTemporaryDir dir;
    fillDatabase(dir.path(), 300);
    DatabaseProvider provider(DatabasePaths {dir.path(), QString(), QString()});
    auto bloc = makeStateHolder<ReportBloc>(provider, ReportBloc::ExportServices {});
    bloc->add(ReportDetailInitEvent {1, false});
    settle(*bloc);
    if (bloc->works().size() != 300) {
        state.SkipWithError("the act did not open completely");
        return;
    }
    for (auto _ : state) {
        bloc->add(ReportDetailInitEvent {1, false});
        settle(*bloc);
    }
    bloc.reset();
    QCoreApplication::processEvents();
    TestAwait::await(provider.close());
}
BENCHMARK(BM_ReportOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReportPdfExport(benchmark::State& state)
{
    QTemporaryDir dir;
    fillDatabase(dir.path(), 200);
    Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
    DatabaseProvider provider(DatabasePaths {dir.path(), QString(), QString()});
    PreferenceStore store(dir.filePath(QStringLiteral("prefs.json")));
    InMemoryCredentialStore credentials;
    auto dialog = std::make_shared<FixedDialog>();
    dialog->path = dir.filePath(QStringLiteral("act.pdf"));
    ReportBloc::ExportServices services {dialog, std::make_shared<NoShare>(),
        std::make_shared<PreferenceStorageImpl>(store, credentials), dir.path(), std::make_shared<SystemClock>()};
    auto bloc = makeStateHolder<ReportBloc>(provider, services);
    bloc->add(ReportDetailInitEvent {1, false});
    settle(*bloc);
    ReportSendEvent send;
    send.type = QStringLiteral("pdf");
    for (auto _ : state) {
        bloc->add(send);
        settle(*bloc);
    }
    if (!std::holds_alternative<ReportSentState>(bloc->state()) || QFile(dialog->path).size() < 1000)
        state.SkipWithError("the act was not written");
    bloc.reset();
    QCoreApplication::processEvents();
    TestAwait::await(provider.close());
}
BENCHMARK(BM_ReportPdfExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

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
