// Renders the estimate screens to PNG files for a look by eye, in the light and the
// dark theme and in Russian and English. Runs only when TARVIK_SHOT_DIR names a
// folder; otherwise it is skipped.
#include "estimate_fakes.h"
#include "loop_check.h"
#include "test_shots.h"

#include "constants/constants.h"
#include "core/helpers/room_geometry.h"
#include "core/services/interface_language.h"
#include "domain/entities/hole_entity.h"
#include "ui/screens/estimate/estimate_pick_page.h"
#include "ui/screens/estimate/estimate_send.h"
#include "ui/screens/estimate/estimate_viewer.h"
#include "ui/screens/estimate/percent_form.h"
#include "ui/screens/estimate/project_estimate_screen.h"
#include "ui/screens/estimate/work_dialog.h"
#include "ui/themes/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Each look gets its own EstimateWindow with the same project, which then walks through the
// estimate pages in a fixed order. Up to the work dialog, each visited page is popped once it has
// been shot, so the rooms screen is current again before the next step. The checks cover loading
// and saving; how the pages look is left to the eye.
TEST(EstimateScreenshots, RenderPages)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    // QTemporaryDir removes its folder when it goes out of scope. It is declared outside the look
    // loop so that one PDF serves every look and is still there when a viewer opens it.
    QTemporaryDir pdfFolder;
    const QString pdf = pdfFolder.filePath(QStringLiteral("estimate.pdf"));
    {
        // The inner scope matters: the painter is destroyed first and then the writer, which
        // completes the PDF on disk. Without it the viewer would be handed a file still being
        // written.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(24);
        painter.setFont(font);
        // The position is in device units. QPdfWriter works at 1200 dots per inch by default, so
        // the text starts half an inch in, with its baseline one inch down.
        painter.drawText(600, 1200, QStringLiteral("Предварительная смета"));
    }
    TestShots::forEachLook([&](const TestShots::Look& look) {
        const bool dark = look.dark;
        const char* language = look.language;
        // Set inside the look, not once before the loop, because every completed look ends with
        // resetProcessSettings().
        setCurrencySymbol(QStringLiteral("₽"));
        EstimateWindow w;
        w.window->resize(480, 1100);
        // Theme and language are both set before show(), so the pages are built in the look being
        // shot and not switched afterwards.
        w.theme->saveSettings(NightThemeEntity {dark, false, 0, 23});
        w.scope->language().setLanguage(QString::fromLatin1(language));
        // A dark look with the language "en" gives "_dark_en.png", so the shots of different looks
        // do not overwrite each other.
        const QString suffix = QStringLiteral("_%1_%2.png").arg(dark ? "dark" : "light", language);
        // Waits up to five seconds for the estimate to go idle, then runs the event loop twice so
        // that work queued during the first round is also done before the grab. The checks are
        // EXPECT, so one failed shot does not stop the rest.
        auto shoot = [&](const QString& name) {
            EXPECT_TRUE(TestAwait::idleWithin(5000, w.estimate));
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_TRUE(w.window->grab().save(folder + QLatin1Char('/') + name + suffix));
        };
        w.window->show();
        w.window->start(QStringLiteral("projects"));

        const qint64 id = w.projectWith(10, 5);
        const qint64 kitchen = w.addRoom(id, QStringLiteral("Кухня"), 12);
        const qint64 hall = w.addRoom(id, QStringLiteral("Коридор"), 5);
        const qint64 rough = w.addStep(QStringLiteral("Черновые работы"));
        w.addWork(kitchen, QStringLiteral("Покраска стен"), 46.7, 350, rough);
        w.addWork(kitchen, QStringLiteral("Грунтовка стен"), 17.2, 200, rough);
        w.addWork(hall, QStringLiteral("Стяжка пола"), 20, 500, 0, 2);
        w.addMaterial(kitchen, QStringLiteral("Краска интерьерная"), 450, 2.3, QStringLiteral("Вдр"));
        w.addMaterial(hall, QStringLiteral("Грунт"), 300, 0.4, QStringLiteral("ШТ"));

        auto* rooms = qobject_cast<ProjectEstimateScreen*>(w.nav()->pushNamed(
            QStringLiteral("projects/detail/estimate"), QVariantMap {{QStringLiteral("projectId"), id}}));
        // ASSERT returns from the lambda, so a missing screen ends this look at once instead of
        // going on with a null pointer.
        ASSERT_NE(rooms, nullptr);
        // Loading is asynchronous. The taps below take the first two work lines, which exist only
        // once the list has been filled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rooms->isLoading(); }, 5000));
        shoot(QStringLiteral("estimate_rooms"));
        rooms->workLines().first()->tap();
        // The lines are asked for again after the first tap, so no pointer is kept across a
        // possible rebuild of the list.
        rooms->workLines().at(1)->tap();
        shoot(QStringLiteral("estimate_selection"));
        rooms->clearSelection();

        rooms->percentForm();
        shoot(QStringLiteral("estimate_modifiers"));
        w.nav()->pop();

        rooms->openSend();
        // Everything for the send page, its final pop included, sits under this check. If the page
        // did not open, nothing is popped and the rooms screen stays current.
        if (auto* send = qobject_cast<EstimateSend*>(w.nav()->currentPage())) {
            send->taxSwitch()->setChecked(true);
            shoot(QStringLiteral("estimate_send"));
            send->openDatePicker();
            // The dialog is found by its object name and grabbed by itself, because a dialog is a
            // window of its own and a grab of the main window does not include it.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return send->findChild<QDialog*>(QStringLiteral("datePickerDialog")) != nullptr; }, 5000));
            if (auto* picker = send->findChild<QDialog*>(QStringLiteral("datePickerDialog"))) {
                QApplication::processEvents();
                EXPECT_TRUE(picker->grab().save(folder + QStringLiteral("/estimate_date_picker") + suffix));
                picker->reject();
            }
            // The order of the viewer shots counts: the loading picture has to be taken before a
            // state is emitted. The finished and the failed pictures then come from states sent by
            // hand.
            send->submit();
            if (qobject_cast<EstimateViewer*>(w.nav()->currentPage())) {
                shoot(QStringLiteral("estimate_viewer_loading"));
                w.estimate->emitState(EstimateGeneratedState {pdf});
                shoot(QStringLiteral("estimate_viewer"));
                w.estimate->emitState(EstimateErrorState {QStringLiteral("Нет места на диске")});
                shoot(QStringLiteral("estimate_viewer_error"));
                w.nav()->pop();
            }
            w.nav()->pop();
        }

        // The card is filled in by hand, so its texts are the same in every look and only the page
        // around it follows the language.
        auto* pick = new EstimatePickPage(EstimatePickPage::Kind::Report);
        EstimatePickPage::Card card {QStringLiteral("Open"), QStringLiteral("Work completion report No. 1"),
            QStringLiteral("Works: 2"), QStringLiteral("TOTAL: 18 195,50 ₽"), QStringLiteral("14.12.2026"), {}};
        pick->setCards(QList<EstimatePickPage::Card> {card});
        w.nav()->push(pick);
        shoot(QStringLiteral("estimate_pick_report"));
        w.nav()->pop();

        auto* failedPick = new EstimatePickPage(EstimatePickPage::Kind::Rework);
        failedPick->setFailed(QStringLiteral("no such table: Rework"));
        w.nav()->push(failedPick);
        shoot(QStringLiteral("estimate_pick_failed"));
        w.nav()->pop();

        // The sizes are changed on a local entity that is handed straight to the dialog.
        // applySimpleDimensions() has to come after the three assignments, since it works from
        // them.
        RoomEntity room = w.room(kitchen);
        room.length = 5;
        room.width = 4;
        room.height = 2.8;
        RoomGeometry::applySimpleDimensions(room);
        ApplicabilityEntity walls;
        walls.applicability = 1;
        // first() needs a non-empty list; the kitchen was given two works above.
        WorkEntity work = TestAwait::await(WorkRepository(*w.provider).getListByRoomId(kitchen)).first();
        w.nav()->push(new WorkDialog(room, walls, work));
        shoot(QStringLiteral("estimate_work_dialog"));
        w.nav()->pop();

        // The same route as the rooms screen, with the extra argument type = 1. This screen is not
        // popped: the exec screen goes on top of it, and both go away with the window at the end
        // of the look.
        auto* stages
            = qobject_cast<ProjectEstimateScreen*>(w.nav()->pushNamed(QStringLiteral("projects/detail/estimate"),
                QVariantMap {{QStringLiteral("projectId"), id}, {QStringLiteral("type"), 1}}));
        ASSERT_NE(stages, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !stages->isLoading(); }, 5000));
        shoot(QStringLiteral("estimate_stages"));

        auto* exec = qobject_cast<ProjectEstimateScreen*>(w.nav()->pushNamed(
            QStringLiteral("projects/detail/estimate/exec"), QVariantMap {{QStringLiteral("projectId"), id}}));
        ASSERT_NE(exec, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !exec->isLoading(); }, 5000));
        shoot(QStringLiteral("estimate_exec"));
        resetProcessSettings();
    });
}
