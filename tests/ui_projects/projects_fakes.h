/*
 * Builds the window that the project screen tests run in: a new database, a container whose
 * services are partly replaced by fakes, a scope over it and a MainWindow attached to that scope.
 * Tests write rows with addProject() and addRoom(), start a route on the window and then read what
 * the fakes recorded. Registration comes before the scope and the scope before any route, since
 * the screens take their blocs from there. The blocs hold a reference to the database, so the
 * destructor waits for their handlers before it takes the window and the scope down.
 */
#pragma once

#include "../shell/shell_fixtures.h"
#include "await_task.h"
#include "seam_fakes.h"
#include "storage_fixtures.h"

#include "bloc/project/project_bloc.h"
#include "bloc/project_rooms/project_rooms_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "core/services/analytics_service.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "cubit/wizard/wizard_cubit.h"
#include "data/repository/project_repository.h"
#include "data/repository/room_repository.h"
#include "injection/app_container.h"
#include "state_holder/state_holder.h"
#include "ui/app_scope.h"
#include "ui/main_window.h"
#include "ui/themes/theme_notifier.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Records each request as "<name> <values>".
struct RecordingSync : SyncEngine {
    QStringList requests;
    QString state = QStringLiteral("SyncInitial");
    void add(SyncRequest request) override
    {
        QStringList values;
        for (auto it = request.values.cbegin(); it != request.values.cend(); ++it)
            values << it.key() + QLatin1Char('=') + it.value().toString();
        // One value gives "SyncProjectEvent projectId=3"; several are joined by commas, and a
        // request without values is recorded as the bare name with no trailing space.
        requests << (values.isEmpty() ? request.name : request.name + QLatin1Char(' ') + values.join(QLatin1Char(',')));
    }
    void setState(const QString& name)
    {
        // Stored before the signal, so a slot that calls stateName() already sees the new state.
        state = name;
        Q_EMIT stateChanged();
    }
    QString stateName() const override { return state; }
    bool isClosed() const override { return false; }
    // Does nothing, and isClosed() stays false, because the same instance is handed out at every
    // request and must stay usable.
    void close() override { }
};

// A window in a root scope over a fresh database, with recording fakes for the
// engine, the account holder and the usage sink.
struct ProjectsWindow {
    PinnedClock clock;
    FreshPreferences prefs;
    // Declared above the container and the scope, so it is destroyed after them; the factories
    // below keep only a raw pointer to it.
    std::unique_ptr<DatabaseProvider> provider = TestDatabase::freshProvider();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::unique_ptr<AppContainer> container;
    std::shared_ptr<CountingUserSession> session = std::make_shared<CountingUserSession>();
    std::shared_ptr<RecordingSync> sync = std::make_shared<RecordingSync>();
    std::shared_ptr<FakeImagePicker> picker = std::make_shared<FakeImagePicker>();
    std::unique_ptr<ThemeNotifier> theme;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    ProjectsWindow()
    {
        PlatformServices services = prefs.services();
        // The sink has to be set before the container is built from these services.
        services.analyticsSink = sink;
        container = std::make_unique<AppContainer>(services);
        auto& locator = container->locator();
        locator.registerInstance<UserSession>(session);
        // A local shared_ptr is captured instead of this, so the factory owns a share of the fake.
        auto sync = this->sync;
        locator.registerFactory<SyncEngine>([sync](ServiceLocator&) { return sync; });
        DatabaseProvider* db = provider.get();
        locator.registerFactory<ProjectsBloc>([db](ServiceLocator&) { return makeStateHolder<ProjectsBloc>(*db); });
        locator.registerFactory<ProjectBloc>([db](ServiceLocator&) { return makeStateHolder<ProjectBloc>(*db); });
        locator.registerFactory<ProjectRoomsBloc>(
            [db](ServiceLocator&) { return makeStateHolder<ProjectRoomsBloc>(*db); });
        locator.registerInstance<ImagePicker>(picker);
        auto storage = prefs.storage();
        locator.registerFactory<WizardCubit>(
            [db, storage](ServiceLocator&) { return makeStateHolder<WizardCubit>(*db, storage); });
        theme = std::make_unique<ThemeNotifier>(prefs.storage(), [] { return 12; });
        scope = std::make_unique<AppScope>(*container, *theme);
        scope->attachTo(window.get());
        // A fixed size keeps the room for cards the same in each run; a test that needs more
        // height resizes the window itself.
        window->resize(420, 720);
    }
    // Members are then destroyed in reverse order, with the theme, the container and the database
    // still alive while the window and the scope go.
    ~ProjectsWindow()
    {
        // Handlers still running use the test's database: let them end first.
        {
            // The inner block drops these three handles before the scope is reset.
            auto project = scope->holder<ProjectBloc>();
            auto projects = scope->holder<ProjectsBloc>();
            auto rooms = scope->holder<ProjectRoomsBloc>();
            // The wait runs the event loop, which the handlers need to finish. It is an EXPECT, so
            // a handler stuck for five seconds fails the test but the teardown still goes on.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return project->runningHandlers() == 0 && projects->runningHandlers() == 0
                        && rooms->runningHandlers() == 0;
                },
                5000));
        }
        window.reset();
        scope.reset();
    }

    // Writes through its own repository instead of a bloc and returns the new row's id. Empty
    // address parts are stored as given.
    qint64 addProject(const QString& title, qint64 status = 0, const QString& street = QStringLiteral("Lenina"),
        const QString& house = QStringLiteral("5"), const QString& flat = QStringLiteral("12"))
    {
        ProjectEntity p = ProjectBloc::blankProject();
        p.title = title;
        p.street = street;
        p.house = house;
        p.flat = flat;
        p.clientName = QStringLiteral("Ivanov");
        p.status = status;
        // Derived from the title, so "Doomed" gets "uuid-Doomed" and a test can predict it. Two
        // projects with the same title would share a uuid.
        p.uuid = QStringLiteral("uuid-") + title;
        ProjectRepository repository(*provider);
        return TestAwait::await(repository.insertProject(p));
    }

    qint64 addRoom(qint64 projectId, const QString& title, double floor)
    {
        RoomEntity room;
        room.project = projectId;
        // The result is dereferenced unchecked, so the project must exist. The temporary
        // repository lives until the end of this statement, which is after the awaited read has
        // finished.
        room.projectUUID = TestAwait::await(ProjectRepository(*provider).getProject(projectId))->uuid;
        room.title = title;
        room.squareFloor = floor;
        room.doorCount = 1;
        RoomRepository repository(*provider);
        return TestAwait::await(repository.insertRoom(room));
    }
};
