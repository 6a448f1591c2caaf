/*
 * Builds room outlines as JSON inside a ComplexEntity and opens the outline editor on them in a
 * test window. cornerList makes the points array, outlineOf wraps it with a height and a scale and
 * has the measures computed, and openEditor pushes the editor page and waits until it has loaded.
 */
#pragma once

#include "await_task.h"
#include "projects_window.h"
#include "room_editor_window.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants.h"
#include "constants/stored_settings.h"
#include "core/complex/complex_worker.h"
#include "core/helpers/number_helper.h"
#include "core/services/interface_language.h"
#include "data/stores/preference_store.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "l10n/app_localizations.h"
#include "l10n/system_locale.h"
#include "ui/screens/projects/room/complex/room_data_complex_edit_widget.h"

#include <QTest>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

inline Json cornerList(std::initializer_list<std::pair<double, double>> list)
{
    // An explicit array keeps an empty list as [], where a default Json would stay null.
    Json out = Json::array();
    for (const auto& [x, y] : list)
        out.push_back({{"x", x}, {"y", y}});
    return out;
}

inline ComplexEntity outlineOf(const Json& data, double height = 2.7, std::optional<double> zoom = 1.0)
{
    ComplexEntity entity;
    entity.data = QString::fromStdString(data.dump());
    entity.height = height;
    entity.mScaleFactor = zoom;
    entity.aX = 0.0;
    entity.aY = 0.0;
    // Called last, once the outline, the height and the scale are in place.
    entity.updateMeasures();
    return entity;
}

// The room of a 4 × 4 m square, 2.7 m high.
inline ComplexEntity squareOutline()
{
    // 100 units make a metre: 600 − 200 = 400 units is 4 m.
    return outlineOf(Json {{"points", cornerList({{200, 200}, {600, 200}, {600, 600}, {200, 600}})}});
}

// The project screens' window with the room editor holder, in a pinned number locale.
struct OutlineWindow : RoomEditorWindow {
    using RoomEditorWindow::RoomEditorWindow;

    RoomDataComplexEditWidget* openEditor(std::shared_ptr<RoomEditBloc> bloc, std::optional<int> index)
    {
        auto* page = new RoomDataComplexEditWidget(index, bloc);
        navigator()->push(page);
        // A page that is not loaded within 5 s fails the test but is still returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
        QApplication::processEvents();
        return page;
    }
};
