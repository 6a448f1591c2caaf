// Recognising a floor plan from a camera-sized photo: a 4000 × 3000 JPEG drawn here
// (targets: prepare, the scaled decode included, median under 700 ms; recognising
// the prepared photo with the whole frame, median under 150 ms).
#include "bench_compare.h"
#include "core/helpers/plan_photo_recognizer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// A plan of three rooms on a light grey sheet with some noise, like a photo of paper.
QByteArray photographedPlan()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(QColor(236, 234, 228));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 30, 35), 40, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPolygon(QPolygon({{600, 500}, {2600, 500}, {2600, 1400}, {3400, 1400}, {3400, 2500}, {600, 2500}}));
    painter.drawLine(1800, 500, 1800, 2500);
    painter.setPen(QPen(QColor(120, 120, 120), 4));
    for (int i = 0; i < 40; ++i)
        painter.drawLine(700 + i * 60, 2650, 760 + i * 60, 2750);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

const QByteArray& planBytes()
{
    static const QByteArray bytes = photographedPlan();
    return bytes;
}

void BM_PlanPhotoPrepare(benchmark::State& state)
{
    const QByteArray& bytes = planBytes();
    for (auto _ : state) {
        std::optional<PlanPhoto> photo = PlanPhotoRecognizer::prepare(bytes);
        benchmark::DoNotOptimize(photo);
    }
}
BENCHMARK(BM_PlanPhotoPrepare)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_PlanPhotoRecognize(benchmark::State& state)
{
    const std::optional<PlanPhoto> photo = PlanPhotoRecognizer::prepare(planBytes());
    if (!photo) {
        state.SkipWithError("the plan could not be prepared");
        return;
    }
    const PlanRecognitionRequest request {PlanCrop {}, *photo};
    size_t corners = 0;
    for (auto _ : state) {
        std::optional<std::vector<PlanePoint>> points = PlanPhotoRecognizer::recognize(request);
        corners = points ? points->size() : 0;
        benchmark::DoNotOptimize(points);
    }
    state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_PlanPhotoRecognize)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    return BenchCompare::run(argc, argv);
}
