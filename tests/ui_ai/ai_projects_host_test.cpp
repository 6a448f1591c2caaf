// The microphone on the projects list, with and without the assistant, and the
// pictures of the button, the sheet and a plan's preview for a look by eye (only when
// TARVIK_SHOT_DIR names a folder).
#include "core/services/interface_language.h"
#include "ui/screens/projects/projects_screen.h"
#include "ui/widgets/ai/ai_assistant_sheet.h"
#include "ui/widgets/ai/ai_mic_button.h"
#include "ui/widgets/ai/ai_plan_preview.h"

#include "assistant_holder.h"
#include "fake_ai_model.h"
#include "projects_window.h"
#include "test_shots.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

// A plan with a row of every kind, for the pictures.
class PictureExecutor : public AiPlanExecutor {
public:
    // The rows are fixed and do not depend on what was asked; only the calls are taken over, so
    // that the plan belongs to the model's reply. The pictures thus stay the same whatever request
    // is typed.
    QCoro::Task<AiActionPlan> preview(QList<AiToolCall> calls, std::shared_ptr<const AppLocalizations>) override
    {
        AiActionPlan plan;
        plan.calls = calls;
        // The level sets how deep a row sits: the project at 0, its room at 1, and the window and
        // works of that room at 2.
        auto row = [](AiPreviewKind kind, AiPreviewAction action, const QString& title, int level) {
            AiPreviewItem item;
            item.kind = kind;
            item.action = action;
            item.title = title;
            item.level = level;
            return item;
        };
        plan.items << row(AiPreviewKind::project, AiPreviewAction::create, QStringLiteral("Иванов"), 0);
        AiPreviewItem room = row(AiPreviewKind::room, AiPreviewAction::create, QStringLiteral("Кухня"), 1);
        room.subtitle = QStringLiteral("3 × 4 × 2,7 м");
        plan.items << room;
        AiPreviewItem window = row(AiPreviewKind::hole, AiPreviewAction::create, QStringLiteral("Окно"), 2);
        // Without earlier values these read as plain new values, while the laminate's changes
        // below have both sides and show an arrow.
        window.changes = {{QStringLiteral("width"), std::nullopt, QStringLiteral("1.5")},
            {QStringLiteral("sill"), std::nullopt, QStringLiteral("1")}};
        plan.items << window;
        AiPreviewItem paint = row(AiPreviewKind::work, AiPreviewAction::create, QStringLiteral("Покраска стен"), 2);
        // Quantity, unit and price together give the line with a sum, here 35.7 × 300 = 10 710.
        paint.quantity = 35.7;
        paint.unit = QStringLiteral("м²");
        paint.price = 300;
        plan.items << paint;
        AiPreviewItem floor = row(AiPreviewKind::work, AiPreviewAction::update, QStringLiteral("Ламинат"), 2);
        floor.changes = {{QStringLiteral("price"), QStringLiteral("1800"), QStringLiteral("1980.5")},
            {QStringLiteral("type"), QStringLiteral("0"), QStringLiteral("1")}};
        plan.items << floor;
        plan.items << row(AiPreviewKind::work, AiPreviewAction::delete_, QStringLiteral("Грунтовка"), 2);
        plan.items << row(AiPreviewKind::send, AiPreviewAction::send, QStringLiteral("PDF, по помещениям"), 1);
        plan.items << row(AiPreviewKind::error, AiPreviewAction::error, QStringLiteral("work 12345 not found"), 0);
        // The id is that of the second call in the reply prepared by the render test, so that call
        // counts as failed while the first can still be confirmed. The error needs both this mark
        // and the row above it, with the same text.
        plan.setError(QStringLiteral("x"), QStringLiteral("work 12345 not found"));
        co_return plan;
    }
    QCoro::Task<AiApplyResult> apply(QList<AiToolCall>) override { co_return AiApplyResult {}; }
};

// Points the program's server address at nothing while it lives.
struct NoServerAddress {
    // Has to be made before the window it is meant for. Declared first in the same block it is
    // also destroyed last, so the address stays empty for the window's whole life.
    NoServerAddress() { qputenv("TARVIK_SERVER_URL", QByteArray()); }
    // Sets the fixed address of the test environment, not whatever value stood there before.
    ~NoServerAddress() { qputenv("TARVIK_SERVER_URL", TestEnvironment::kClosedAddress); }
};

// Opens the window on the projects list and returns the screen, or null if another page came up,
// so callers check it before use. The wait for the loader gives up after 5 s and its result is
// dropped: a screen that is still loading is returned as well.
ProjectsScreen* openProjects(ProjectsWindow& w)
{
    // Ten minutes, far beyond the length of a test, so the tour does not cover the screen or take
    // the click meant for the microphone.
    w.container->timings().projectsTourDelayMs = 600000;
    w.window->show();
    w.window->start(QStringLiteral("projects"));
    auto* screen = qobject_cast<ProjectsScreen*>(w.window->navigator()->currentPage());
    if (screen)
        (void)QTest::qWaitFor([&] { return !screen->showsLoader(); }, 5000);
    return screen;
}

} // namespace

// The two blocks each have a window of their own, because the second needs the address emptied
// before its window is built.
TEST(AiProjectsHostTest, TheProjectsListOffersTheMicrophoneOnlyWithTheAssistant)
{
    {
        ProjectsWindow w;
        ProjectsScreen* screen = openProjects(w);
        ASSERT_NE(screen, nullptr);
        auto* mic = screen->findChild<AiMicButton*>();
        ASSERT_NE(mic, nullptr);
        EXPECT_EQ(mic->diameter(), AiMicButton::kHostDiameter);
        EXPECT_EQ(mic->mode(), AiMode::estimate);
        // No applicability is set: a microphone on the projects list belongs to no particular one.
        EXPECT_FALSE(mic->applicabilityUuid());
        EXPECT_TRUE(mic->isVisible());
        QTest::mouseClick(mic, Qt::LeftButton);
        auto* sheet = w.window->findChild<AiAssistantSheet*>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->mode(), AiMode::estimate);
        // The sheet takes 82 % of the window's height, rounded to a whole pixel: a window 800 high
        // gives 656.
        EXPECT_EQ(sheet->height(), qRound(w.window->height() * 0.82));
        // The sheet's assistant must be at rest before the block ends and destroys the window that
        // holds it.
        EXPECT_TRUE(TestAwait::idle(w.scope->holder<AiAssistantBloc>()));
    }
    {
        NoServerAddress none;
        ProjectsWindow w;
        ProjectsScreen* screen = openProjects(w);
        ASSERT_NE(screen, nullptr);
        // Lets events that are still queued run first, so a button added a moment late would be
        // caught by the check for its absence.
        QApplication::processEvents();
        EXPECT_EQ(screen->findChild<AiMicButton*>(), nullptr);
        EXPECT_FALSE(AiMicButton::assistantAvailable(screen));
    }
}

TEST(AiProjectsHostTest, RenderButtonSheetAndPlan)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        // Each look gets a window, server and assistant of its own, so no conversation or setting
        // carries over into the next picture.
        ProjectsWindow w;
        FakeServer fake;
        FakeAiModel model {fake};
        auto storage = w.prefs.storage();
        UserEntity user;
        user.api_token = QStringLiteral("tok-1");
        TestAwait::await(storage->setUser(user));
        DatabaseProvider& db = *w.provider;
        auto executor = std::make_shared<PictureExecutor>();
        auto bloc = assistantHolder(fake.url(), storage, db, executor);
        // Replaces the assistant before the screen opens, so the sheet works with the fake server
        // and the picture executor. The same object is returned each time, which makes idle(bloc)
        // below speak for the sheet.
        w.locator().registerFactory<AiAssistantBloc>([bloc](ServiceLocator&) { return bloc; });
        // Theme, language and the sample project are all in place before the screen is built, so
        // the first picture already shows them.
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.scope->language().setLanguage(look.languageCode());
        const QString suffix = look.suffix();
        w.addProject(QStringLiteral("Квартира на Ленина"), 2);
        ProjectsScreen* screen = openProjects(w);
        ASSERT_NE(screen, nullptr);
        auto* mic = screen->findChild<AiMicButton*>();
        ASSERT_NE(mic, nullptr);
        // Laying out one widget can ask for another layout, so a few passes are made before each
        // picture.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        // No format is passed, so Qt takes it from the file name, whose ending comes from the
        // suffix. save() returns false on failure, for instance when the folder cannot be written.
        EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/ai_button_projects") + suffix));

        QTest::mouseClick(mic, Qt::LeftButton);
        auto* sheet = w.window->findChild<AiAssistantSheet*>();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(TestAwait::idle(bloc));
        QApplication::processEvents();
        EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/ai_sheet_empty") + suffix));
        TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("ai_sheet_empty"), suffix);

        // Must be ready before the send button is clicked. The ids p and x matter: the executor
        // marks x as failed, which gives a card with one good call and one error.
        model.reply(look.languageCode() == QLatin1String("ru")
                ? QStringLiteral("Вот что я предлагаю. Проверьте и подтвердите.")
                : QStringLiteral("Here is what I suggest. Check and confirm."),
            Json::array({FakeAiModel::write("p", "create_project", {{"title", "Иванов"}}),
                FakeAiModel::write("x", "update_work", {{"work_id", 12345}})}));
        sheet->input()->setPlainText(look.languageCode() == QLatin1String("ru")
                ? QStringLiteral("Смета для Иванова: кухня 3 на 4, окно, покраска стен, ламинат, отправь заказчику")
                : QStringLiteral("Estimate for Ivanov: kitchen 3 by 4, a window, wall painting, laminate, send it"));
        sheet->sendButton()->click();
        // The plan's card is built from the reply, so it is looked for only once the assistant has
        // finished.
        ASSERT_TRUE(TestAwait::idle(bloc));
        ASSERT_NE(sheet->planPreview(), nullptr);
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/ai_sheet_plan") + suffix));
        // The plan has more rows than a normal window can show, so a second picture is taken at a
        // height of 1400. The resize needs layout passes of its own.
        w.window->resize(420, 1400);
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/ai_sheet_plan_tall") + suffix));
        EXPECT_TRUE(model.problems.isEmpty()) << model.problems.join('\n').toStdString();
        // The sheet is closed with the plan neither confirmed nor rejected. The wait that follows
        // lets the assistant finish before the server and window it uses are destroyed.
        sheet->dismiss();
        EXPECT_TRUE(TestAwait::idle(bloc));
    });
}
