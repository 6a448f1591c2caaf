// Voice input of the works list with a scripted recogniser and voice model.
#include "room_fixture.h"
#include "scripted_voice.h"

#include "core/services/interface_language.h"
#include "data/repository/setting_work_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_works_widget.h"
#include "ui/screens/projects/room/works_list_widget.h"
#include "ui/widgets/bottom_sheet.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fixture for the voice tests. It does not register the two scripted services by itself: each test
// calls registerVoice() when it wants them, so one test can open the list without any. In the
// other tests the order is registerVoice(), then the script (a ready model, suggestions, an
// unsupported language), then openWalls() and the taps.
class WorksListVoiceTest : public ::testing::Test {
protected:
    void registerVoice()
    {
        // Registered under the interface types, while the fixture keeps the concrete pointers. The
        // tests can so feed results and read call counts on the same objects the list uses.
        w.container->locator().registerInstance<SpeechRecognizer>(speech);
        w.container->locator().registerInstance<LocalVoiceSuggestionService>(model);
    }
    WorksListWidget* openWalls(double length = 5, double width = 4, double height = 2.8)
    {
        // The language is fixed to English because the tests rely on it: the recogniser is
        // expected to get the locale "en", and the unsupported-language test names the same code.
        w.scope->language().setLanguage(QStringLiteral("en"));
        const qint64 project = w.addProject(QStringLiteral("Flat"));
        const qint64 room = w.addSizedRoom(project, QStringLiteral("Living"), length, width, height);
        return w.openWorksList(project, room, kWalls);
    }
    // Two catalogue works of the walls section, told apart by their titles and prices.
    void suggestTwo()
    {
        // Both suggestions are copies of one stored work, so they differ in title and price alone.
        // ASSERT_TRUE needs a function returning void, which is why this helper fills the model
        // instead of returning the list.
        const auto painting = TestAwait::await(SettingWorkRepository(*w.provider).getById(kWallPainting));
        ASSERT_TRUE(painting);
        SettingWorkEntity first = *painting;
        first.title = QStringLiteral("First");
        first.price = 123.0;
        SettingWorkEntity second = *painting;
        second.title = QStringLiteral("Second");
        second.price = 0.0;
        // The position in this list matters: "First" becomes the checkbox voiceSuggestion0.
        model->suggestions = {VoiceSuggestedWork {first}, VoiceSuggestedWork {second}};
    }
    QStringList roomWorkTitles()
    {
        w.settle();
        QStringList titles;
        // Titles come in the order the bloc holds the works. A work without a title still adds an
        // empty string, so the length of the result equals the number of works.
        for (const WorkEntity& work : *w.bloc()->works())
            titles << work.title.value_or(QString());
        return titles;
    }
    // Snack bars shown earlier may still be children of the window, so the last one found is read.
    // At least one must exist, since last() may not be called on an empty list.
    QString lastSnack() { return w.window->findChildren<QLabel*>(QStringLiteral("snackBar")).last()->text(); }
    QPushButton* sheetButton(WorksListWidget* list, const QString& name)
    {
        // The sheet opens some time after the final text arrives. The result is null when it has
        // not opened within 5 seconds or has no button of that name, so callers assert on it
        // before clicking.
        if (!QTest::qWaitFor([&] { return list->voiceSheet() != nullptr; }, 5000))
            return nullptr;
        return list->voiceSheet()->findChild<QPushButton*>(name);
    }

    RoomWindow w;
    std::shared_ptr<ScriptedSpeechRecognizer> speech = std::make_shared<ScriptedSpeechRecognizer>();
    std::shared_ptr<ScriptedVoiceModel> model = std::make_shared<ScriptedVoiceModel>();
};

TEST_F(WorksListVoiceTest, WithoutTheServicesTheVoiceControlsStayHidden)
{
    WorksListWidget* list = openWalls();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->voiceAvailable());
    EXPECT_FALSE(list->voiceAction()->isVisible());
    EXPECT_FALSE(list->voiceModelButton()->isVisible());
    EXPECT_FALSE(list->voiceBanner()->isVisible());
}

TEST_F(WorksListVoiceTest, WithoutAModelTheFirstTapOffersTrainingFirst)
{
    registerVoice();
    WorksListWidget* list = openWalls();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->voiceAvailable());
    EXPECT_TRUE(list->voiceBanner()->isVisible()) << "the banner tells the model is not trained";
    EXPECT_EQ(list->voiceBannerText()->text(), list->l10n()->voice_model_not_ready());

    // Drains the questions recorded so far, so that the titles compared below come from this tap
    // alone.
    MessageBox::takeAsked();
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    list->handleVoiceTap();
    w.settle();
    EXPECT_EQ(MessageBox::takeAskedTitles(), QStringList {list->l10n()->voice_model_required_title()});
    // Dismissing the question neither trains the model nor starts the recogniser.
    EXPECT_EQ(model->trainCalls, 0);
    EXPECT_EQ(speech->listenCalls, 0);

    // Confirming carries on from training straight into listening: one tap ends with one training
    // call and one listen call.
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    list->handleVoiceTap();
    ASSERT_TRUE(QTest::qWaitFor([&] { return speech->listenCalls == 1; }, 5000));
    EXPECT_EQ(model->trainCalls, 1);
    EXPECT_TRUE(list->voiceState().modelReady);
    EXPECT_TRUE(list->voiceState().listening);
    EXPECT_EQ(speech->lastOptions.listenForMs, 20000);
    EXPECT_EQ(speech->lastOptions.pauseForMs, 5000);
    EXPECT_EQ(speech->lastOptions.localeId, QStringLiteral("en"));
    EXPECT_TRUE(speech->lastOptions.partialResults);
    EXPECT_EQ(list->voiceBannerText()->text(), list->l10n()->voice_input_listening());
}

// A language the recogniser has no model for is said at once: no training is offered
// for speech the program cannot hear.
TEST_F(WorksListVoiceTest, ALanguageWithoutSpeechIsSaidBeforeTrainingIsOffered)
{
    registerVoice();
    // Must match the language openWalls() sets, and is in place before the tap that runs into it.
    speech->unsupportedLanguages = {QStringLiteral("en")};
    WorksListWidget* list = openWalls();
    ASSERT_NE(list, nullptr);
    MessageBox::takeAsked();
    list->handleVoiceTap();
    w.settle();
    EXPECT_TRUE(MessageBox::takeAskedTitles().isEmpty());
    EXPECT_EQ(model->trainCalls, 0);
    EXPECT_EQ(speech->listenCalls, 0);
    EXPECT_EQ(lastSnack(), list->l10n()->voice_input_unavailable());
}

TEST_F(WorksListVoiceTest, ASecondTapStopsAndTheFinalResultIsAddedInTickOrderAtCataloguePrices)
{
    registerVoice();
    model->ready = true;
    suggestTwo();
    WorksListWidget* list = openWalls();
    ASSERT_NE(list, nullptr);
    // The list learns of the ready model asynchronously. A tap before that could take the training
    // path of the test above instead of starting to listen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->voiceState().modelReady; }, 5000));
    // A decoy price: 999 must reach neither of the added works and must still stand in the form at
    // the end.
    list->priceField()->setText(QStringLiteral("999"));

    list->handleVoiceTap();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->voiceState().listening; }, 5000));
    // A partial result (false) only updates the recognised text; the model is asked once the final
    // one is in.
    speech->hear(QStringLiteral("paint the"), false);
    EXPECT_EQ(list->voiceState().recognizedText, QStringLiteral("paint the"));
    // The text the scripted recogniser delivers when it is stopped. The spaces around it show the
    // trimming: the model is asked for "paint the walls".
    speech->finalOnStop = QStringLiteral(" paint the walls ");
    list->handleVoiceTap();

    QPushButton* confirm = sheetButton(list, QStringLiteral("voiceConfirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(model->asked, QStringList {QStringLiteral("paint the walls")});
    // Processing lasts as long as the sheet is open, so its end serves below as the sign that the
    // answer has been dealt with.
    EXPECT_TRUE(list->voiceState().processing);
    auto* first = list->voiceSheet()->findChild<QCheckBox*>(QStringLiteral("voiceSuggestion0"));
    ASSERT_NE(first, nullptr);
    // Both suggestions start ticked, and works are added in the order of ticking. Clearing "First"
    // leaves [Second]; ticking it again appends it, giving [Second, First].
    first->setChecked(false);
    first->setChecked(true);
    confirm->click();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->voiceState().processing; }, 5000));
    EXPECT_EQ(roomWorkTitles(), (QStringList {QStringLiteral("Second"), QStringLiteral("First")}));
    // Index 1 is "First" after the new tick order, so its 123 and the 0 of "Second" also show that
    // each price stayed with its own work.
    EXPECT_EQ(w.bloc()->works()->at(1).price, 123.0) << "the catalogue price, not the one typed";
    EXPECT_EQ(w.bloc()->works()->at(0).price, 0.0);
    EXPECT_EQ(list->priceField()->text(), QStringLiteral("999")) << "the form is left as it was";
    EXPECT_EQ(lastSnack(), list->l10n()->voice_input_added(2));
    EXPECT_EQ(list->voiceBannerText()->text(), QStringLiteral("paint the walls"));
}

TEST_F(WorksListVoiceTest, WorksCountedAtZeroAreSkippedAndCancellingAddsNothing)
{
    registerVoice();
    model->ready = true;
    suggestTwo();
    // A room without walls: every walls work counts 0.
    WorksListWidget* list = openWalls(0, 0, 0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->voiceState().modelReady; }, 5000));

    list->handleVoiceTap();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->voiceState().listening; }, 5000));
    // A final result (true) opens the sheet by itself, without a second tap to stop listening.
    speech->hear(QStringLiteral("paint"), true);
    QPushButton* confirm = sheetButton(list, QStringLiteral("voiceConfirm"));
    ASSERT_NE(confirm, nullptr);
    const QList<QLabel*> labels = list->voiceSheet()->findChildren<QLabel*>();
    // The note is searched by its text in all labels of the sheet, so the check does not depend on
    // where the sheet puts it.
    const bool autoNote = std::any_of(labels.begin(), labels.end(),
        [&](QLabel* label) { return label->text().contains(list->l10n()->voice_input_preview_auto()); });
    EXPECT_TRUE(autoNote) << "a count of 0 shows the automatic-quantity note";
    // Both works are still ticked here, yet each counts to 0 and is left out, which gives the
    // "nothing" message rather than "added".
    confirm->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->voiceState().processing; }, 5000));
    EXPECT_TRUE(roomWorkTitles().isEmpty());
    EXPECT_EQ(lastSnack(), list->l10n()->voice_input_nothing());

    // The sheet closed without confirming.
    list->handleVoiceTap();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->voiceState().listening; }, 5000));
    speech->hear(QStringLiteral("paint"), true);
    QPushButton* cancel = sheetButton(list, QStringLiteral("voiceCancel"));
    ASSERT_NE(cancel, nullptr);
    // Cancelling has its own message, so it can be told from a confirmed sheet that added nothing.
    cancel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->voiceState().processing; }, 5000));
    EXPECT_EQ(lastSnack(), list->l10n()->voice_input_cancelled());
    EXPECT_TRUE(roomWorkTitles().isEmpty());
}

TEST_F(WorksListVoiceTest, ListeningWithoutAFinalResultKeepsThePartialTextAndClosingStopsTheService)
{
    registerVoice();
    model->ready = true;
    WorksListWidget* list = openWalls();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->voiceState().modelReady; }, 5000));
    list->handleVoiceTap();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->voiceState().listening; }, 5000));
    speech->hear(QStringLiteral("plaster"), false);
    // The service reports its end without a final result. Listening stops and the partial text
    // stays in the banner, but the model is not asked about it.
    speech->onStatus(QStringLiteral("done"));
    EXPECT_FALSE(list->voiceState().listening);
    EXPECT_EQ(list->voiceBannerText()->text(), QStringLiteral("plaster"));
    EXPECT_TRUE(model->asked.isEmpty());

    // The recogniser's own error text is appended to the translated message after a colon.
    speech->onError(QStringLiteral("no match"));
    EXPECT_EQ(lastSnack(), list->l10n()->voice_input_error() + QStringLiteral(": no match"));

    // Counted before the page closes, so that only the stop caused by closing is compared. Closing
    // is expected to add exactly one stop and one cancel.
    const int stops = speech->stopCalls;
    w.window->navigator()->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return speech->cancelCalls == 1; }, 5000));
    EXPECT_EQ(speech->stopCalls, stops + 1);
}

} // namespace
