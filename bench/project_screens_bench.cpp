// The project screens: a keystroke in the list's search field until the list of
// 1,000 matching projects has come and its cards are shown (target: within a frame at
// 120 Hz, 8 ms), and a project page with 30 rooms laid out (target: under 100 ms).
#include "await_task.h"
#include "bench_compare.h"
#include "test_environment.h"

#include "bloc/project/project_bloc.h"
#include "bloc/project_rooms/project_rooms_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/repository/project_repository.h"
#include "data/repository/room_repository.h"
#include "data/sqlite/database_provider.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"
#include "injection/app_container.h"
#include "state_holder/state_holder.h"
#include "ui/app_scope.h"
#include "ui/main_window.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/project_detail_screen.h"
#include "ui/screens/projects/projects_screen.h"
#include "ui/themes/theme_notifier.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardPaths>

#include <ctime>

#include <benchmark/benchmark.h>

namespace {

// Everything a screen needs around it, over a database of its own.
struct Shell {
    // Declared first and so destroyed last: the factories registered below keep a plain pointer to
    // this provider.
    std::unique_ptr<DatabaseProvider> provider = std::make_unique<DatabaseProvider>(
        DatabasePaths {TestEnvironment::freshFolder(), QStringLiteral(TARVIK_SEED_DB_PATH), QString()});
    PlatformServices services = TestEnvironment::fakeServices();
    std::unique_ptr<AppContainer> container;
    std::unique_ptr<ThemeNotifier> theme;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    // Built from the inside out: the container, its factories, the theme taken from the container,
    // then the scope over both. The scope is attached before the window is shown.
    Shell()
    {
        container = std::make_unique<AppContainer>(services);
        DatabaseProvider* db = provider.get();
        auto& locator = container->locator();
        locator.registerFactory<ProjectsBloc>([db](ServiceLocator&) { return makeStateHolder<ProjectsBloc>(*db); });
        locator.registerFactory<ProjectBloc>([db](ServiceLocator&) { return makeStateHolder<ProjectBloc>(*db); });
        locator.registerFactory<ProjectRoomsBloc>(
            [db](ServiceLocator&) { return makeStateHolder<ProjectRoomsBloc>(*db); });
        theme = std::make_unique<ThemeNotifier>(container->get<PreferenceStorage>(), [] { return 12; });
        scope = std::make_unique<AppScope>(*container, *theme);
        scope->attachTo(window.get());
        window->resize(420, 720);
        window->show();
    }
    ~Shell()
    {
        // The window goes before the scope attached to it. The remaining members follow in reverse
        // order of declaration: theme, container, services, provider.
        window.reset();
        scope.reset();
    }

    // The number makes title, house, client and uuid distinct, while the status cycles through 0
    // to 6: project 9 gets status 2 and "uuid-9". Returns the value from the insert, which the
    // rooms below use as their project id.
    qint64 addProject(int i)
    {
        ProjectEntity p = ProjectBloc::blankProject();
        p.title = QStringLiteral("Квартира №%1 на Ленина").arg(i);
        p.street = QStringLiteral("ул. Ленина");
        p.house = QString::number(i);
        p.clientName = QStringLiteral("Клиент %1").arg(i);
        p.status = i % 7;
        p.uuid = QStringLiteral("uuid-%1").arg(i);
        return TestAwait::await(ProjectRepository(*provider).insertProject(p));
    }
};

// Runs the event loop until `done` or five seconds have passed.
template <typename F>
bool waitFor(F done)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the first pass, so a result already there costs no wait. One
    // pass handles events for up to about 5 ms, and after a timeout the last call of `done`
    // decides the answer.
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void BM_SearchKeystrokeToCardsShown(benchmark::State& state)
{
    Shell shell;
    for (int i = 0; i < 1000; ++i)
        shell.addProject(i);
    shell.window->start(QStringLiteral("projects"));
    auto* screen = qobject_cast<ProjectsScreen*>(shell.window->navigator()->currentPage());
    auto bloc = shell.scope->holder<ProjectsBloc>();
    // The first list has to be in place before timing starts, so loading the page is not counted
    // as part of a keystroke.
    if (!screen || !waitFor([&] { return !screen->showsLoader(); })) {
        state.SkipWithError("the list did not show");
        return;
    }
    bool longer = true;
    for (auto _ : state) {
        // The holder first announces that it reads (its initial state), then the list:
        // the keystroke is answered once the list has come and its cards are shown.
        bool listed = false;
        // Connected before the text changes, so an early announcement is not missed. The handler
        // writes to a local of this iteration, which is why it is disconnected before the
        // iteration ends.
        auto connection = QObject::connect(bloc.get(), &StateHolder::changed,
            [&] { listed = std::holds_alternative<ProjectsFetchedState>(bloc->state()); });
        // The text must differ from the last one, because a line edit reports no change when it is
        // set to what it already holds. Both texts are beginnings of the word that opens the
        // project titles.
        screen->searchField()->setText(longer ? QStringLiteral("квартира") : QStringLiteral("кварт"));
        longer = !longer;
        if (!waitFor([&] { return listed; }))
            state.SkipWithError("no result arrived");
        QObject::disconnect(connection);
        // One more pass, still timed, handles events that the new list has posted, before the
        // cards are checked.
        QCoreApplication::processEvents();
        if (screen->showsLoader() || screen->cards().isEmpty())
            state.SkipWithError("no cards shown");
    }
}
// Wall-clock time is used because the wait for the list counts too; CPU time of this thread would
// leave out work done elsewhere.
BENCHMARK(BM_SearchKeystrokeToCardsShown)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ProjectPageWithThirtyRooms(benchmark::State& state)
{
    Shell shell;
    const qint64 id = shell.addProject(1);
    const QString uuid = QStringLiteral("uuid-1");
    for (int i = 0; i < 30; ++i) {
        RoomEntity room;
        // A room names its project twice, by row id and by uuid; both must match the project added
        // above.
        room.project = id;
        room.projectUUID = uuid;
        room.title = QStringLiteral("Комната %1").arg(i);
        room.squareFloor = 10.0 + i;
        TestAwait::await(RoomRepository(*shell.provider).insertRoom(room));
    }
    // Starts on another page, so an iteration can push the project page and pop back to the same
    // place.
    shell.window->start(QStringLiteral("wizard"));
    for (auto _ : state) {
        auto* page = qobject_cast<ProjectDetailScreen*>(
            shell.window->navigator()->pushNamed(QStringLiteral("projects/detail"), id));
        // Waits for the loading to end and for all 30 rooms, so a page that is still partly filled
        // does not stop the clock.
        if (!page || !waitFor([&] { return !page->isLoading() && page->rooms().size() == 30; }))
            state.SkipWithError("the page did not show its rooms");
        QCoreApplication::processEvents();
        // Closing the page is not part of the target, so the pop and the deletion run with the
        // clock stopped.
        state.PauseTiming();
        shell.window->navigator()->pop();
        QCoreApplication::processEvents();
        // The popped page goes now, not inside the next page's opening.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProjectPageWithThirtyRooms)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Europe/Moscow");
    // Makes the C library read the zone just set, before Qt starts, so local times do not depend
    // on the machine's own zone.
    tzset();
    QApplication app(argc, argv);
    // Sends Qt's standard locations to separate test folders, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    return BenchCompare::run(argc, argv);
}
