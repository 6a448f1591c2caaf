// Writing an estimate of 200 work lines over 4 rooms, with materials, as PDF and as
// xlsx, bytes in memory (targets: PDF under 60 ms, xlsx under 30 ms).
#include "bench_compare.h"
#include "constants/constants.h"
#include "core/helpers/generators/estimate/excel_generator.h"
#include "core/helpers/generators/estimate/pdf_generator.h"
#include "core/helpers/number_helper.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_work_material_entity.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// 200 works over 4 rooms come to 50 lines in each room.
constexpr int kRooms = 4;
constexpr int kWorks = 200;

EstimateGenerator estimate()
{
    ProjectEntity project;
    project.id = 1;
    project.title = QStringLiteral("Квартира");
    project.street = QStringLiteral("ул. Ленина");
    project.house = QStringLiteral("5");
    project.percent = 10;
    project.percentExec = 0;
    project.percentMaterial = 5;
    project.boostCoefficient = 0;
    project.clientName = QStringLiteral("Иван Петров");
    QList<SettingApplicabilityEntity> sections;
    // A section has both an index and a uuid, and the works below carry the same pair: work index
    // 10 gets index 1 and "section-1".
    for (int s = 0; s < 9; ++s)
        sections << SettingApplicabilityEntity(
            QStringLiteral("Раздел %1").arg(s), std::nullopt, s, QStringLiteral("section-%1").arg(s));
    QList<RoomEntity> rooms;
    for (int r = 1; r <= kRooms; ++r) {
        RoomEntity room;
        room.id = r;
        room.title = QStringLiteral("Комната %1").arg(r);
        rooms << room;
    }
    QList<WorkEntity> works;
    QList<MaterialEntity> materials;
    double workSum = 0;
    for (int i = 0; i < kWorks; ++i) {
        WorkFields f;
        f.id = i + 1;
        // Gives 1 to 4, the room ids set above; a work with another room number would belong to no
        // room of this estimate.
        f.room = i % kRooms + 1;
        f.title = QStringLiteral("Штукатурка стен по маякам, слой до 20 мм, позиция %1").arg(i + 1);
        f.applicability = i % 9;
        f.applicability_uuid = QStringLiteral("section-%1").arg(i % 9);
        f.measurement = i % 7;
        f.count = 10.5 + i % 13;
        f.price = 350 + i;
        // Summed from the same counts and prices the lines carry, so the project's total agrees
        // with them. The first line adds 10.5 * 350 = 3675. Both fields were set just above, so
        // they can be dereferenced.
        workSum += *f.count * *f.price;
        works << WorkEntity(f);
    }
    // 40 materials make 10 for each room, at prices from 120 to 159.
    for (int m = 0; m < 40; ++m) {
        MaterialFields f;
        f.room = m % kRooms + 1;
        f.title = QStringLiteral("Материал %1").arg(m + 1);
        f.unit = QStringLiteral("ШТ");
        f.count = 2.3 + m;
        f.price = 120 + m;
        materials << MaterialEntity(f);
    }
    // Has to be set before the project is passed to the generator below.
    project.workSum = workSum;
    EstimateGenerator::Options options;
    options.withMaterials = true;
    options.includeTax = true;
    options.taxPercent = 20;
    return EstimateGenerator(project, rooms, {}, works, materials, options, QDir(), sections, {});
}

// The language and the date are fixed, so the document's inputs are the same on every run. The
// font families are loaded here, which relies on main having set the font folder first.
DocumentInputs inputs()
{
    DocumentInputs in;
    in.settings.title = QStringLiteral("Ремонт и отделка");
    in.settings.phone = QStringLiteral("+7 900 000-00-00");
    in.settings.inn = QStringLiteral("7701000000");
    UserEntity user;
    user.id = 1;
    user.name = QStringLiteral("Анна");
    in.user = user;
    in.languageCode = QStringLiteral("ru");
    in.today = QDate(2026, 3, 4);
    in.fontFamilies = Pdf::Fonts::ensureLoaded();
    return in;
}

void BM_EstimatePdf(benchmark::State& state)
{
    // The estimate and the inputs are built once, untimed; each iteration times a new writer, its
    // construction included.
    const EstimateGenerator base = estimate();
    const DocumentInputs in = inputs();
    for (auto _ : state) {
        estimate::PdfGenerator writer(base, in);
        benchmark::DoNotOptimize(writer.generate());
    }
}
// Measures wall-clock time, so work done off the benchmark's own thread counts too, and reports
// only the aggregates of five repetitions.
BENCHMARK(BM_EstimatePdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EstimateXlsx(benchmark::State& state)
{
    const EstimateGenerator base = estimate();
    const DocumentInputs in = inputs();
    for (auto _ : state) {
        estimate::ExcelGenerator writer(base, in);
        benchmark::DoNotOptimize(writer.generate());
    }
}
BENCHMARK(BM_EstimateXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // first; it lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));
    // The result is dropped: any setup done by the first call is over before the timings start.
    NumberHelper::formatter();
    return BenchCompare::run(argc, argv);
}
