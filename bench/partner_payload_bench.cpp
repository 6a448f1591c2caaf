// The partner's estimate document of a large project: 20 rooms, each with 100 works
// and 50 materials, built and written as the request's text.
#include "bench_compare.h"
#include "core/helpers/lumora_pro/estimate_payload.h"
#include "l10n/app_localizations.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// The entities and texts are made once, before the loop; an iteration builds the document from
// 2,000 works and 1,000 materials and writes it out with dump(), so both costs are in the figure.
void BM_BuildPartnerEstimate(benchmark::State& state)
{
    const auto texts = loadAppLocalizations(QStringLiteral("ru"));
    ProjectFields p;
    p.id = 1;
    p.percent = 10;
    p.boostCoefficient = 15;
    p.percentMaterial = 5;
    const ProjectEntity project(p);
    QList<RoomEntity> rooms;
    QList<WorkEntity> works;
    QList<MaterialEntity> materials;
    for (int r = 1; r <= 20; ++r) {
        RoomFields room;
        room.id = r;
        // The tab and the trailing blank are deliberate parts of the input, like the double blank
        // in the work titles: untidy text goes through the builder too.
        room.title = QStringLiteral("Комната\t%1 ").arg(r);
        rooms << RoomEntity(room);
        for (int w = 0; w < 100; ++w) {
            WorkFields work;
            // Works and materials are tied to their room by this number alone, so it has to equal
            // the id given to the room above.
            work.room = r;
            work.title = QStringLiteral("Шпаклёвка стен  в два слоя, вариант %1").arg(w);
            // Runs through 0 to 7 again and again: work 99 gets 3.
            work.measurement = w % 8;
            work.count = 12.34567 + w;
            work.price = 350.5 + w;
            works << WorkEntity(work);
        }
        for (int m = 0; m < 50; ++m) {
            MaterialFields material;
            material.room = r;
            material.title = QStringLiteral("Смесь штукатурная гипсовая %1").arg(m);
            // Odd materials get a unit with blanks around it, even ones a null string, so half of
            // the 50 take each case.
            material.unit = m % 2 ? QStringLiteral(" мешок ") : QString();
            material.measurement = m % 11;
            material.count = 3.5 + m;
            material.price = 499.99;
            materials << MaterialEntity(material);
        }
    }
    for (auto _ : state) {
        const std::string text = buildLumoraProEstimate(*texts, materials, project, rooms, works).dump();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_BuildPartnerEstimate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return BenchCompare::run(argc, argv);
}
