/*
 * Gives screen tests a window whose project, room and wizard holders work on one database private
 * to the test. The constructor registers factories that build these holders over that database,
 * and the add functions write rows straight through repositories, blocking until each insert ends
 * and returning its result. Teardown runs the other way: handlers finish, the window closes, and
 * only then is the database freed.
 */
#pragma once

#include "await_task.h"
#include "loop_check.h"
#include "scoped_window.h"
#include "storage_fixtures.h"

#include "bloc/project/project_bloc.h"
#include "bloc/project_rooms/project_rooms_bloc.h"
#include "bloc/projects/projects_bloc.h"
#include "cubit/wizard/wizard_cubit.h"
#include "data/repository/project_repository.h"
#include "data/repository/room_repository.h"
#include "state_holder/state_holder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A window in a root scope over a fresh database, with recording fakes for the
// engine, the account holder and the usage sink.
struct ProjectsWindow : PinnedClock, ScopedWindow {
    // Destroyed after the destructor's body but before the base classes, so whatever uses the
    // database must be finished within that body.
    std::unique_ptr<DatabaseProvider> provider = TestDatabase::freshProvider();

    ProjectsWindow()
        : ScopedWindow(Session | Sync | Picker)
    {
        ServiceLocator& locator = this->locator();
        DatabaseProvider* db = provider.get();
        // The factories capture the bare pointer and don't keep the provider alive.
        locator.registerFactory<ProjectsBloc>([db](ServiceLocator&) { return makeStateHolder<ProjectsBloc>(*db); });
        locator.registerFactory<ProjectBloc>([db](ServiceLocator&) { return makeStateHolder<ProjectBloc>(*db); });
        locator.registerFactory<ProjectRoomsBloc>(
            [db](ServiceLocator&) { return makeStateHolder<ProjectRoomsBloc>(*db); });
        auto storage = prefs.storage();
        locator.registerFactory<WizardCubit>(
            [db, storage](ServiceLocator&) { return makeStateHolder<WizardCubit>(*db, storage); });
    }
    ~ProjectsWindow() override
    {
        // Handlers still running use the test's database: let them end first.
        EXPECT_TRUE(TestAwait::idle(
            scope->holder<ProjectBloc>(), scope->holder<ProjectsBloc>(), scope->holder<ProjectRoomsBloc>()));
        // Closed here, not left to the base destructor, which runs once `provider` is already
        // gone.
        close();
    }

    // The uuid comes from the title ("A" gives "uuid-A"), so projects with equal titles share one.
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
        p.uuid = QStringLiteral("uuid-") + title;
        ProjectRepository repository(*provider);
        return TestAwait::await(repository.insertProject(p));
    }

    qint64 addRoom(qint64 projectId, const QString& title, double floor)
    {
        RoomEntity room;
        room.project = projectId;
        // `projectId` must belong to a stored project, since the result is dereferenced unchecked;
        // the temporary repository lives until the await returns.
        room.projectUUID = TestAwait::await(ProjectRepository(*provider).getProject(projectId))->uuid;
        room.title = title;
        room.squareFloor = floor;
        room.doorCount = 1;
        RoomRepository repository(*provider);
        return TestAwait::await(repository.insertRoom(room));
    }
};
