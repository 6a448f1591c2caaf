// One places search on the shipped directory, once it is open.
#include "await_task.h"
#include "bench_compare.h"
#include "data/sqlite/cities_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The path starts at the executable's folder, not the working directory, so the benchmark can be
// started from anywhere. It needs the application object, which main creates first.
QString shippedAsset()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/data/assets/cities.sqlite"));
}

void BM_PlacesSearch(benchmark::State& state)
{
    QTemporaryDir documents;
    CitiesDatabase places(shippedAsset(), documents.path());
    TestAwait::await(places.search(QStringLiteral("москва")), 60000); // opens the copy
    const QStringList queries = {QStringLiteral("ка"), QStringLiteral("Нижний"), QStringLiteral("ё"),
        QStringLiteral("ростов"), QStringLiteral("с")};
    int i = 0;
    for (auto _ : state) {
        // The five queries take turns, so iterations 0, 5 and 10 search for the same text, and the
        // reported time is a mean over short and longer queries.
        auto found = TestAwait::await(places.search(queries[i++ % queries.size()]), 60000);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlacesSearch)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return BenchCompare::run(argc, argv);
}
