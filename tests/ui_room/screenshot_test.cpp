// Renders the room screens to PNG files for a look by eye, in the light and the
// dark theme and in Russian and English. Runs only when TARVIK_SHOT_DIR names a
// folder; otherwise it is skipped.
#include "room_fixture.h"
#include "test_shots.h"
#include "ui/screens/projects/room/room_data_simple_widget.h"
#include "ui/screens/projects/room/room_data_widget.h"

#include "constants/constants.h"
#include "core/services/interface_language.h"
#include "data/repository/setting_work_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/project_room_detail_screen.h"
#include "ui/screens/projects/room/room_materials_widget.h"
#include "ui/screens/projects/room/room_works_widget.h"
#include "ui/screens/projects/room/works_list_widget.h"
#include "ui/themes/theme.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

// One pass over the room's pages for each look. Most steps take a picture and compare nothing, but
// a page that does not open or a file that cannot be written still fails the test.
TEST(RoomScreenshots, RenderPages)
{
    // Has to come first, since the folder used for the file names exists as a setting only when
    // the test is not skipped.
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        const bool dark = look.dark;
        const char* language = look.language;
        // Each look has its own window and data, so edits made for one set of pictures do not show
        // up in the next.
        RoomWindow w;
        // Theme, language and unit are set before a page is opened, so the pages are built with
        // them from the start.
        w.theme->saveSettings(NightThemeEntity {dark, false, 0, 23});
        w.scope->language().setLanguage(QString::fromLatin1(language));
        w.setUnit(100);
        // Completes each file name: a dark look with the language "ru" gives _dark_ru.png, which
        // keeps the looks from overwriting one another.
        const QString suffix = QStringLiteral("_%1_%2.png").arg(dark ? "dark" : "light", language);
        // Settling and a further pass of the event loop let pending changes reach the widgets
        // before the window is drawn into the file.
        auto shoot = [&](const QString& name) {
            w.settle();
            QApplication::processEvents();
            EXPECT_TRUE(w.window->grab().save(folder + QLatin1Char('/') + name + suffix));
        };
        w.window->resize(420, 1300);
        const qint64 project = w.addProject(QStringLiteral("Квартира"));
        // An opening with two parts, 1.2 × 1.4 and a door of 0.8 × 2.0. hole() leaves the door
        // part at zero, so it is filled in here.
        HoleEntity block = hole(2, 1.2, 1.4, 0.25, 1);
        block.doorWidth = 0.8;
        block.doorHeight = 2.0;
        // The order of the openings matters: block is third, and its page is opened below with
        // index 2.
        const qint64 room = w.addSizedRoom(project, QStringLiteral("Гостиная"), 5, 4, 2.8,
            {hole(0, 1.5, 1.4, 0.25, 1), hole(1, 0.8, 2.0), block, hole(8, 0.4, 0.4)});
        ProjectRoomEditScreen* page = w.openEditor(project, room);
        // An ASSERT inside this lambda returns from the lambda alone, so it ends the current look
        // and not the function around it.
        ASSERT_NE(page, nullptr);
        shoot(QStringLiteral("room_edit_data"));
        TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("room_edit_data"), suffix);
        // A size out of range (-4, and a width of 0): named under its field, the save refused
        // with the same words, and nothing computed from it; then the size is put back.
        if (auto* data = qobject_cast<RoomDataWidget*>(page->tabContent()); data && data->simpleCard()) {
            // The restored values are the room's own 5 m and 4 m written in centimetres, the unit
            // set above.
            const struct {
                RoomDataSimpleWidget::Field measure;
                const char* typed;
                const char* restored;
                const char* shot;
            } refused[] = {
                {RoomDataSimpleWidget::Length, "-4", "500", "room_edit_size_refused"},
                {RoomDataSimpleWidget::Width, "0", "400", "room_edit_size_zero"},
            };
            // Each row spoils one size, tries to save, takes the picture and puts the size back.
            // Without the last step the second picture would show two bad fields, and the real
            // save at the end would be refused.
            for (const auto& row : refused) {
                QLineEdit* field = data->simpleCard()->field(row.measure)->field();
                field->setFocus();
                field->selectAll();
                QTest::keyClicks(field, QString::fromLatin1(row.typed));
                page->save();
                shoot(QString::fromLatin1(row.shot));
                field->selectAll();
                QTest::keyClicks(field, QString::fromLatin1(row.restored));
                // The corrected size must reach the holder before the next row or the next tab
                // relies on it.
                w.settle();
            }
        }
        {
            // The question a back action asks while the room has edits not saved: the
            // kit's, as every form asks it.
            const auto loc = page->l10n();
            // The pointer owns the dialog and deletes it at the end of this block. It is shown
            // rather than executed, because exec() would wait for an answer that nobody gives.
            std::unique_ptr<QMessageBox> question(
                MessageBox::askToSaveDialog(page, loc->save_changes_question(), loc->yes(), loc->no(), loc->cancel()));
            question->show();
            QApplication::processEvents();
            // The dialog is a window of its own and would not appear in a picture of the main
            // window, so it is drawn separately.
            EXPECT_TRUE(question->grab().save(folder + QStringLiteral("/room_edit_leave") + suffix));
        }
        page->setCurrentTab(ProjectRoomEditScreen::WorksTab);
        shoot(QStringLiteral("room_edit_works"));
        TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("room_edit_works"), suffix);
        auto* works = qobject_cast<RoomWorksWidget*>(page->tabContent());
        ASSERT_NE(works, nullptr);
        works->openSection(1);
        auto* list = qobject_cast<WorksListWidget*>(w.window->navigator()->currentPage());
        ASSERT_NE(list, nullptr);
        // A list still loading would give a picture without its rows, and the work is chosen on
        // the loaded list.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isLoading(); }, 5000));
        list->chooseWork(*TestAwait::await(SettingWorkRepository(*w.provider).getById(24)));
        list->saveForm();
        shoot(QStringLiteral("room_works_list"));
        TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("room_works_list"), suffix);
        // Back to the editor page, whose tab is switched next.
        w.window->navigator()->pop();
        page->setCurrentTab(ProjectRoomEditScreen::MaterialsTab);
        shoot(QStringLiteral("room_edit_materials"));
        TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("room_edit_materials"), suffix);
        // The page gets the opening itself along with its position, wrapped in a QVariant because
        // navigation arguments are a variant map.
        w.window->navigator()->pushNamed(QStringLiteral("projects/detail/room/edit/hole"),
            QVariantMap {{QStringLiteral("index"), 2}, {QStringLiteral("hole"), QVariant::fromValue(block)}});
        shoot(QStringLiteral("room_hole_edit"));
        // Leaves without saving, so the opening goes into the room's save unchanged.
        w.window->navigator()->pop();
        page->save();
        // The pointer is compared but not followed, so the check holds even if closing has deleted
        // the page.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.window->navigator()->currentPage() != page; }, 5000));
        auto* detail = qobject_cast<ProjectRoomDetailScreen*>(
            w.window->navigator()->pushNamed(QStringLiteral("projects/detail/room"),
                QVariantMap {{QStringLiteral("projectId"), project}, {QStringLiteral("roomId"), room}}));
        ASSERT_NE(detail, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !detail->isLoading(); }, 5000));
        shoot(QStringLiteral("room_detail"));
        // Done at the end of every look, so process-wide settings changed here do not reach the
        // next one.
        resetProcessSettings();
    });
}
