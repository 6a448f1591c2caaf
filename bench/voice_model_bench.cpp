// The voice model: a training over a catalogue of 3,000 works (the weights and the
// file's JSON text), and one suggestion among the 300 works of a section.
#include "bench_compare.h"
#include "data/services/local_voice_model.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Measures the voice model over a generated catalogue, in two parts: training with serialisation,
// and answering one phrase. The catalogue depends only on the index of each work, so every run
// trains on the same titles. The suggestion benchmark trains once before its loop and times only
// the predictor's search through a slice of those same works.
constexpr int kWorks = 3000;
constexpr int kCandidates = 300;

// Titles of two to four words from lists of catalogue words, with a number now and
// then, as a contractor's catalogue has them.
QList<SettingWorkEntity> catalogue()
{
    const QStringList actions = {QStringLiteral("Штукатурка"), QStringLiteral("Шпаклёвка"), QStringLiteral("Покраска"),
        QStringLiteral("Грунтовка"), QStringLiteral("Укладка"), QStringLiteral("Демонтаж"), QStringLiteral("Монтаж"),
        QStringLiteral("Облицовка"), QStringLiteral("Выравнивание"), QStringLiteral("Установка"),
        QStringLiteral("Оклейка"), QStringLiteral("Шлифовка")};
    const QStringList objects = {QStringLiteral("стен"), QStringLiteral("потолка"), QStringLiteral("пола"),
        QStringLiteral("откосов"), QStringLiteral("плитки"), QStringLiteral("ламината"), QStringLiteral("обоев"),
        QStringLiteral("гипсокартона"), QStringLiteral("розеток"), QStringLiteral("дверей"), QStringLiteral("окон"),
        QStringLiteral("плинтуса"), QStringLiteral("стяжки"), QStringLiteral("короба")};
    const QStringList details = {QStringLiteral("в два слоя"), QStringLiteral("по маякам"),
        QStringLiteral("под покраску"), QStringLiteral("с армированием"), QStringLiteral("в ванной"),
        QStringLiteral("на кухне"), QString(), QString()};
    QList<SettingWorkEntity> works;
    works.reserve(kWorks);
    for (int i = 0; i < kWorks; ++i) {
        SettingWorkEntity work;
        work.id = i + 1;
        work.uuid = QStringLiteral("work-%1").arg(i);
        // The three lists advance at different speeds, so their combinations vary. Work 22 gets
        // action 10, object 22 / 3 = 7 and detail 22 / 7 = 3: "Оклейка гипсокартона с
        // армированием", and then " 32 мм" because 22 is a multiple of 11. The words repeat after
        // 168 works, so titles are not unique; id and uuid are.
        QString title = actions[i % actions.size()] + QLatin1Char(' ') + objects[(i / 3) % objects.size()];
        const QString& detail = details[(i / 7) % details.size()];
        if (!detail.isEmpty())
            title += QLatin1Char(' ') + detail;
        if (i % 11 == 0)
            title += QStringLiteral(" %1 мм").arg(10 + i % 40);
        work.title = title;
        work.isGroup = 0;
        works << work;
    }
    return works;
}

void BM_TrainOn3000Works(benchmark::State& state)
{
    const QList<SettingWorkEntity> works = catalogue();
    for (auto _ : state) {
        // A new trainer and model are made in each pass, so nothing learned carries over, and the
        // JSON text is part of the measured time.
        LocalVoiceModel model = LocalVoiceModelTrainer().train(works);
        QByteArray text = model.toJson();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_TrainOn3000Works)->Unit(benchmark::kMillisecond);

void BM_SuggestAmong300Candidates(benchmark::State& state)
{
    const QList<SettingWorkEntity> works = catalogue();
    const LocalVoiceModel model = LocalVoiceModelTrainer().train(works);
    // Takes the works with indexes 600 to 899, all of which the model has seen in training.
    const QList<SettingWorkEntity> candidates = works.mid(600, kCandidates);
    const LocalVoicePredictor predictor(model);
    for (auto _ : state) {
        // No candidate has this whole title. "Штукатурка стен" occurs at indexes 672, 756 and 840,
        // followed by "в два слоя" or "в ванной", so the phrase matches only in part.
        QList<VoiceSuggestedWork> found = predictor.suggest(candidates, QStringLiteral("штукатурка стен по маякам"));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SuggestAmong300Candidates)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return BenchCompare::run(argc, argv);
}
