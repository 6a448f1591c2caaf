// The materials list screen over 20,000 catalogue materials: one keystroke in its
// search field until the matching rows are shown (target: under 30 ms).
#include "bench_compare.h"
#include "seam_fakes.h"
#include "test_environment.h"

#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "bloc/setting_material/setting_material_bloc.h"
#include "bloc/setting_room/setting_room_bloc.h"
#include "bloc/setting_rubric/setting_rubric_bloc.h"
#include "bloc/setting_step/setting_step_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "core/services/sync_engine.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"
#include "ui/router/navigator.h"
#include "ui/screens/settings_materials/settings_materials_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

// Seeds a catalogue file, shows the real materials screen on it and times each change of the
// search text until the holder has answered and the layout requests are handled. The seeding
// connection lives in an inner block, so it is released before the provider is created, and one
// transaction spares a commit per row. The benchmark then builds the holders on that provider,
// hands them to the screen and waits for the first rows before it starts timing. From there the
// text travels from the search field to the materials holder, whose change signal ends the pass.
std::unique_ptr<DatabaseProvider> catalogue()
{
    const QString folder = TestEnvironment::freshFolder();
    {
        auto c = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
        Schema::create(*c);
        c->setUserVersion(Schema::kVersion);
        const QStringList words = {QStringLiteral("Плитка"), QStringLiteral("Краска"), QStringLiteral("Клей"),
            QStringLiteral("Грунтовка"), QStringLiteral("Профиль"), QStringLiteral("Шуруп")};
        c->transaction([&](Connection& t) {
            for (int i = 0; i < 20000; ++i)
                t.execute(QStringLiteral("INSERT INTO SettingMaterial (title, unit, price, measurement, code, uri, "
                                         "uuid) VALUES (?, 'шт.', ?, 3, '', '', ?)"),
                    {QStringLiteral("%1 вариант %2").arg(words[i % words.size()]).arg(i), 10.0 + i % 100,
                        QStringLiteral("m-%1").arg(i)});
        });
    }
    return std::make_unique<DatabaseProvider>(DatabasePaths {folder, QString(), QString()});
}

void BM_MaterialsScreenKeystroke(benchmark::State& state)
{
    auto provider = catalogue();
    // The screen takes the whole set of holders, though the benchmark itself watches only the
    // materials one.
    CatalogueScreenHolders holders;
    holders.materials = makeStateHolder<SettingMaterialBloc>(*provider);
    holders.materialEdit = makeStateHolder<SettingMaterialEditBloc>(*provider);
    holders.rubrics = makeStateHolder<SettingRubricBloc>(*provider);
    holders.steps = makeStateHolder<SettingStepBloc>(*provider);
    holders.rooms = makeStateHolder<SettingRoomBloc>(*provider);
    holders.works = makeStateHolder<SettingWorkBloc>(*provider);
    holders.sync = std::make_shared<RecordingSync>();
    // The navigator is declared after the provider and the holders, so it is destroyed before
    // them.
    Navigator navigator;
    navigator.resize(420, 720);
    auto* screen = new SettingsMaterialsScreen(std::nullopt, holders);
    navigator.push(screen);
    navigator.show();
    // Events are processed until the first rows are there, so the initial load is not counted as
    // part of the first keystroke.
    while (screen->materialCount() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);

    // Typing "плитка" and clearing the field again; each step waits for its rows.
    const QStringList texts = {QStringLiteral("п"), QStringLiteral("пл"), QStringLiteral("пли"), QStringLiteral("плит"),
        QStringLiteral("плитк"), QStringLiteral("плитка"), QString()};
    int i = 0;
    for (auto _ : state) {
        const int step = i++ % texts.size();
        // The screen redraws on the same signal, before this connection runs.
        QEventLoop loop;
        // Both conditions are needed: a fetched state may still belong to an earlier text, and the
        // holder's text tells whether this step was answered. Connecting before the text is set
        // means the answer cannot slip by.
        const auto shown = QObject::connect(holders.materials.get(), &StateHolder::changed, &loop, [&] {
            if (std::holds_alternative<SettingMaterialFetchedState>(holders.materials->state())
                && holders.materials->text() == texts[step])
                loop.quit();
        });
        screen->searchField()->setText(texts[step]);
        loop.exec();
        QObject::disconnect(shown);
        // The rows of this text are laid out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}
// Wall-clock time is used because CPU time would leave out the periods the loop spends waiting.
// The 70 iterations are ten rounds of the seven texts.
BENCHMARK(BM_MaterialsScreenKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(70)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Widgets can only be created once the application object exists.
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tarvik.debug=false"));
    return BenchCompare::run(argc, argv);
}
