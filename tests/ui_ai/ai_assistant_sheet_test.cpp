// The assistant's sheet over the real holder, the scripted model on 127.0.0.1 and
// fake executors: what it sends after each apply, how it opens an estimate for
// sending, and where the microphone stands.
#include "ui/widgets/ai/ai_assistant_sheet.h"

#include "bloc/setting_applicability/setting_applicability_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "core/services/interface_language.h"
#include "data/repository/setting_applicability_repository.h"
#include "l10n/app_localizations.h"
#include "ui/router/router.h"
#include "ui/screens/estimate/project_estimate_screen.h"
#include "ui/screens/settings_works/settings_works_list_screen.h"
#include "ui/widgets/ai/ai_icons.h"
#include "ui/widgets/ai/ai_mic_button.h"
#include "ui/widgets/ai/ai_plan_preview.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/page.h"

#include "assistant_holder.h"
#include "catalogue_database.h"
#include "fake_ai_model.h"
#include "interface_language_scope.h"
#include "loop_check.h"
#include "scoped_window.h"
#include "test_shots.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using TestAwait::await;

namespace {

// Previews each call as one changed catalogue work; an apply answers every call and
// reports the works and post-actions it is given.
class ScriptedExecutor : public AiPlanExecutor {
public:
    // Both lists are set by a test before it confirms a plan and are read when apply() runs. The
    // holder shares this object, so changes made after SetUp still take effect.
    QStringList changedWorks;
    QList<AiPostAction> postActions;

    // The calls are taken by value, so the coroutine owns its copy if it is suspended after the
    // caller has moved on.
    QCoro::Task<AiActionPlan> preview(QList<AiToolCall> calls, std::shared_ptr<const AppLocalizations>) override
    {
        AiActionPlan plan;
        plan.calls = calls;
        for (const AiToolCall& call : calls) {
            AiPreviewItem row;
            row.kind = AiPreviewKind::settingWork;
            row.action = AiPreviewAction::update;
            // A call without a title argument is shown under its tool name, so a row does not end
            // up without a heading.
            row.title = call.str("title").value_or(call.name);
            // The same price change on each row, 1800 to 1980, which is the 10% that the requests
            // in these tests ask for.
            row.changes = {{QStringLiteral("price"), QStringLiteral("1800"), QStringLiteral("1980")}};
            plan.items << row;
        }
        co_return plan;
    }
    QCoro::Task<AiApplyResult> apply(QList<AiToolCall> calls) override
    {
        // Results are keyed by call id, so each call of the plan gets its own answer whatever the
        // order.
        AiApplyResult result;
        for (const AiToolCall& call : calls)
            result.results[call.id] = Json {{"status", "applied"}};
        result.changedSettingWorks = changedWorks;
        result.postActions = postActions;
        co_return result;
    }
};

// Adds the assistant to the catalogue database fixture: a signed-in user, one holder shared by the
// sheets of a test, and a window with a host page.
class AiAssistantSheetTest : public CatalogueDatabase {
protected:
    // The base comes first because the holder needs its database. The user is stored before the
    // holder is made, so the token is in place for the first request.
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        UserEntity user;
        user.api_token = QStringLiteral("tok-1");
        await(storage->setUser(user));
        DatabaseProvider& db = *provider;
        bloc = assistantHolder(fake.url(), storage, db, executor);
        auto made = bloc;
        // The factory returns the same holder each time, not a new one, so a sheet opened later
        // finds the conversation and the apply counter of the earlier one.
        window.locator().registerFactory<AiAssistantBloc>([made](ServiceLocator&) { return made; });
        host = window.open(new Page);
    }
    // Work is brought to rest before anything is taken apart: first the holder goes idle, then the
    // window closes, then the holder is released, and only then does the base remove the database
    // under it.
    void TearDown() override
    {
        EXPECT_TRUE(model.problems.isEmpty()) << model.problems.join('\n').toStdString();
        EXPECT_TRUE(TestAwait::idle(bloc));
        window.close();
        bloc.reset();
        CatalogueDatabase::TearDown();
    }

    AiAssistantSheet* open(AiMode mode)
    {
        // The callback counts calls made to the host. It captures the fixture, which outlives the
        // sheet because TearDown closes the window.
        AiAssistantSheet* sheet = AiAssistantSheet::show(host, {mode, std::nullopt, [this] { ++callbacks; }, {}});
        EXPECT_TRUE(TestAwait::idle(bloc));
        return sheet;
    }
    // Returns once the holder is idle, so the model's answer, or its failure, has been processed.
    // A fatal failure here leaves only this helper, not the test that called it.
    void type(AiAssistantSheet* sheet, const QString& text)
    {
        sheet->input()->setPlainText(text);
        sheet->sendButton()->click();
        ASSERT_TRUE(TestAwait::idle(bloc));
    }
    // Needs a plan on show, so it follows a type() call whose scripted answer contained tool
    // calls. On return the apply and the model's follow-up answer are done.
    void confirm(AiAssistantSheet* sheet)
    {
        auto* preview = sheet->planPreview();
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(preview->confirmButton()->isEnabled());
        preview->confirmButton()->click();
        ASSERT_TRUE(TestAwait::idle(bloc));
    }
    // One scripted plan of three catalogue-work calls and the model's answer to its results.
    void scriptPlan()
    {
        // Replies are used in the order they are queued: the first carries the plan, the second
        // answers the results once the plan is applied. The ids a, b and c tie each result to its
        // call.
        model.reply(QStringLiteral("Предлагаю"),
            Json::array({FakeAiModel::write("a", "create_setting_work", {{"title", "Плитка"}}),
                FakeAiModel::write("b", "update_setting_work", {{"title", "Шпаклёвка"}}),
                FakeAiModel::write("c", "update_setting_work", {{"title", "Грунтовка"}})}));
        model.reply(QStringLiteral("Готово"));
    }

    // The interface is fixed to Russian, since the expected texts below are Russian.
    InterfaceLanguageScope language {QStringLiteral("ru")};
    // Order matters from here on: the model is built on this server and the storage on the
    // preferences, and members are destroyed in reverse order.
    FakeServer fake;
    FakeAiModel model {fake};
    FreshPreferences preferences;
    std::shared_ptr<PreferenceStorageImpl> storage = preferences.storage();
    std::shared_ptr<ScriptedExecutor> executor = std::make_shared<ScriptedExecutor>();
    std::shared_ptr<AiAssistantBloc> bloc;
    // The flags supply the session and sync doubles, whose records of refreshes and sync events
    // the tests compare.
    ScopedWindow window {ScopedWindow::Session | ScopedWindow::Sync};
    Page* host = nullptr;
    int callbacks = 0;
};

// The texts of the labels of that name that the sheet shows now.
QStringList shown(const QWidget* sheet, const char* name)
{
    // Visibility is judged relative to the sheet, so hidden labels are left out even though they
    // stay in the widget tree.
    QStringList out;
    for (QLabel* label : sheet->findChildren<QLabel*>(QString::fromLatin1(name)))
        if (label->isVisibleTo(sheet))
            out << label->text();
    return out;
}

} // namespace

// Checks that a text handed to show() is sent at once, and that blank text sends nothing by either
// way in.
TEST_F(AiAssistantSheetTest, SpokenTextGoesToAConversationOfTheSheetsModeAndBlankTextIsNotSent)
{
    // One reply is enough, because only the first text may reach the model.
    model.reply(QStringLiteral("Слушаю"));
    AiAssistantSheet* sheet
        = AiAssistantSheet::show(host, {AiMode::works, QStringLiteral("s"), {}, QStringLiteral("Подними цены на 10%")});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(TestAwait::idle(bloc));
    ASSERT_EQ(model.requests.size(), 1);
    EXPECT_EQ(model.requests[0]["mode"], "works");
    EXPECT_EQ(model.requests[0]["message"], "Подними цены на 10%");
    // The pointer becomes null when the sheet is destroyed. Closing takes turns of the event loop,
    // so the test waits for that before it opens the next sheet.
    QPointer<AiAssistantSheet> closing(sheet);
    sheet->dismiss();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));

    // The text holds only spaces and a line break, so the sheet must open without a request.
    AiAssistantSheet* blank = AiAssistantSheet::show(host, {AiMode::works, std::nullopt, {}, QStringLiteral("  \n ")});
    ASSERT_NE(blank, nullptr);
    ASSERT_TRUE(TestAwait::idle(bloc));
    // The count still includes the request of the first sheet; a blank text that was sent would
    // make it 2.
    EXPECT_EQ(model.requests.size(), 1);
    // A blank request from the field is not sent either.
    blank->input()->setPlainText(QStringLiteral("   "));
    blank->sendButton()->click();
    ASSERT_TRUE(TestAwait::idle(bloc));
    EXPECT_EQ(model.requests.size(), 1);
}

// Walks one sheet through its empty, waiting, answered and failed states and reads the visible
// labels in each.
TEST_F(AiAssistantSheetTest, TheListShowsTheHintTheProgressAndTheErrorOfTheState)
{
    AiAssistantSheet* sheet = open(AiMode::works);
    ASSERT_NE(sheet, nullptr);
    const AppLocalizationsRu ru;
    // No recogniser here: the hint asks for a typed request, not for speech.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shown(sheet, "aiHintTitle") == QStringList {ru.ai_type_request()}; }, 5000));
    EXPECT_EQ(shown(sheet, "aiHintText"), QStringList {ru.ai_works_hint()});
    // ... under a keyboard, not a microphone.
    auto* picture = sheet->findChild<QLabel*>(QStringLiteral("aiHintIcon"));
    ASSERT_NE(picture, nullptr);
    // Draws an icon with the size, colour and pixel ratio of the label, since a difference in any
    // of them would make the images unequal.
    const auto drawn = [&](AiIcon icon) {
        return aiIconPixmap(icon, 56, currentTheme(picture).secondaryText, picture->devicePixelRatioF()).toImage();
    };
    EXPECT_EQ(picture->pixmap().toImage(), drawn(AiIcon::keyboard));
    // Guards against a picture that would match both icons and so prove nothing.
    EXPECT_NE(picture->pixmap().toImage(), drawn(AiIcon::micOutline));

    // While the model thinks nothing else can be asked; the hint has gone.
    model.reply(QStringLiteral("Готово"), Json::array(), 400);
    // The type() helper is avoided here: it waits until the holder is idle, and the thinking state
    // would be over before it could be checked.
    sheet->input()->setPlainText(QStringLiteral("Привет"));
    sheet->sendButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(sheet, "aiStatusText").isEmpty(); }, 5000));
    EXPECT_EQ(shown(sheet, "aiStatusText"), QStringList {ru.ai_thinking()});
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    EXPECT_FALSE(sheet->newDialogButton()->isEnabled());
    EXPECT_TRUE(shown(sheet, "aiHintText").isEmpty());
    // The field is emptied when the request is sent, not when the answer arrives.
    EXPECT_TRUE(sheet->input()->toPlainText().isEmpty());
    ASSERT_TRUE(TestAwait::idle(bloc));
    // The holder can be idle before the sheet has redrawn, so the label gets its own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(sheet, "aiStatusText").isEmpty(); }, 5000));
    EXPECT_TRUE(sheet->sendButton()->isEnabled());
    // A row added to the shown list becomes visible from the event loop.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shown(sheet, "aiAssistantBubble") == QStringList {QStringLiteral("Готово")}; }, 5000))
        << shown(sheet, "aiAssistantBubble").join(QLatin1Char('|')).toStdString();

    // A known code selects its own text, and 429 is recognised by the status alone, as its body is
    // empty. A code that the program does not know falls back to the generic text.
    const struct {
        int status;
        const char* body;
        QString text;
    } errors[] = {
        {404, R"({"code":"conversation_not_found"})", ru.ai_error_conversation()},
        {429, "", ru.ai_error_too_many()},
        {500, R"({"code":"ai_error"})", ru.ai_error_generic()},
        {400, R"({"code":"something_new"})", ru.ai_error_generic()},
    };
    for (const auto& c : errors) {
        // The failure is queued before the text is sent, as type() returns only after the request
        // has finished.
        model.fail(c.status, c.body);
        // Each round sends through the same sheet, so an error must leave it able to take the next
        // request.
        type(sheet, QStringLiteral("Ещё"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(sheet, "aiErrorText") == QStringList {c.text}; }, 5000))
            << c.body << ": " << shown(sheet, "aiErrorText").join('|').toStdString();
    }
}

// Checks that the sheet acts once for each apply, however many states the holder announces
// afterwards.
TEST_F(AiAssistantSheetTest, EachApplySyncsItsWorksRefreshesTheUserAndCallsTheHostOnce)
{
    // Three works in one apply must give three sync events but a single refresh and a single
    // callback.
    executor->changedWorks = {QStringLiteral("w-1"), QStringLiteral("w-2"), QStringLiteral("w-3")};
    AiAssistantSheet* sheet = open(AiMode::works);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->micButton()->diameter(), AiMicButton::kSheetDiameter);
    EXPECT_TRUE(sheet->micButton()->inSheet());
    const QStringList oneApply = {QStringLiteral("SyncSettingWorkEvent uuid=w-1"),
        QStringLiteral("SyncSettingWorkEvent uuid=w-2"), QStringLiteral("SyncSettingWorkEvent uuid=w-3")};

    scriptPlan();
    type(sheet, QStringLiteral("Подними цены на 10%"));
    // A plan that is only previewed must not sync anything; the events may appear after the
    // confirmation alone.
    EXPECT_TRUE(window.sync->described.isEmpty());
    confirm(sheet);
    EXPECT_EQ(window.sync->described, oneApply);
    EXPECT_EQ(window.session->refreshes, 1);
    EXPECT_EQ(callbacks, 1);

    // Later states with the same apply counter trigger nothing.
    model.reply(QStringLiteral("Что-нибудь ещё?"));
    // The answer holds no calls, so the holder changes state without a new apply, and the records
    // must stay as they were.
    type(sheet, QStringLiteral("Спасибо"));
    EXPECT_EQ(window.sync->described, oneApply);
    EXPECT_EQ(window.session->refreshes, 1);
    EXPECT_EQ(callbacks, 1);

    // The next apply is acted on once again.
    scriptPlan();
    type(sheet, QStringLiteral("Ещё раз"));
    confirm(sheet);
    // The record keeps growing, so the second apply of the same works appears as the same three
    // events once more.
    EXPECT_EQ(window.sync->described, oneApply + oneApply);
    EXPECT_EQ(window.session->refreshes, 2);
    EXPECT_EQ(callbacks, 2);

    // A sheet opened later starts from the counter it finds.
    QPointer<AiAssistantSheet> closing(sheet);
    sheet->dismiss();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
    // The new sheet meets a holder that has already applied two plans. If it started counting from
    // zero, the next state would look like a fresh apply and repeat the side effects.
    AiAssistantSheet* again = open(AiMode::works);
    ASSERT_NE(again, nullptr);
    model.reply(QStringLiteral("Слушаю"));
    type(again, QStringLiteral("Привет"));
    // Six is the three events of each of the two applies; the greeting in the new sheet adds none.
    EXPECT_EQ(window.sync->described.size(), 6);
    EXPECT_EQ(window.session->refreshes, 2);
    EXPECT_EQ(callbacks, 2);
}

// Follows a confirmed send request from the sheet to the estimate page.
TEST_F(AiAssistantSheetTest, ASendPostActionClosesTheSheetAndOpensTheEstimateForSending)
{
    // The two actions differ in project, format and flags, so the page that opens shows which one
    // was used.
    executor->postActions = {AiOpenEstimateSend {7, QStringLiteral("pdf"), false, false},
        AiOpenEstimateSend {8, QStringLiteral("excel"), true, true}};
    AiAssistantSheet* sheet = open(AiMode::estimate);
    ASSERT_NE(sheet, nullptr);
    // Taken before the confirmation, because the raw pointer must not be used once the sheet has
    // closed itself.
    QPointer<AiAssistantSheet> guard(sheet);
    model.reply(QStringLiteral("Отправлю"), Json::array({FakeAiModel::write("s", "send_estimate")}));
    model.reply(QStringLiteral("Открыл"));
    type(sheet, QStringLiteral("Отправь смету"));
    confirm(sheet);

    ASSERT_TRUE(window.waitForRoute(QString::fromLatin1(Routes::estimate)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
    // The host page and the estimate make 2; an estimate opened for the second action as well
    // would make 3.
    EXPECT_EQ(window.nav()->depth(), 2);
    auto* estimate = qobject_cast<ProjectEstimateScreen*>(window.nav()->currentPage());
    ASSERT_NE(estimate, nullptr);
    EXPECT_EQ(estimate->projectId(), 7);
    // The first action carries false as its third value, which the argument table at the end of
    // the file maps to type 1.
    EXPECT_TRUE(estimate->byStage());
    // Only the first post-action is used, and it is reported handled.
    EXPECT_TRUE(bloc->state().postActions.isEmpty());
}

// Checks the microphone button on the works list, the sheet that it opens, and the list after an
// apply.
TEST_F(AiAssistantSheetTest, TheWorksListOffersItsSectionsMicrophoneAndReloadsAfterAnApply)
{
    addSection(QStringLiteral("s"), 1, QStringLiteral("Стены"));
    SettingApplicabilityRepository sections(*provider);
    // The section must exist before this line, since the result is dereferenced without a check.
    const SettingApplicabilityEntity section = *await(sections.getByUUID(QStringLiteral("s")));
    // The screen gets the window's sync recorder, so its events land in the same record as those
    // of the sheet.
    WorksCatalogueHolders holders {
        makeStateHolder<SettingWorkBloc>(*provider), makeStateHolder<SettingApplicabilityBloc>(*provider), window.sync};
    auto* screen = new SettingsWorksListScreen(section, QString(), holders);
    window.nav()->push(screen);
    // A null list means that loading is not finished, so both conditions are needed to tell an
    // empty catalogue from one not read yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->works() && screen->works()->isEmpty(); }, 5000));
    auto* mic = screen->findChild<AiMicButton*>();
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->diameter(), AiMicButton::kHostDiameter);
    EXPECT_EQ(mic->mode(), AiMode::works);
    EXPECT_EQ(mic->applicabilityUuid(), QStringLiteral("s"));
    EXPECT_FALSE(mic->inSheet());
    EXPECT_TRUE(mic->animating());

    // Without a recogniser in the container a hold cannot listen: it says that speech
    // cannot be heard here and opens no sheet.
    window.container->timings().longPressMs = 0;
    QTest::mousePress(mic, Qt::LeftButton);
    EXPECT_EQ(window.waitForSnack(), QStringLiteral("Распознавание речи недоступно для этого языка"));
    QTest::mouseRelease(mic, Qt::LeftButton);
    // The button must return to rest after the failed hold, or the tap below would start from a
    // pressed state.
    EXPECT_FALSE(mic->isPressed());
    EXPECT_EQ(window.window->findChild<AiAssistantSheet*>(), nullptr);

    // A tap opens the sheet in works mode; its own microphone, with nothing to hear
    // speech, says so instead of inviting the user to talk.
    QTest::mouseClick(mic, Qt::LeftButton);
    // The sheet is looked up right after the click, so the tap has to open it without waiting for
    // the event loop.
    auto* sheet = window.window->findChild<AiAssistantSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->mode(), AiMode::works);
    ASSERT_TRUE(TestAwait::idle(bloc));
    QTest::mouseClick(sheet->micButton(), Qt::LeftButton);
    EXPECT_EQ(window.waitForSnack(), QStringLiteral("Распознавание речи недоступно для этого языка"));
    // A tap on the sheet's own microphone must stay in that sheet and not open another over it.
    EXPECT_EQ(window.window->findChildren<AiAssistantSheet*>().size(), 1);

    // After an apply the list reads the catalogue again.
    addWork(QStringLiteral("Плитка"), QStringLiteral("s"));
    // The new work went straight into the database after the screen had loaded an empty list, so
    // it can appear only if the list is read again.
    executor->changedWorks = {QStringLiteral("w-1")};
    scriptPlan();
    type(sheet, QStringLiteral("Добавь плитку"));
    confirm(sheet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->works() && screen->works()->size() == 1; }, 5000));
    EXPECT_EQ(window.sync->described, QStringList {QStringLiteral("SyncSettingWorkEvent uuid=w-1")});
    // The two catalogue holders are local to this test, so their work has to finish before they
    // are dropped at its end.
    EXPECT_TRUE(TestAwait::idle(holders.works, holders.sections));
}

// Saves pictures of the works list and of a works plan in each look.
TEST_F(AiAssistantSheetTest, RenderWorksListAndWorksPlan)
{
    TARVIK_SHOTS_OR_SKIP();
    addSection(QStringLiteral("s"), 1, QStringLiteral("Стены"));
    addWork(QStringLiteral("Шпаклёвка стен"), QStringLiteral("s"), 0, 0, 0, 450.0);
    SettingApplicabilityRepository sections(*provider);
    const SettingApplicabilityEntity section = *await(sections.getByUUID(QStringLiteral("s")));
    WorksCatalogueHolders holders {
        makeStateHolder<SettingWorkBloc>(*provider), makeStateHolder<SettingApplicabilityBloc>(*provider), window.sync};
    // The window, the assistant's holder and the catalogue holders are shared by the looks, so
    // each pass must undo what it opened. A fatal check inside the lambda ends only that pass.
    TestShots::forEachLook([&](const TestShots::Look& look) {
        // Theme and language are set before the screen is made, so the picture shows it built in
        // this look.
        window.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        window.scope->language().setLanguage(look.languageCode());
        auto* screen = new SettingsWorksListScreen(section, QString(), holders);
        window.nav()->push(screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->works() && screen->works()->size() == 1; }, 5000));
        auto* mic = screen->findChild<AiMicButton*>();
        ASSERT_NE(mic, nullptr);
        QCoreApplication::processEvents();
        EXPECT_TRUE(TestShots::save(window.window.get(), QStringLiteral("ai_button_works") + look.suffix()));
        QTest::mouseClick(mic, Qt::LeftButton);
        auto* sheet = window.window->findChild<AiAssistantSheet*>();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(TestAwait::idle(bloc));
        model.reply(QStringLiteral("Подниму цены на 10%."),
            Json::array({FakeAiModel::write("a", "update_setting_work", {{"title", "Шпаклёвка стен"}}),
                FakeAiModel::write("b", "update_setting_work", {{"title", "Покраска стен"}})}));
        type(sheet, QStringLiteral("Подними цены на работы по стенам на 10%"));
        // Laying out an inner widget can post a layout request for its parent, so several passes
        // let the sizes settle before the picture is taken.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(TestShots::save(window.window.get(), QStringLiteral("ai_sheet_works_plan") + look.suffix()));
        auto* preview = sheet->planPreview();
        ASSERT_NE(preview, nullptr);
        // The plan is rejected and the conversation reset, so the next look starts with an empty
        // sheet and no open plan.
        preview->rejectButton()->click();
        bloc->add(AiResetEvent {});
        ASSERT_TRUE(TestAwait::idle(bloc));
        QPointer<AiAssistantSheet> closing(sheet);
        sheet->dismiss();
        ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
        // Returns to the host page; without this each look would stack another works list on the
        // navigator.
        window.nav()->pop();
        ASSERT_TRUE(TestAwait::idle(holders.works, holders.sections));
    });
}

// Checks the conversion of a send action into route arguments, without a window or a model.
TEST(AiEstimateSendArgumentsTest, TheRouteGetsWholeNumbers)
{
    // For type, true gives 0, while false and a missing value both give 1. Only the exact format
    // "excel" gives 1, so "xlsx" and "Excel" give 0. Missing materials count as 0.
    const struct {
        AiOpenEstimateSend send;
        int type;
        int format;
        int materials;
    } cases[] = {
        {{7, QStringLiteral("pdf"), false, false}, 1, 0, 0},
        {{7, QStringLiteral("excel"), true, true}, 0, 1, 1},
        {{9, QStringLiteral("xlsx"), std::nullopt, std::nullopt}, 1, 0, 0},
        {{9, QStringLiteral("Excel"), true, false}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const QVariantMap arguments = aiEstimateSendArguments(c.send);
        // The project id is cast so that the expected map holds an int like the other values.
        const QVariantMap expected = {{QStringLiteral("projectId"), static_cast<int>(c.send.projectId)},
            {QStringLiteral("type"), c.type}, {QStringLiteral("autoOpenSend"), 1},
            {QStringLiteral("sendFormat"), c.format}, {QStringLiteral("sendWithMaterials"), c.materials}};
        EXPECT_EQ(arguments, expected) << c.send.format.toStdString();
        // Comparing variants can treat numbers of different types as equal, so a bool or a 64-bit
        // id could pass the check above. The stored type is therefore checked for each key.
        for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
            EXPECT_EQ(it.value().metaType(), QMetaType::fromType<int>()) << it.key().toStdString();
        // The same arguments are then given to the route generator, which must accept them and
        // yield a screen, not an error.
        const RouteResolution resolution
            = RouteGenerator::resolve(RouteSettings {QString::fromLatin1(Routes::estimate), arguments});
        EXPECT_EQ(resolution.outcome, RouteResolution::Outcome::Screen) << resolution.error.toStdString();
    }
}
