// Renders the works list's voice input (the banner and the suggestions sheet) to PNG
// files for a look by eye, in both themes and in Russian and English. Runs only when
// TARVIK_SHOT_DIR names a folder.
#include "room_fixture.h"
#include "scripted_voice.h"
#include "test_shots.h"

#include "core/services/interface_language.h"
#include "data/repository/setting_work_repository.h"
#include "ui/screens/projects/room/room_works_widget.h"
#include "ui/screens/projects/room/works_list_widget.h"
#include "ui/widgets/bottom_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

// Takes the voice input through its states in order: model not ready, training, listening,
// suggestions, recognized. Each picture is taken after waiting for a sign of its state, as the
// changes happen later than the calls that start them.
TEST(VoiceScreenshots, RenderTheBannerAndTheSheet)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        RoomWindow w;
        auto speech = std::make_shared<ScriptedSpeechRecognizer>();
        auto model = std::make_shared<ScriptedVoiceModel>();
        w.container->locator().registerInstance<SpeechRecognizer>(speech);
        w.container->locator().registerInstance<LocalVoiceSuggestionService>(model);
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.scope->language().setLanguage(look.languageCode());
        w.window->resize(420, 900);
        // Settles first, so the file shows the state that was just waited for.
        auto shoot = [&](const QString& name) {
            w.settle();
            QApplication::processEvents();
            EXPECT_TRUE(w.window->grab().save(TestShots::folder() + QLatin1Char('/') + name + look.suffix()));
        };
        const qint64 project = w.addProject(QStringLiteral("Квартира"));
        const qint64 room = w.addSizedRoom(project, QStringLiteral("Гостиная"), 5, 4, 2.8);
        ProjectRoomEditScreen* page = w.openEditor(project, room);
        ASSERT_NE(page, nullptr);
        page->setCurrentTab(ProjectRoomEditScreen::WorksTab);
        auto* works = qobject_cast<RoomWorksWidget*>(page->tabContent());
        ASSERT_NE(works, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !works->sectionCards().isEmpty(); }, 5000));
        works->openSection(1);
        auto* list = qobject_cast<WorksListWidget*>(w.window->navigator()->currentPage());
        ASSERT_NE(list, nullptr);
        // Voice input becomes available separately from the rows, so both are waited for before
        // the first picture.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isLoading() && list->voiceAvailable(); }, 5000));
        shoot(QStringLiteral("voice_model_not_ready"));

        // Set before training starts; otherwise the training could end before its dialog has been
        // found and drawn.
        model->holdTraining = true;
        list->handleVoiceModelTrain(false);
        QDialog* dialog = nullptr;
        // The assignment inside the condition is intended: every poll looks for the dialog again,
        // and the one found stays in the variable for the picture below.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (dialog = list->findChild<QDialog*>(QStringLiteral("voiceTrainingDialog"))) != nullptr; },
            5000));
        shoot(QStringLiteral("voice_training"));
        // The dialog is a separate window, which a picture of the main one leaves out.
        EXPECT_TRUE(
            dialog->grab().save(TestShots::folder() + QStringLiteral("/voice_training_dialog") + look.suffix()));
        model->releaseTraining();
        // Listening is started by the tap below, and that needs a model that is ready.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->voiceState().modelReady; }, 5000));
        list->handleVoiceTap();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->voiceState().listening; }, 5000));
        shoot(QStringLiteral("voice_listening"));

        const auto painting = TestAwait::await(SettingWorkRepository(*w.provider).getById(24));
        ASSERT_TRUE(painting);
        // A copy of the same work with a zero price and another measurement, so the sheet shows
        // two differing rows from one catalogue entry.
        SettingWorkEntity free = *painting;
        free.price = 0.0;
        free.measurement = 2;
        // The answer is in place before the phrase is heard, since hearing it is what brings up
        // the sheet.
        model->suggestions = {VoiceSuggestedWork {*painting}, VoiceSuggestedWork {free}};
        speech->hear(QStringLiteral("покрасить стены в два слоя"), true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->voiceSheet() != nullptr; }, 5000));
        shoot(QStringLiteral("voice_suggestions"));
        list->voiceSheet()->dismiss();
        // Processing ends some time after the sheet is dismissed. The last picture waits for that
        // and shows the page without the sheet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->voiceState().processing; }, 5000));
        shoot(QStringLiteral("voice_recognized"));
    });
}
