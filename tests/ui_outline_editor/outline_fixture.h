#pragma once

#include "await_task.h"
#include "projects_window.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants.h"
#include "constants/stored_settings.h"
#include "constants/system_locale.h"
#include "core/complex/complex_worker.h"
#include "core/helpers/number_helper.h"
#include "data/stores/preference_store.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "l10n/app_localizations.h"
#include "l10n/interface_language.h"
#include "ui/screens/projects/room/complex/room_data_complex_edit_widget.h"

#include <QTest>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

inline Json cornerList(std::initializer_list<std::pair<double, double>> list)
{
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
    entity.updateMeasures();
    return entity;
}

// The room of a 4 × 4 m square, 2.7 m high.
inline ComplexEntity squareOutline()
{
    return outlineOf(Json {{"points", cornerList({{200, 200}, {600, 200}, {600, 600}, {200, 600}})}});
}

// The project screens' window with the room editor holder, in a pinned number locale.
struct OutlineWindow : ProjectsWindow {
    explicit OutlineWindow(const char* language = "en")
    {
        setLanguageShortening(QString::fromLatin1(language));
        setSystemPreferredLocales(QStringList {
            QString::fromLatin1(language) == QStringLiteral("ru") ? QStringLiteral("ru-RU") : QStringLiteral("en-US")});
        NumberHelper::updateFormat();
        scope->language().setLanguage(QString::fromLatin1(language));
        DatabaseProvider* db = provider.get();
        locator().registerFactory<RoomEditBloc>([db](ServiceLocator&) { return makeStateHolder<RoomEditBloc>(*db); });
        window->resize(900, 760);
        window->show();
        window->start(QStringLiteral("wizard"));
    }
    ~OutlineWindow() override
    {
        for (const auto& bloc : blocs)
            EXPECT_TRUE(TestAwait::idle(bloc));
        setSystemPreferredLocales(std::nullopt);
        resetProcessSettings();
        NumberHelper::updateFormat();
    }

    void setUnit(int multiplier)
    {
        const QString shortName = multiplier == 1 ? QStringLiteral("m")
            : multiplier == 100                   ? QStringLiteral("cm")
                                                  : QStringLiteral("mm");
        prefs.store->writeString(
            PreferenceKeys::unit.storedName(), unitText(LengthUnit {QStringLiteral("Unit"), shortName, multiplier}));
    }

    // A fresh room editor holder over an unsaved 4 × 3 × 2.7 room holding `outline`.
    std::shared_ptr<RoomEditBloc> draft(std::optional<ComplexEntity> outline)
    {
        std::shared_ptr<RoomEditBloc> bloc = locator().get<RoomEditBloc>();
        RoomEditDraftInitEvent event;
        event.length = 4;
        event.width = 3;
        event.height = 2.7;
        event.sketch = outline;
        bloc->add(event);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<RoomEditRefreshState>(bloc->state()); }, 5000));
        blocs.push_back(bloc);
        return bloc;
    }

    RoomDataComplexEditWidget* openEditor(std::shared_ptr<RoomEditBloc> bloc, std::optional<int> index)
    {
        auto* page = new RoomDataComplexEditWidget(index, bloc);
        navigator()->push(page);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
        QApplication::processEvents();
        return page;
    }

    std::vector<std::shared_ptr<RoomEditBloc>> blocs;
};
