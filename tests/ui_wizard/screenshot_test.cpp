// Renders the wizard's pages and the works picker to PNG files for a look by eye,
// in the light and the dark theme and in Russian and English. Runs only when
// TARVIK_SHOT_DIR names a folder; otherwise it is skipped.
#include "test_shots.h"
#include "wizard_fixture.h"

#include "constants/constants.h"
#include "core/services/interface_language.h"
#include "ui/screens/onboarding/steps/holes_step.h"
#include "ui/screens/onboarding/steps/works_step.h"
#include "ui/themes/theme.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>

// Walks one wizard from the room page to the summary for each look, saving a picture at each
// stage. The state is set mostly through the cubit, so the pages have to follow it without typed
// input.
TEST(WizardScreenshots, RenderPages)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        const bool dark = look.dark;
        const char* language = look.language;
        WizardWindow w(true);
        w.theme->saveSettings(NightThemeEntity {dark, false, 0, 23});
        // Replaces the Russian that the window's constructor has set.
        w.scope->language().setLanguage(QString::fromLatin1(language));
        const QString suffix = QStringLiteral("_%1_%2.png").arg(dark ? "dark" : "light", language);
        ProjectWizardScreen* screen = w.open(QStringLiteral("wizard_onboarding"));
        ASSERT_NE(screen, nullptr);
        WizardCubit* cubit = screen->cubit();
        // Waits for the page slide to end, then flushes pending events. The wait is an EXPECT, so
        // a slide that takes too long is reported and the picture is still saved.
        auto shoot = [&](const QString& name) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isSliding(); }, 2000));
            QApplication::processEvents();
            EXPECT_TRUE(w.window->grab().save(folder + QLatin1Char('/') + name + suffix));
        };
        cubit->setRoomTitle(QStringLiteral("Кухня"));
        shoot(QStringLiteral("wizard_1_room"));
        TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("wizard_1_room"), suffix);
        screen->nextButton()->click();
        shoot(QStringLiteral("wizard_2_measures"));
        ComplexEntity outline;
        outline.height = 2.7;
        outline.squareFloor = 17.5;
        outline.squareWall = 45.9;
        outline.squareCeiling = 17.5;
        outline.perimeterFloor = 17.0;
        cubit->setComplex(outline);
        shoot(QStringLiteral("wizard_2_outline"));
        cubit->setMeasures(4.5, 3.2, 2.7);
        cubit->next();
        shoot(QStringLiteral("wizard_3_openings_empty"));
        cubit->addWindow(1.2, 1.5, 0.2, true);
        cubit->addDoor(0.8, 2.0, 0.0);
        shoot(QStringLiteral("wizard_3_openings"));
        TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("wizard_3_openings"), suffix);
        // The dialog is grabbed by itself, so its file name is put together here, for example
        // "wizard_3_window_dialog_light_ru.png".
        WizardHoleDialog* dialog = screen->holesStep()->openHoleDialog(false);
        QApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(folder + QStringLiteral("/wizard_3_window_dialog") + suffix));
        // Closes the dialog without adding a window, so the openings stay the two set above.
        dialog->reject();
        cubit->next();
        shoot(QStringLiteral("wizard_4_works_empty"));
        WizardWorksPicker* picker = screen->worksStep()->openPicker(1);
        ASSERT_NE(picker, nullptr);
        // The suggestions arrive asynchronously; a picture taken sooner could show an unfinished
        // search.
        EXPECT_TRUE(QTest::qWaitFor([&] { return picker->searchSettled(); }, 5000));
        shoot(QStringLiteral("wizard_5_picker_empty"));
        picker->choose(0);
        // A pick sets the search going again, so the next row is chosen only when the list has
        // settled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return picker->searchSettled(); }, 5000));
        picker->choose(2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return picker->searchSettled(); }, 5000));
        shoot(QStringLiteral("wizard_5_picker"));
        TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("wizard_5_picker"), suffix);
        picker->doneButton()->click();
        // The helper watches the slide of the wizard screen only, so the return from the picker is
        // awaited separately.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.nav()->currentPage() == screen; }, 2000));
        shoot(QStringLiteral("wizard_4_works"));
        TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("wizard_4_works"), suffix);
        cubit->next();
        shoot(QStringLiteral("wizard_6_summary"));
        resetProcessSettings();
    });
}
