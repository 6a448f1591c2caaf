/*
 * Builds the scene the room tests share: a window over the test's own database in which the room
 * editor and the material edit holder are registered, and a retailer search that answers from
 * memory. A test adds a project, stores a room or asks for a new one, then opens the editor or a
 * section's works list, and gets back a page that has finished loading. Changes made on a page go
 * through the room editor's holder, so a test settles the window before it reads the holder's
 * state or the database.
 */
#pragma once

#include "loop_check.h"
#include "projects_window.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "constants/stored_settings.h"
#include "core/helpers/room_geometry.h"
#include "data/repository/hole_repository.h"
#include "data/stores/preference_store.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/project_room_edit_screen.h"
#include "ui/screens/projects/room/room_works_widget.h"
#include "ui/screens/projects/room/works_list_widget.h"
#include "ui/widgets/message_box.h"

// The project screens' window with the room editor holder and the material edit
// holder over the test's database, and a canned retailer search.
struct RoomWindow : ProjectsWindow {
    // Shared with the material edit holder's factory, so items a test puts here after construction
    // are what the search finds, and the queries can be read back afterwards.
    std::shared_ptr<FakeCatalogSearch> search = std::make_shared<FakeCatalogSearch>();

    RoomWindow()
    {
        // Retailer pictures are asked of this machine only (nothing answers there).
        qputenv("TARVIK_RETAILER_CDN_URL", "http://127.0.0.1:1/");
        // The base class has built the container and the database by now. The factories must be
        // registered before a screen asks for either holder.
        auto& locator = container->locator();
        DatabaseProvider* db = provider.get();
        locator.registerFactory<RoomEditBloc>([db](ServiceLocator&) { return makeStateHolder<RoomEditBloc>(*db); });
        // A local copy lets the lambda share ownership of the search instead of capturing this.
        auto search = this->search;
        locator.registerFactory<SettingMaterialEditBloc>(
            [db, search](ServiceLocator&) { return makeStateHolder<SettingMaterialEditBloc>(*db, search); });
    }
    // Runs before the base class is taken down, so work the editor still has queued ends while the
    // database is there. Work that does not come to rest fails the test.
    ~RoomWindow() override { EXPECT_TRUE(TestAwait::idle(scope->holder<RoomEditBloc>())); }

    std::shared_ptr<RoomEditBloc> bloc() { return scope->holder<RoomEditBloc>(); }

    void setUnit(int multiplier)
    {
        // The multiplier is the number of units in a metre: with 100, a typed 500 is stored as
        // 5.0. A value other than 1 or 100 gets the millimetre name.
        const QString shortName = multiplier == 1 ? QStringLiteral("м.")
            : multiplier == 100                   ? QStringLiteral("см.")
                                                  : QStringLiteral("мм.");
        prefs.store->writeString(
            PreferenceKeys::unit.storedName(), unitText(LengthUnit {QStringLiteral("Unit"), shortName, multiplier}));
    }

    // A stored room with the given sizes (metres) and openings.
    qint64 addSizedRoom(qint64 projectId, const QString& title, double length, double width, double height,
        const QList<HoleEntity>& holes = {})
    {
        RoomEntity room;
        room.project = projectId;
        room.projectUUID = TestAwait::await(ProjectRepository(*provider).getProject(projectId))->uuid;
        room.title = title;
        room.type = 0;
        room.length = length;
        room.width = width;
        room.height = height;
        // The sizes are applied before the openings, and both before the insert, so the stored row
        // already carries what the geometry helper fills in.
        RoomGeometry::applySimpleDimensions(room);
        RoomGeometry::applyHoles(room, holes);
        const qint64 id = TestAwait::await(RoomRepository(*provider).insertRoom(room));
        // The openings follow the room because each needs its id. Each is taken by value, so the
        // caller's list keeps its own room field.
        for (HoleEntity hole : holes) {
            hole.room = id;
            TestAwait::await(HoleRepository(*provider).insertHole(hole));
        }
        return id;
    }

    // Without a roomId the editor opens for a new room. The start page is put in place just once,
    // so a second call pushes its editor onto the existing stack.
    ProjectRoomEditScreen* openEditor(qint64 projectId, std::optional<qint64> roomId)
    {
        window->show();
        if (window->navigator()->depth() == 0)
            window->start(QStringLiteral("wizard"));
        QVariantMap arguments {{QStringLiteral("projectId"), projectId}};
        if (roomId)
            arguments.insert(QStringLiteral("roomId"), *roomId);
        auto* page = qobject_cast<ProjectRoomEditScreen*>(
            window->navigator()->pushNamed(QStringLiteral("projects/detail/room/edit"), arguments));
        // EXPECT is used because ASSERT cannot return from a function that has a result. The wait
        // therefore checks for null itself, and a failed cast comes back to the caller as null.
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page && !page->isLoading(); }, 5000));
        return page;
    }

    // The works list of the catalogue section `sectionUuid`, opened from the editor's
    // works tab as a user does, loaded.
    WorksListWidget* openWorksList(qint64 projectId, qint64 roomId, const QString& sectionUuid)
    {
        ProjectRoomEditScreen* page = openEditor(projectId, roomId);
        page->setCurrentTab(ProjectRoomEditScreen::WorksTab);
        auto* tab = qobject_cast<RoomWorksWidget*>(page->tabContent());
        EXPECT_NE(tab, nullptr);
        if (!tab)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tab->sectionCards().isEmpty(); }, 5000));
        const auto headings = bloc()->applicabilities();
        // A heading's position in the catalogue list is also the number openSection takes. It
        // stays -1 when the uuid is not found, which the check below reports.
        int section = -1;
        for (int i = 0; i < headings->size(); ++i)
            if (headings->at(i).applicability_uuid == sectionUuid)
                section = i;
        EXPECT_GE(section, 0);
        tab->openSection(section);
        auto* list = qobject_cast<WorksListWidget*>(window->navigator()->currentPage());
        EXPECT_NE(list, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return list && !list->isLoading(); }, 5000));
        return list;
    }

    // Waits until the room editor has handled everything sent so far.
    void settle()
    {
        // Idle covers the editor's own queue; the pass through the event loop then lets widgets
        // act on events already posted to them.
        EXPECT_TRUE(TestAwait::idle(bloc()));
        QCoreApplication::processEvents();
    }
};

// The catalogue's walls section, and a walls work of it measured in square metres.
inline const QString kWalls = QStringLiteral("b48ceecb-8e2c-41d5-addc-c998aab56601");
constexpr qint64 kWallPainting = 24;

// Sizes are in metres. The door part is zero, so a caller that needs one sets doorWidth and
// doorHeight afterwards.
inline HoleEntity hole(qint64 type, double width, double height, double depth = 0.2, qint64 sill = 0)
{
    HoleFields f;
    f.type = type;
    f.doorType = 0;
    f.width = width;
    f.height = height;
    f.length = depth;
    f.doorWidth = 0.0;
    f.doorHeight = 0.0;
    f.sill = sill;
    // Built from type and width, for example hole-1-0.8. Two openings that agree in both get the
    // same uuid, whatever their heights.
    f.uuid = QStringLiteral("hole-%1-%2").arg(type).arg(width);
    return HoleEntity(f);
}
