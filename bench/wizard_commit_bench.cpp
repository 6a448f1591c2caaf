// The wizard's commit: one room with 40 picked works of 5 material norms each,
// written with its headings, works and materials (target: under 50 ms).
#include "await_task.h"
#include "bench_compare.h"
#include "cubit/wizard/wizard_cubit.h"
#include "data/dao/record_statements.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_work_material_entity.h"
#include "state_holder/state_holder.h"

#include <QApplication>
#include <QTemporaryDir>

#include <ctime>

#include <benchmark/benchmark.h>

namespace {

// Measures WizardCubit::commit against a real database file in a temporary folder. The catalogue
// is written straight through a Connection, and a DatabaseProvider is then opened on the same
// folder for the cubit. The cubit is initialised and given its measures, openings and work picks
// once, before the timing starts. Only the awaited commits are timed.
template <typename E>
qint64 insert(Connection& c, const E& entity)
{
    using Fields = typename E::Fields;
    // One field definition supplies both the table name and the columns, so the row always fits
    // its table. The result is the new row's id, which later rows use as their reference.
    return c.insert(Fields::definition().table(),
        RecordStatements::toRow(Fields::definition(), static_cast<const Fields&>(entity)));
}

constexpr int kWorks = 40;
constexpr int kNorms = 5;

// A catalogue of one section (wall area rule) with kWorks works, each with kNorms
// norms over materials that neighbouring works share.
std::unique_ptr<DatabaseProvider> providerWithCatalogue(const QString& folder, QList<SettingWorkEntity>& works)
{
    {
        // The file must carry the provider's own name, since the provider below receives only the
        // folder. The enclosing block drops this connection before the provider is made.
        auto connection = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
        Schema::create(*connection);
        connection->setUserVersion(Schema::kVersion);
        connection->transaction([&](Connection& c) {
            SettingApplicabilityEntity section(QStringLiteral("Стены"), DateTimeValue::now(), 1,
                QStringLiteral("walls"), QStringLiteral(R"({"0":"wall_area"})"), 0);
            insert(c, section);
            QList<qint64> materials;
            // Work w uses materials w to w + 4, so neighbours share four of their five. The
            // highest index used is 39 + 4 = 43, within the 45 materials made here.
            for (int m = 0; m < kWorks + kNorms; ++m) {
                SettingMaterialFields f;
                f.title = QStringLiteral("Материал %1").arg(m);
                f.price = 10.0 + m;
                f.unit = QStringLiteral("кг");
                f.uuid = QStringLiteral("m%1").arg(m);
                materials << insert(c, SettingMaterialEntity(f));
            }
            for (int w = 0; w < kWorks; ++w) {
                SettingWorkFields f;
                f.title = QStringLiteral("Работа %1").arg(w);
                f.uuid = QStringLiteral("w%1").arg(w);
                f.type = 0;
                f.measurement = 0;
                f.price = 100.0 + w;
                f.applicability_uuid = QStringLiteral("walls");
                SettingWorkEntity work(f);
                // The id has to be set before the work is copied into the list, because the norms
                // below refer to it and the benchmark passes the listed works to the cubit as
                // picks.
                work.id = insert(c, work);
                works << work;
                for (int n = 0; n < kNorms; ++n) {
                    SettingWorkMaterialFields norm;
                    norm.settingWork = *work.id;
                    norm.settingMaterial = materials[w + n];
                    norm.consumption = 0.5 + n;
                    norm.unit = 1.0;
                    norm.uuid = QStringLiteral("n%1-%2").arg(w).arg(n);
                    insert(c, SettingWorkMaterialEntity(norm));
                }
            }
        });
    }
    return std::make_unique<DatabaseProvider>(DatabasePaths {folder, QString(), QString()});
}

void BM_WizardCommit(benchmark::State& state)
{
    // Declared first so that it is destroyed last: the folder is removed only after the cubit and
    // the provider are gone.
    QTemporaryDir dir;
    QList<SettingWorkEntity> works;
    auto provider = providerWithCatalogue(dir.path(), works);
    auto cubit = makeStateHolder<WizardCubit>(*provider, nullptr);
    TestAwait::await(cubit->initialize());
    cubit->setMeasures(5.0, 4.0, 2.7);
    cubit->addWindow(1.2, 1.5, 0.2, true);
    cubit->addDoor(0.8, 2.0, 0.1);
    for (const SettingWorkEntity& work : works)
        cubit->addWorkPick(QStringLiteral("walls"), work);
    // The cubit and the database are not reset between passes; each one commits with the picks
    // made above.
    for (auto _ : state) {
        const std::optional<qint64> id = TestAwait::await(cubit->commit());
        // An empty id means that nothing was committed. Marking the run as failed keeps its time
        // from passing as a result.
        if (!id)
            state.SkipWithError("the commit failed");
        benchmark::DoNotOptimize(id);
    }
}
// Wall-clock time is used because the main thread's CPU time would leave out any time it spends
// waiting for the commit.
BENCHMARK(BM_WizardCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen when QApplication is constructed, so this must come first;
    // offscreen needs no display. The fixed time zone keeps local times the same on every machine,
    // and tzset makes the C library take it up.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Europe/Moscow");
    tzset();
    QApplication app(argc, argv);
    return BenchCompare::run(argc, argv);
}
