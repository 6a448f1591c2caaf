// The rework holder on a real database file: a 200-work agreement in 20 rooms, from
// the send event to the written PDF file (target: under 60 ms), and the same from the
// page's export, which stores no deadline first.
#include "await_task.h"
#include "bloc/rework/rework_bloc.h"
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
constexpr int kWorks = 200;

template <typename E>
void insertRecord(Connection& t, const E& entity)
{
    using F = typename E::Fields;
    t.insert(F::definition().table(), RecordStatements::toRow(F::definition(), static_cast<const F&>(entity)));
}

// Project 1 with rework 1 holding 200 works spread over 20 rooms.
void fillDatabase(const QString& folder)
{
    auto c = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
    Schema::create(*c);
    c->setUserVersion(Schema::kVersion);
    c->transaction([](Connection& t) {
        t.execute(QStringLiteral("INSERT INTO Project (id, title, uuid, street, house, flat, percent, percentExec, "
                                 "boostCoefficient, contractNum, contractDate) VALUES (1, 'Flat', 'p-1', 'Lenina', "
                                 "'5', '7', 5, 30, 10, '12', '05.03.2024')"));
        for (int s = 0; s < 9; ++s)
            t.execute(
                QStringLiteral("INSERT INTO SettingApplicability (title, uuid, sort, dateUpdate) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("Section %1").arg(s), QStringLiteral("section-%1").arg(s), 9 - s,
                    QStringLiteral("2024-03-05T14:07:09.120")});
        insertRecord(t,
            ReworkEntity({.id = 1,
                .projectUUID = QStringLiteral("p-1"),
                .workCount = kWorks,
                .number = 1,
                .status = 0,
                .uuid = QStringLiteral("rework-1")}));
        for (int r = 1; r <= kRooms; ++r)
            insertRecord(t,
                RoomEntity({.id = r,
                    .project = 1,
                    .title = QStringLiteral("Room %1").arg(r),
                    .uuid = QStringLiteral("room-%1").arg(r)}));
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

void settle(ReworkBloc& bloc)
{
    while (bloc.runningHandlers() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_ReworkPdfExport(benchmark::State& state)
{
    QTemporaryDir dir;
    fillDatabase(dir.path());
    Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
    DatabaseProvider provider(DatabasePaths {dir.path(), QString(), QString()});
    PreferenceStore store(dir.filePath(QStringLiteral("prefs.json")));
    InMemoryCredentialStore credentials;
    auto dialog = std::make_shared<FixedDialog>();
    dialog->path = dir.filePath(QStringLiteral("agreement.pdf"));
    ReworkBloc::ExportServices services {dialog, std::make_shared<NoShare>(),
        std::make_shared<PreferenceStorageImpl>(store, credentials), std::make_shared<SystemClock>()};
    auto bloc = makeStateHolder<ReworkBloc>(provider, services);
    bloc->add(ReworkDetailInitEvent {1});
    settle(*bloc);
    if (bloc->works().size() != kWorks) {
        state.SkipWithError("the rework did not open completely");
        return;
    }
    ReworkSendEvent send;
    send.deadline = QStringLiteral("12");
    send.includeTax = true;
    send.taxPercent = 20;
    for (auto _ : state) {
        bloc->add(send);
        settle(*bloc);
    }
    if (!std::holds_alternative<ReworkSentState>(bloc->state()) || QFile(dialog->path).size() < 1000)
        state.SkipWithError("the agreement was not written");
    bloc.reset();
    QCoreApplication::processEvents();
    TestAwait::await(provider.close());
}
BENCHMARK(BM_ReworkPdfExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The page's export: the same agreement without storing a deadline first.
void BM_ReworkPagePdfExport(benchmark::State& state)
{
    QTemporaryDir dir;
    fillDatabase(dir.path());
    Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
    DatabaseProvider provider(DatabasePaths {dir.path(), QString(), QString()});
    PreferenceStore store(dir.filePath(QStringLiteral("prefs.json")));
    InMemoryCredentialStore credentials;
    auto dialog = std::make_shared<FixedDialog>();
    dialog->path = dir.filePath(QStringLiteral("agreement.pdf"));
    ReworkBloc::ExportServices services {dialog, std::make_shared<NoShare>(),
        std::make_shared<PreferenceStorageImpl>(store, credentials), std::make_shared<SystemClock>()};
    auto bloc = makeStateHolder<ReworkBloc>(provider, services);
    bloc->add(ReworkDetailInitEvent {1});
    settle(*bloc);
    for (auto _ : state) {
        bloc->add(ReworkGeneratePdfEvent {});
        settle(*bloc);
    }
    if (!std::holds_alternative<ReworkGeneratedPdfState>(bloc->state()) || QFile(dialog->path).size() < 1000)
        state.SkipWithError("the agreement was not written");
    bloc.reset();
    QCoreApplication::processEvents();
    TestAwait::await(provider.close());
}
BENCHMARK(BM_ReworkPagePdfExport)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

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
