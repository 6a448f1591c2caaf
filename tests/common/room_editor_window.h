#pragma once

#include "await_task.h"
#include "projects_window.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants.h"
#include "constants/stored_settings.h"
#include "core/helpers/number_helper.h"
#include "core/services/interface_language.h"
#include "data/stores/preference_store.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "l10n/system_locale.h"

#include <QTest>

#include <memory>
#include <optional>
#include <vector>

// The project screens' window with the room editor holder, shown at 900 × 760 in a
// pinned interface language and number locale ("en" or "ru"), for the outline editors'
// tests.
struct RoomEditorWindow : ProjectsWindow {
    explicit RoomEditorWindow(const char* language = "en")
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
    ~RoomEditorWindow() override
    {
        for (const auto& bloc : blocs)
            EXPECT_TRUE(TestAwait::idle(bloc));
        setSystemPreferredLocales(std::nullopt);
        resetProcessSettings();
        NumberHelper::updateFormat();
    }

    // Stores the length unit of the given multiplier (1 m, 100 cm, 1000 mm).
    void setUnit(int multiplier)
    {
        const QString shortName = multiplier == 1 ? QStringLiteral("m")
            : multiplier == 100                   ? QStringLiteral("cm")
                                                  : QStringLiteral("mm");
        prefs.store->writeString(
            PreferenceKeys::unit.storedName(), unitText(LengthUnit {QStringLiteral("Unit"), shortName, multiplier}));
    }

    // A fresh room editor holder over an unsaved 4 × 3 room of `height` holding `outline`.
    std::shared_ptr<RoomEditBloc> draft(std::optional<ComplexEntity> outline, double height = 2.7)
    {
        std::shared_ptr<RoomEditBloc> bloc = locator().get<RoomEditBloc>();
        RoomEditDraftInitEvent event;
        event.length = 4;
        event.width = 3;
        event.height = height;
        event.sketch = outline;
        bloc->add(event);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<RoomEditRefreshState>(bloc->state()); }, 5000));
        blocs.push_back(bloc);
        return bloc;
    }

    // The holders made by draft(), checked idle when the window goes.
    std::vector<std::shared_ptr<RoomEditBloc>> blocs;
};
