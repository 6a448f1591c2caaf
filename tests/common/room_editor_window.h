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
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/complex2/edit/room_data_complex2_edit_widget.h"
#include "ui/widgets/message_box.h"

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

    // Leaves the top page by a back action; where the sketch editor asks about an
    // unsaved drawing, the answer is "leave without saving".
    bool leaveWithoutSaving()
    {
        auto* sketch = qobject_cast<RoomDataComplex2EditWidget*>(navigator()->currentPage());
        if (sketch && sketch->hasUnsavedDrawing())
            MessageBox::setNextAnswer(MessageBox::Answer::Decline);
        return TestAwait::await(navigator()->maybePop());
    }

    // The holders made by draft(), checked idle when the window goes.
    std::vector<std::shared_ptr<RoomEditBloc>> blocs;
};
