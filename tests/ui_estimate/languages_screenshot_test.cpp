// The side menu, the project list and the estimate screen in three languages with
// long words and scripts of their own (Kazakh, Polish, Georgian), at a phone's width,
// rendered to PNG files to look for cut or overflowing texts. Runs only when
// TARVIK_SHOT_DIR names a folder; otherwise it is skipped.
#include "estimate_fakes.h"
#include "test_shots.h"

#include "constants/constants.h"
#include "core/services/interface_language.h"
#include "ui/screens/estimate/project_estimate_screen.h"
#include "ui/screens/projects/projects_screen.h"
#include "ui/themes/theme.h"
#include "ui/widgets/drawer_widget.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

// Walks one window per language through three pages and saves a picture of each: the project list,
// the side menu open over it, and the estimate pushed on top. Each pass builds its own
// EstimateWindow and fills it with its own projects, while the palette and style sheet belong to
// the whole application, so they are set once before the loop and put back after it. No pixels are
// compared; the checks make sure that a page has settled before it is grabbed and that its file
// was written.
TEST(LanguageScreenshots, MenuProjectsAndEstimate)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    const QPalette originalPalette = QApplication::palette();
    const QString originalSheet = qApp->styleSheet();
    const Theme theme = Theme::makeLight();
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
    for (const char* language : {"kk", "pl", "ka"}) {
        setCurrencySymbol(QStringLiteral("₸"));
        EstimateWindow w;
        // Ten minutes, far longer than the waits below, so the tour cannot start and cover a shot.
        w.container->timings().projectsTourDelayMs = 600000;
        w.window->resize(400, 760);
        w.scope->language().setLanguage(QString::fromLatin1(language));
        const QString suffix = QStringLiteral("_%1.png").arg(language);
        // Waits for the estimate holder to go idle and lets queued events run, so the grab shows
        // the settled page. With "menu" in the Kazakh pass the file is languages_menu_kk.png.
        auto shoot = [&](const QString& name) {
            EXPECT_TRUE(TestAwait::idleWithin(5000, w.estimate));
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/languages_") + name + suffix));
        };
        w.window->show();
        w.window->start(QStringLiteral("projects"));
        auto* projects = qobject_cast<ProjectsScreen*>(w.nav()->currentPage());
        ASSERT_NE(projects, nullptr);

        const qint64 id = w.projectWith(10, 5);
        w.addProject(QStringLiteral("Квартира на Ленина"), 2);
        const qint64 kitchen = w.addRoom(id, QStringLiteral("Кухня"), 12);
        const qint64 hall = w.addRoom(id, QStringLiteral("Коридор"), 5);
        const qint64 rough = w.addStep(QStringLiteral("Черновые работы"));
        w.addWork(kitchen, QStringLiteral("Покраска стен"), 46.7, 350, rough);
        w.addWork(hall, QStringLiteral("Стяжка пола"), 20, 500, 0, 2);
        w.addMaterial(kitchen, QStringLiteral("Краска интерьерная"), 450, 2.3, QStringLiteral("Вдр"));
        projects->chooseStatus(0);
        // The page was opened before the rows were stored, so the wait is for both projects' cards
        // and for the loader to go.
        EXPECT_TRUE(QTest::qWaitFor([&] { return projects->cards().size() == 2 && !projects->showsLoader(); }, 5000));
        shoot(QStringLiteral("projects"));

        auto* drawer = projects->findChild<DrawerWidget*>();
        ASSERT_NE(drawer, nullptr);
        drawer->open();
        // A grab during the slide would catch the menu half open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !drawer->isSliding(); }, 5000));
        shoot(QStringLiteral("menu"));
        drawer->close();
        // The menu must be fully shut before the next page is pushed over this one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !drawer->isSliding(); }, 5000));

        auto* estimate = qobject_cast<ProjectEstimateScreen*>(w.nav()->pushNamed(
            QStringLiteral("projects/detail/estimate"), QVariantMap {{QStringLiteral("projectId"), id}}));
        ASSERT_NE(estimate, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !estimate->isLoading(); }, 5000));
        shoot(QStringLiteral("estimate"));
    }
    QApplication::setPalette(originalPalette);
    qApp->setStyleSheet(originalSheet);
    resetProcessSettings();
}
