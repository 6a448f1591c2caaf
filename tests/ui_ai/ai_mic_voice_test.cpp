// The microphone's hold over the scripted recogniser: what a spoken request sends
// and which notice each failing or racing hold shows; its sound level; and the
// floating panel for a look by eye (only when TARVIK_SHOT_DIR names a folder).
#include "core/services/interface_language.h"
#include "core/services/voice_input_service.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/ai/ai_assistant_sheet.h"
#include "ui/widgets/ai/ai_listening_panel.h"
#include "ui/widgets/ai/ai_mic_button.h"

#include "assistant_holder.h"
#include "catalogue_database.h"
#include "fake_ai_model.h"
#include "interface_language_scope.h"
#include "loop_check.h"
#include "scoped_window.h"
#include "scripted_voice.h"
#include "test_shots.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

// Answers every plan with the same calls and no preview rows, and an apply with a default result,
// so the assistant has an executor to work with while no case here depends on what a plan would
// change.
class NoPlans : public AiPlanExecutor {
public:
    QCoro::Task<AiActionPlan> preview(QList<AiToolCall> calls, std::shared_ptr<const AppLocalizations>) override
    {
        AiActionPlan plan;
        plan.calls = calls;
        co_return plan;
    }
    QCoro::Task<AiApplyResult> apply(QList<AiToolCall>) override { co_return AiApplyResult {}; }
};

// One assistant, one fake model and one scripted recogniser serve a whole test, while the button
// can be replaced as often as a case needs. TearDown closes each test by checking that the fake
// model noted no problem and that the assistant has come to rest.
class AiMicVoiceTest : public CatalogueDatabase {
public: // the cases of a table reach the fixture through a reference
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        UserEntity user;
        user.api_token = QStringLiteral("tok-1");
        TestAwait::await(storage->setUser(user));
        DatabaseProvider& db = *provider;
        auto executor = std::make_shared<NoPlans>();
        bloc = assistantHolder(fake.url(), storage, db, executor);
        // The factory captures a copy of the pointer and hands out that same assistant each time
        // it is asked. A sheet that takes its assistant from the locator therefore shares the one
        // the tests wait on with idle(bloc), and its conversation outlives the sheet.
        auto made = bloc;
        window.locator().registerFactory<AiAssistantBloc>([made](ServiceLocator&) { return made; });
        // The window gets the very object the tests script through speech. Replacing the pointer
        // later would leave the window with the old recogniser, so a reset has to assign into the
        // object instead.
        window.locator().registerInstance<SpeechRecognizer>(speech);
        // With a long press of 1 ms, hold() does not have to sit through the normal press time.
        window.container->timings().longPressMs = 1;
        host = window.open(new Page);
        freshButton();
    }
    // A new button (with a speech input of its own) and no notice shown.
    void freshButton()
    {
        // On the first call mic is still null, and deleting null does nothing. Old notices must go
        // too: notice() returns the first visible one, so a leftover would end the wait in hold()
        // at once and be read as the new button's notice. findChildren returns a list of its own,
        // so deleting bars does not disturb the loop.
        delete mic;
        for (QLabel* bar : window.window->findChildren<QLabel*>(QStringLiteral("snackBar")))
            delete bar;
        mic = new AiMicButton(AiMode::estimate, std::nullopt, {}, AiMicButton::kHostDiameter, false, host);
        mic->move(150, 400);
        mic->show();
    }
    void TearDown() override
    {
        EXPECT_TRUE(model.problems.isEmpty()) << model.problems.join('\n').toStdString();
        // The assistant has to finish its work before the window closes and the database fixture
        // is torn down beneath it. The later reset drops only the fixture's own reference; the
        // factory holds another.
        EXPECT_TRUE(TestAwait::idle(bloc));
        window.close();
        bloc.reset();
        CatalogueDatabase::TearDown();
    }

    // Presses the button and holds it until the hold has begun.
    void hold()
    {
        QTest::mousePress(mic, Qt::LeftButton, {}, mic->rect().center());
        // Any of three signs ends the wait, because a hold that fails may show its notice without
        // ever listening. A return from here does not prove that listening began, so tests that
        // need it wait for isListening() themselves. A failed ASSERT leaves only this helper, not
        // the calling test.
        ASSERT_TRUE(
            TestAwait::until([&] { return mic->isPressed() || mic->isListening() || !notice().isEmpty(); }, 5000));
    }
    void release() { QTest::mouseRelease(mic, Qt::LeftButton, {}, mic->rect().center()); }
    // The text of the notice shown now, or "".
    QString notice() const
    {
        // A hidden bar is passed over, so a notice that has faded from view counts as none.
        for (QLabel* bar : window.window->findChildren<QLabel*>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->text();
        return QString();
    }
    QStringList sent() const
    {
        // The message of each request, in order of arrival. Comparing the whole list checks the
        // number of requests as well as their text.
        QStringList out;
        for (const Json& request : model.requests)
            out << QString::fromStdString(request["message"].get<std::string>());
        return out;
    }

    // The order of these members matters: model is built on fake and storage comes from
    // preferences, so each must follow its source. Destruction runs backwards and takes the
    // dependent one first.
    InterfaceLanguageScope language {QStringLiteral("ru")};
    FakeServer fake;
    FakeAiModel model {fake};
    FreshPreferences preferences;
    std::shared_ptr<PreferenceStorageImpl> storage = preferences.storage();
    std::shared_ptr<AiAssistantBloc> bloc;
    std::shared_ptr<ScriptedSpeechRecognizer> speech = std::make_shared<ScriptedSpeechRecognizer>();
    ScopedWindow window {ScopedWindow::Session | ScopedWindow::Sync};
    Page* host = nullptr;
    AiMicButton* mic = nullptr;
};

} // namespace

// A spoken request opens the sheet with it as the first message; the panel shows
// what is heard while the button is held.
TEST_F(AiMicVoiceTest, ASpokenRequestOpensTheSheetWithItAsTheFirstMessage)
{
    // The reply is prepared before the hold, since the request goes out as soon as the sheet opens
    // with the spoken text.
    model.reply(QStringLiteral("Слушаю"));
    hold();
    ASSERT_TRUE(TestAwait::until([&] { return mic->isListening(); }, 5000));
    ASSERT_NE(mic->listeningPanel(), nullptr);
    // Qt lets mouse events pass through a widget with this attribute, so the panel cannot take the
    // release meant for the button beneath it.
    EXPECT_TRUE(mic->listeningPanel()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(speech->lastOptions.localeId, QStringLiteral("ru"));
    // False marks a partial result. The panel must show it at once, as the check follows without a
    // wait.
    speech->hear(QStringLiteral("смета для"), false);
    EXPECT_EQ(mic->listeningPanel()->recognizedText(), QStringLiteral("смета для"));
    // The final text is longer than the partial one, so the request shows which of the two was
    // sent.
    speech->finalOnStop = QStringLiteral("смета для Иванова");
    release();
    ASSERT_TRUE(TestAwait::until([&] { return window.window->findChild<AiAssistantSheet*>() != nullptr; }, 5000));
    // The sheet may appear before its request has reached the fake model; sent() is read only
    // after the assistant is idle.
    ASSERT_TRUE(TestAwait::idle(bloc));
    EXPECT_EQ(sent(), QStringList {QStringLiteral("смета для Иванова")});
    EXPECT_FALSE(mic->isListening());
    EXPECT_EQ(mic->listeningPanel(), nullptr);
}

// The holds that send nothing, or the last partial text, and the notice each shows.
TEST_F(AiMicVoiceTest, RacingAndFailingHoldsSendWhatTheyShould)
{
    const AppLocalizationsRu ru;
    // run plays the hold; the loop below then compares the messages sent, the notice and the
    // number of cancels. An empty notice means that row makes no claim about notices.
    struct Case {
        const char* name;
        std::function<void(AiMicVoiceTest&)> run;
        QStringList sent;
        QString notice;
        int cancels;
    };
    const QList<Case> cases {
        {"released before the start finished",
            [](AiMicVoiceTest& t) {
                // The flag keeps the recogniser's start pending, so the button is let go in
                // between. Once the start is freed, the abandoned hold still reaches listen once
                // and must then cancel it, which is why both counts are 1.
                t.speech->holdInitialize = true;
                t.hold();
                t.release();
                t.speech->releaseInitialize();
                ASSERT_TRUE(TestAwait::until([&] { return t.speech->cancelCalls == 1; }, 5000));
                EXPECT_EQ(t.speech->listenCalls, 1);
            },
            {}, QString(), 1},
        {"no final result within 1.5 s",
            [](AiMicVoiceTest& t) {
                t.model.reply(QStringLiteral("Слушаю"));
                t.hold();
                ASSERT_TRUE(TestAwait::until([&] { return t.mic->isListening(); }, 5000));
                // Only a partial text is heard and no final one is scripted, so after the release
                // the button falls back on the partial. The 10 s limit below leaves ample room for
                // the 1.5 s it waits first.
                t.speech->hear(QStringLiteral("ламинат на кухне"), false);
                t.release();
                ASSERT_TRUE(TestAwait::until([&] { return !t.model.requests.isEmpty(); }, 10000));
            },
            {QStringLiteral("ламинат на кухне")}, QString(), 0},
        {"blank text",
            [](AiMicVoiceTest& t) {
                t.hold();
                ASSERT_TRUE(TestAwait::until([&] { return t.mic->isListening(); }, 5000));
                // Three spaces are a final result but not a request: nothing is sent, and the user
                // is told to hold the button.
                t.speech->finalOnStop = QStringLiteral("   ");
                t.release();
                ASSERT_TRUE(TestAwait::until([&] { return !t.mic->isListening(); }, 5000));
            },
            {}, ru.ai_hold_to_talk(), 0},
        {"the button leaves the screen while listening",
            [](AiMicVoiceTest& t) {
                t.hold();
                ASSERT_TRUE(TestAwait::until([&] { return t.mic->isListening(); }, 5000));
                t.speech->hear(QStringLiteral("плитка"), false);
                // Hiding the button must end the hold by itself and at once, hence no wait before
                // the checks. The release that comes afterwards must not send the word already
                // heard, nor cancel a second time.
                t.mic->hide();
                EXPECT_FALSE(t.mic->isListening());
                EXPECT_EQ(t.mic->listeningPanel(), nullptr);
                t.release();
            },
            {}, QString(), 1},
        {"no model for the language",
            [](AiMicVoiceTest& t) {
                // Set before the hold, because the language is what makes this hold fail; the same
                // goes for usable in the next row.
                t.speech->unsupportedLanguages = {QStringLiteral("ru")};
                t.hold();
                t.release();
            },
            {}, ru.voice_input_unavailable(), 0},
        {"no capture device",
            [](AiMicVoiceTest& t) {
                t.speech->usable = false;
                t.hold();
                t.release();
            },
            {}, ru.voice_input_no_microphone(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests, recogniser and button all start afresh, so counts and messages belong to this
        // row alone. The recogniser is reset by assignment, which keeps the object the window
        // knows.
        model.requests.clear();
        *speech = ScriptedSpeechRecognizer();
        freshButton();
        c.run(*this);
        ASSERT_TRUE(TestAwait::idle(bloc));
        if (!c.notice.isEmpty()) {
            EXPECT_TRUE(TestAwait::until([&] { return notice() == c.notice; }, 5000)) << notice().toStdString();
        }
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(speech->cancelCalls, c.cancels);
        EXPECT_FALSE(mic->isPressed());
        EXPECT_FALSE(mic->isListening());
        if (auto* sheet = window.window->findChild<AiAssistantSheet*>()) {
            // The pointer turns null when the sheet is destroyed, not merely hidden. Without this
            // wait the next row's findChild could meet the old sheet.
            QPointer<AiAssistantSheet> closing(sheet);
            sheet->dismiss();
            ASSERT_TRUE(TestAwait::until([&] { return closing.isNull(); }, 5000));
        }
    }
    // A tap still opens the sheet where the language has no model; its hint then asks
    // for a typed request, where it otherwise invites holding the button.
    const auto hintTitle = [&] {
        // Looked up anew on each poll, since the sheet and its hint may not exist yet; a missing
        // one gives an empty text and the wait goes on.
        auto* sheet = window.window->findChild<AiAssistantSheet*>();
        auto* title = sheet ? sheet->findChild<QLabel*>(QStringLiteral("aiHintTitle")) : nullptr;
        return title ? title->text() : QString();
    };
    // The recogniser is not reset here, so usable is still false from the last row. The hint must
    // follow the language alone: with a model it invites holding, without one it asks for typing.
    for (const bool heard : {true, false}) {
        freshButton();
        speech->unsupportedLanguages = heard ? QStringList() : QStringList {QStringLiteral("ru")};
        QTest::mouseClick(mic, Qt::LeftButton);
        // A new dialog: the hint shows only over an empty conversation.
        if (auto* sheet = window.window->findChild<AiAssistantSheet*>())
            sheet->newDialogButton()->click();
        const QString expected = heard ? ru.ai_hold_to_talk() : ru.ai_type_request();
        EXPECT_TRUE(TestAwait::until([&] { return hintTitle() == expected; }, 5000)) << hintTitle().toStdString();
        if (auto* sheet = window.window->findChild<AiAssistantSheet*>()) {
            QPointer<AiAssistantSheet> closing(sheet);
            sheet->dismiss();
            ASSERT_TRUE(TestAwait::until([&] { return closing.isNull(); }, 5000));
        }
    }
    // The list was last cleared at the start of the final row, so this covers that row and both
    // taps.
    EXPECT_TRUE(model.requests.isEmpty());
}

// The pairs fit (reported + 2) / 12 held between 0 and 1: 1 gives 3 / 12 = 0.25, 4 gives 6 / 12 =
// 0.5, while -5 stays at 0 and 14 at 1.
TEST_F(AiMicVoiceTest, TheButtonShowsTheRecognisersSoundLevel)
{
    hold();
    ASSERT_TRUE(TestAwait::until([&] { return mic->isListening(); }, 5000));
    ASSERT_TRUE(speech->lastOptions.onSoundLevel);
    const QList<std::pair<double, double>> levels {{-5, 0}, {-2, 0}, {1, 0.25}, {4, 0.5}, {10, 1}, {14, 1}};
    for (const auto& [reported, shown] : levels) {
        speech->lastOptions.onSoundLevel(reported);
        EXPECT_DOUBLE_EQ(mic->level(), shown) << reported;
    }
    // With an empty final result the hold ends without a request, for which no reply was prepared;
    // the level must then fall back to 0.
    speech->finalOnStop = QString();
    release();
    ASSERT_TRUE(TestAwait::until([&] { return !mic->isListening(); }, 5000));
    EXPECT_EQ(mic->level(), 0);
}

TEST_F(AiMicVoiceTest, RenderTheListeningPanel)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        // Theme and language are set before the new button is made, so that it and its panel are
        // built in the look being pictured.
        window.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        window.scope->language().setLanguage(look.languageCode());
        freshButton();
        hold();
        ASSERT_TRUE(TestAwait::until([&] { return mic->isListening(); }, 5000));
        // A level of 6 shows as (6 + 2) / 12, about 0.67, so the picture has a glow between its
        // two extremes.
        speech->lastOptions.onSoundLevel(6);
        speech->hear(look.languageCode() == QLatin1String("ru")
                ? QStringLiteral("Смета для Иванова: кухня три на четыре, покраска стен")
                : QStringLiteral("Estimate for Ivanov: kitchen three by four, wall painting"),
            false);
        // Handling one layout request can post another for a nested widget, so a single pass might
        // picture a half-settled panel.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        EXPECT_TRUE(TestShots::save(window.window.get(), QStringLiteral("ai_mic_listening") + look.suffix()));
        speech->finalOnStop = QString();
        // The hold is finished before the next look, whose freshButton() deletes this button.
        release();
        ASSERT_TRUE(TestAwait::until([&] { return !mic->isListening(); }, 5000));
    });
}
