// The materials catalogue over 20,000 materials (every tenth used by a work's norm):
// one keystroke of the materials list, "delete unused", and saving a work with 20
// norms, each timed from the event to the state that answers it.
#include "await_task.h"
#include "bench_compare.h"
#include "bloc/setting_material/setting_material_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times three operations of the catalogue holders against a seeded database file: a search, the
// removal of unused materials and the saving of a work. Catalogue writes the file and then opens a
// provider on it; its fill step is separate so that the deletion benchmark can restore the rows
// between passes. All three send their events through answer(), which returns once the holder
// reaches the state type the caller names. Work that only prepares a pass is kept off the clock.
constexpr int kMaterials = 20000;

// The folder outlives the provider, because members are destroyed in reverse order of declaration.
struct Catalogue {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseProvider> provider;

    Catalogue()
    {
        auto connection = Connection::open(dir.path() + QLatin1Char('/') + DatabaseProvider::kFileName);
        Schema::create(*connection);
        connection->setUserVersion(Schema::kVersion);
        connection->transaction([&](Connection& c) {
            // The id is fixed at 1 because the norms written by fill() refer to this work by that
            // number.
            c.execute(QStringLiteral("INSERT INTO SettingWork (id, title, uuid, version, isEdited) VALUES (1, 'Стены', "
                                     "'w-1', 1, 0)"));
            fill(c);
        });
        provider = std::make_unique<DatabaseProvider>(DatabasePaths {dir.path(), QString(), QString()});
    }

    // The materials, and a norm on every tenth one.
    static void fill(Connection& c)
    {
        const QStringList words = {QStringLiteral("Плитка"), QStringLiteral("Краска"), QStringLiteral("Клей"),
            QStringLiteral("Грунтовка"), QStringLiteral("Профиль"), QStringLiteral("Шуруп")};
        for (int i = 0; i < kMaterials; ++i) {
            c.execute(
                QStringLiteral("INSERT INTO SettingMaterial (title, unit, price, measurement, rubricId, code, uri, "
                               "uuid) VALUES (?, 'шт.', ?, 3, ?, '', '', ?)"),
                {QStringLiteral("%1 вариант %2").arg(words[i % words.size()]).arg(i), 10.0 + i % 100,
                    QVariant::fromValue<qint64>(i % 40), QStringLiteral("m-%1").arg(i)});
            // last_insert_rowid() gives the id of the material inserted just above, so no other
            // insert may come between the two. With 20,000 materials this makes 2,000 norms and
            // leaves 18,000 materials without one.
            if (i % 10 == 0)
                c.execute(QStringLiteral("INSERT INTO SettingWorkMaterial (settingWork, settingMaterial, consumption, "
                                         "unit, uuid) VALUES (1, last_insert_rowid(), 1.0, 1.0, ?)"),
                    {QStringLiteral("n-%1").arg(i)});
        }
    }
};

// S is named by the caller and the other two types are deduced. A change to a state other than S
// is passed over, so intermediate states do not end the wait.
template <typename S, typename Holder, typename Event>
void answer(Holder& holder, Event event)
{
    QEventLoop loop;
    bool answered = false;
    const auto connection = QObject::connect(&holder, &StateHolder::changed, &loop, [&] {
        if (std::holds_alternative<S>(holder.state())) {
            answered = true;
            loop.quit();
        }
    });
    holder.add(std::move(event));
    // A handler without a wait answers inside add(), before the loop runs.
    if (!answered)
        loop.exec();
    QObject::disconnect(connection);
}

void BM_MaterialsListKeystroke(benchmark::State& state)
{
    Catalogue catalogue;
    auto bloc = makeStateHolder<SettingMaterialBloc>(*catalogue.provider);
    // Each keystroke of typing "плитка" and of clearing the field again.
    const QStringList texts = {QStringLiteral("п"), QStringLiteral("пл"), QStringLiteral("пли"), QStringLiteral("плит"),
        QStringLiteral("плитк"), QStringLiteral("плитка"), QString()};
    // The index runs on across passes and wraps after the seven texts, the last of which is empty.
    int i = 0;
    for (auto _ : state)
        answer<SettingMaterialFetchedState>(
            *bloc, SettingMaterialSelectRubricEvent {std::nullopt, texts[i++ % texts.size()]});
}
BENCHMARK(BM_MaterialsListKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DeleteUnusedMaterials(benchmark::State& state)
{
    Catalogue catalogue;
    auto bloc = makeStateHolder<SettingMaterialBloc>(*catalogue.provider);
    // The list the screen shows meanwhile: a typed search.
    answer<SettingMaterialFetchedState>(*bloc, SettingMaterialSelectRubricEvent {std::nullopt, QStringLiteral("клей")});
    for (auto _ : state) {
        answer<SettingMaterialFetchedState>(*bloc, DeleteAllSettingMaterialsEvent {});
        // The deletion uses up the data, so the catalogue is rebuilt off the clock; otherwise the
        // second pass would find nothing to delete. The refill is awaited before the timing
        // resumes.
        state.PauseTiming();
        TestAwait::await(catalogue.provider->run([](Connection& c) {
            c.transaction([](Connection& t) {
                t.execute(QStringLiteral("DELETE FROM SettingMaterial"));
                // The norms go as well, since fill() writes a new set that points at the new
                // material rows.
                t.execute(QStringLiteral("DELETE FROM SettingWorkMaterial"));
                Catalogue::fill(t);
            });
        }));
        state.ResumeTiming();
    }
}
// The iteration count is fixed because each pass also needs an untimed refill of 20,000 rows. Left
// to itself the library would choose the count from the measured time alone.
BENCHMARK(BM_DeleteUnusedMaterials)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SaveWorkWithTwentyNorms(benchmark::State& state)
{
    Catalogue catalogue;
    auto bloc = makeStateHolder<SettingWorkBloc>(*catalogue.provider);
    for (auto _ : state) {
        state.PauseTiming();
        SettingWorkEntity work;
        work.title = QStringLiteral("Облицовка");
        work.applicability_uuid = QStringLiteral("s");
        // The edit is opened and filled off the clock. Each norm is sent only after the previous
        // event was answered, and only the save is timed.
        answer<SettingWorkEditInitState>(*bloc, SettingWorkEditInitEvent {work});
        for (int n = 0; n < 20; ++n) {
            SettingWorkMaterialFields norm;
            // The step of 37 gives twenty different ids, from 1 (n = 0) to 704 (n = 19), all
            // within the 20,000 seeded.
            norm.settingMaterial = 1 + n * 37;
            norm.consumption = 0.5;
            norm.unit = 1.0;
            norm.uuid = QString();
            answer<SettingWorkEditInitState>(
                *bloc, SettingWorkMaterialAddEvent {std::make_shared<SettingWorkMaterialEntity>(norm)});
        }
        state.ResumeTiming();
        answer<SettingWorkSaveState>(*bloc, SettingWorkSaveEvent {work});
    }
}
BENCHMARK(BM_SaveWorkWithTwentyNorms)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tarvik.debug=false"));
    return BenchCompare::run(argc, argv);
}
