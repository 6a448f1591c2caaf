// The project list: 1,000 projects listed with a search text (target: under 20 ms).
#include "await_task.h"
#include "bench_compare.h"
#include "data/repository/project_repository.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"

#include <QApplication>
#include <QTemporaryDir>

#include <ctime>

#include <benchmark/benchmark.h>

namespace {

// A database at the current version holding `count` complete projects whose
// titles and streets all match the search, written in one transaction with the
// rows the repository itself writes.
std::unique_ptr<DatabaseProvider> providerWithProjects(const QString& folder, int count)
{
    {
        auto connection = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
        Schema::create(*connection);
        connection->setUserVersion(Schema::kVersion);
        connection->transaction([&](Connection& c) {
            for (int i = 0; i < count; ++i) {
                ProjectEntity p;
                p.title = QStringLiteral("Квартира №%1 на Ленина").arg(i);
                p.street = QStringLiteral("ул. Ленина");
                p.house = QString::number(i);
                p.clientName = QStringLiteral("Клиент %1").arg(i);
                p.clientPhone = QStringLiteral("+7 900 000 00 00");
                p.clientResponsiblePerson = QStringLiteral("Иванов Иван Иванович");
                p.contractNum = QString::number(i);
                p.contractType = QStringLiteral("legal");
                p.status = i % 7;
                p.workSum = 1000.5 * i;
                p.materialSum = 250.25 * i;
                p.projectSum = p.workSum + p.materialSum;
                p.dateCreate = DateTimeValue {1700000000000000 + i * 1000000LL, false};
                p.save();
                c.insert(ProjectModel::definition().table(),
                    RecordStatements::toRow(ProjectModel::definition(), p.deMap(p)));
            }
        });
    }
    return std::make_unique<DatabaseProvider>(DatabasePaths {folder, QString(), QString()});
}

void BM_ListProjectsWithSearch(benchmark::State& state)
{
    QTemporaryDir dir;
    auto provider = providerWithProjects(dir.path(), 1000);
    ProjectRepository repository(*provider);
    for (auto _ : state) {
        const QList<ProjectEntity> list = TestAwait::await(repository.getAllProjects(QStringLiteral("квартира"), -1));
        if (list.size() != 1000)
            state.SkipWithError("the search did not find every project");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_ListProjectsWithSearch)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A named zone, as the tests pin theirs. With TZ unset, glibc re-checks
    // /etc/localtime on every local-time conversion, which alone costs about 8 ms
    // per 1,000 projects (two stored local dates each).
    qputenv("TZ", "Europe/Moscow");
    tzset();
    QApplication app(argc, argv);
    return BenchCompare::run(argc, argv);
}
