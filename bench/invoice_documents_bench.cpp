// The invoice for materials: writing a 200-row invoice as xlsx (target: under 30 ms)
// and as PDF (target: under 60 ms), and opening an invoice of 500 materials from a
// real database file, read and grouped (target: under 20 ms).
#include "await_task.h"
#include "bloc/account/account_bloc.h"
#include "core/helpers/generators/account/excel_generator.h"
#include "core/helpers/generators/account/pdf_generator.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/pdf/pdf_flow.h"
#include "data/dao/record_statements.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QList<MaterialGroupEntity> rows(int count)
{
    QList<MaterialGroupEntity> groups;
    for (int i = 0; i < count; ++i) {
        MaterialGroupEntity group;
        group.addMaterial(MaterialEntity({.title = QStringLiteral("Material %1, gypsum plaster for walls").arg(i),
            .unit = QStringLiteral("Меш"),
            .count = 2.3 + i % 7,
            .price = 450.5 + i,
            .settingMaterial = 1000 + i}));
        groups << group;
    }
    return groups;
}

ProjectEntity discounted()
{
    ProjectEntity project;
    project.percentMaterial = 7;
    return project;
}

void BM_InvoiceXlsx(benchmark::State& state)
{
    const QList<MaterialGroupEntity> groups = rows(200);
    DocumentInputs inputs;
    NumberHelper::formatter();
    for (auto _ : state) {
        account::ExcelGenerator writer(discounted(), groups, inputs);
        benchmark::DoNotOptimize(writer.generate());
    }
}
BENCHMARK(BM_InvoiceXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_InvoicePdf(benchmark::State& state)
{
    const QList<MaterialGroupEntity> groups = rows(200);
    Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
    DocumentInputs inputs;
    inputs.fontFamilies = Pdf::Fonts::ensureLoaded();
    NumberHelper::formatter();
    for (auto _ : state) {
        account::PdfGenerator writer(discounted(), groups, inputs);
        benchmark::DoNotOptimize(writer.generate());
    }
}
BENCHMARK(BM_InvoicePdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

template <typename E>
void insertRecord(Connection& t, const E& entity)
{
    using F = typename E::Fields;
    t.insert(F::definition().table(), RecordStatements::toRow(F::definition(), static_cast<const F&>(entity)));
}

// Project 1 with invoice 1 of `materials` materials, two of each kind.
void fillDatabase(const QString& folder, int materials)
{
    auto c = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
    Schema::create(*c);
    c->setUserVersion(Schema::kVersion);
    c->transaction([materials](Connection& t) {
        t.execute(
            QStringLiteral("INSERT INTO Project (id, title, uuid, percentMaterial) VALUES (1, 'Flat', 'p-1', 5)"));
        insertRecord(t,
            AccountEntity({.id = 1,
                .projectUUID = QStringLiteral("p-1"),
                .materialCount = materials / 2,
                .number = 1,
                .uuid = QStringLiteral("invoice-1")}));
        for (int i = 0; i < materials; ++i)
            insertRecord(t,
                MaterialEntity({.room = 1,
                    .project = 1,
                    .account = 1,
                    .accountUUID = QStringLiteral("invoice-1"),
                    .title = QStringLiteral("Material %1").arg(i / 2),
                    .unit = QStringLiteral("ШТ"),
                    .count = 1.5,
                    .price = 100.0 + i / 2,
                    .uuid = QStringLiteral("m-%1").arg(i)}));
    });
}

void settle(AccountBloc& bloc)
{
    while (bloc.runningHandlers() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_InvoiceOpen(benchmark::State& state)
{
    QTemporaryDir dir;
    fillDatabase(dir.path(), 500);
    DatabaseProvider provider(DatabasePaths {dir.path(), QString(), QString()});
    auto bloc = makeStateHolder<AccountBloc>(provider, AccountBloc::ExportServices {});
    bloc->add(AccountDetailInitEvent {1});
    settle(*bloc);
    if (bloc->materialGroups().size() != 250) {
        state.SkipWithError("the invoice did not open completely");
        return;
    }
    for (auto _ : state) {
        bloc->add(AccountDetailInitEvent {1});
        settle(*bloc);
    }
    bloc.reset();
    QCoreApplication::processEvents();
    TestAwait::await(provider.close());
}
BENCHMARK(BM_InvoiceOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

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
