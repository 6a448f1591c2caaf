// The invoice for materials: writing a 200-row invoice as xlsx (target: under 30 ms)
// and as PDF (target: under 60 ms), and opening an invoice of 500 materials from a
// real database file, read and grouped (target: under 20 ms).
#include "bench_fixtures.h"
#include "bloc/account/account_bloc.h"
#include "core/helpers/generators/account/excel_generator.h"
#include "core/helpers/generators/account/pdf_generator.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/pdf/pdf_flow.h"

namespace {

// Measures the two document writers of an invoice on data held in memory, and the opening of a
// stored invoice through its holder. Each group built here holds a single material, so 200 groups
// stand for 200 rows; the counts run from 2.3 to 8.3 and repeat every seven rows, while the price
// rises by 1 per row. The writers are constructed anew on each pass from the same groups. The
// opening benchmark seeds its own database and checks one load before it times further ones.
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
    // The result is dropped: the call is made here so that any set-up on first use falls outside
    // the timed loop.
    NumberHelper::formatter();
    for (auto _ : state) {
        account::ExcelGenerator writer(discounted(), AccountEntity(), groups, inputs);
        benchmark::DoNotOptimize(writer.generate());
    }
}
BENCHMARK(BM_InvoiceXlsx)->Apply(inMillisecondsOverFiveRuns);

void BM_InvoicePdf(benchmark::State& state)
{
    const QList<MaterialGroupEntity> groups = rows(200);
    // The folder has to be set before the fonts are loaded; the families that come back reach the
    // writer through the inputs.
    Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
    DocumentInputs inputs;
    inputs.fontFamilies = Pdf::Fonts::ensureLoaded();
    NumberHelper::formatter();
    for (auto _ : state) {
        account::PdfGenerator writer(discounted(), AccountEntity(), groups, inputs);
        benchmark::DoNotOptimize(writer.generate());
    }
}
BENCHMARK(BM_InvoicePdf)->Apply(inMillisecondsOverFiveRuns);

// Project 1 with invoice 1 of `materials` materials, two of each kind.
void fillInvoice(Connection& t, int materials)
{
    t.execute(QStringLiteral("INSERT INTO Project (id, title, uuid, percentMaterial) VALUES (1, 'Flat', 'p-1', 5)"));
    insertRecord(t,
        AccountEntity({.id = 1,
            .projectUUID = QStringLiteral("p-1"),
            .materialCount = materials / 2,
            .number = 1,
            .uuid = QStringLiteral("invoice-1")}));
    // The integer division i / 2 makes the pairs: rows 0 and 1 are both "Material 0" at 100, rows
    // 2 and 3 both "Material 1" at 101. The UUID uses i itself and stays unique.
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
}

void BM_InvoiceOpen(benchmark::State& state)
{
    BenchDatabase db([](Connection& t) { fillInvoice(t, 500); });
    auto bloc = makeStateHolder<AccountBloc>(*db.provider, AccountBloc::ExportServices {});
    bloc->add(AccountDetailInitEvent {1});
    settle(*bloc);
    // The 500 materials form 250 pairs of equal title, unit and price, and each pair has to come
    // out as one group.
    if (bloc->materialGroups().size() != 250) {
        state.SkipWithError("the invoice did not open completely");
        return;
    }
    timeEvent(state, *bloc, AccountDetailInitEvent {1});
    db.close(bloc);
}
BENCHMARK(BM_InvoiceOpen)->Apply(inMillisecondsOverFiveRuns);

} // namespace

TARVIK_BENCHMARK_MAIN()
