// The catalogue search over a catalogue of 2,000 works, as the work picker runs it.
#include "await_task.h"
#include "bench_compare.h"
#include "data/models/setting_work_model.h"
#include "data/repository/setting_work_repository.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Fills a temporary database by direct inserts, then times only the repository's search: Google
// Benchmark measures the body of the state loop, so the setup before it stays out of the figure.
void BM_SearchWorksByText(benchmark::State& state)
{
    QTemporaryDir dir;
    const QStringList words = {QStringLiteral("Грунтовка"), QStringLiteral("Шпаклёвка"), QStringLiteral("Покраска"),
        QStringLiteral("Укладка"), QStringLiteral("Демонтаж"), QStringLiteral("Монтаж")};
    {
        // The file takes the provider's own name in the folder the provider is given below. The
        // enclosing block ends this connection's scope before the provider is constructed.
        auto connection = Connection::open(dir.path() + QLatin1Char('/') + DatabaseProvider::kFileName);
        Schema::create(*connection);
        connection->setUserVersion(Schema::kVersion);
        // One transaction spans all the inserts; otherwise SQLite would commit each row separately
        // and the setup would be much slower.
        connection->transaction([&](Connection& c) {
            for (int i = 0; i < 2000; ++i) {
                SettingWorkEntity work;
                // Every title holds the searched word, whatever its first word: i = 7 gives
                // words[1], "Шпаклёвка стен, вариант 7".
                work.title = QStringLiteral("%1 стен, вариант %2").arg(words[i % words.size()]).arg(i);
                work.type = 0;
                // Gives 40 groups, all of them also top works, since a multiple of 50 is a
                // multiple of 10.
                work.isGroup = i % 50 == 0;
                work.isTop = i % 10 == 0;
                work.applicability_uuid = QStringLiteral("section-%1").arg(i % 9);
                work.price = 100.0;
                work.save();
                c.insert(SettingWorkFields::definition().table(),
                    RecordStatements::toRow(SettingWorkFields::definition(), SettingWorkFields(work.deMapDB())));
            }
        });
    }
    DatabaseProvider provider(DatabasePaths {dir.path(), QString(), QString()});
    SettingWorkRepository repository(provider);
    for (auto _ : state) {
        auto works = TestAwait::await(repository.getSearch(0, std::nullopt, std::nullopt, QStringLiteral("стен")));
        // Keeps the compiler from discarding the otherwise unused result.
        benchmark::DoNotOptimize(works);
    }
}
BENCHMARK(BM_SearchWorksByText)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The search writes its request and result lines to the developer log; the
    // figure is the search itself.
    QLoggingCategory::setFilterRules(QStringLiteral("tarvik.debug=false"));
    return BenchCompare::run(argc, argv);
}
