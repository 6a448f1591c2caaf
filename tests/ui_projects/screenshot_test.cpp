// Renders the project screens to PNG files for a look by eye, in the light and the
// dark theme and in Russian and English. Runs only when TARVIK_SHOT_DIR names a
// folder; otherwise it is skipped.
#include "projects_window.h"
#include "test_shots.h"

#include "constants/constants.h"
#include "core/services/interface_language.h"
#include "core/services/lumora_pro_exporter.h"
#include "core/services/sync_engine.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/project_detail_screen.h"
#include "ui/screens/projects/project_edit_screen.h"
#include "ui/screens/projects/projects_screen.h"
#include "ui/themes/theme.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Lets the page offer the partner export; the shots never press it.
struct IdleExporter : LumoraProExporter {
    // Being a coroutine, it hands back a task that finishes with an empty string without touching
    // a file, so the container can hold an exporter that does nothing.
    QCoro::Task<QString> export_(std::shared_ptr<AppLocalizations>, ProjectEntity, bool) override
    {
        co_return QString();
    }
};

} // namespace

// Each look walks one window through a fixed chain of pages: empty list, filled list, search,
// dialogs, edit form, project page. Later shots use the projects added for earlier ones, so a step
// moved or dropped changes the pictures after it.
TEST(ProjectsScreenshots, RenderPages)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    // A failed ASSERT in this lambda leaves the lambda, not the test body. The shots themselves
    // use EXPECT, so one that cannot be saved does not stop those after it.
    TestShots::forEachLook([&](const TestShots::Look& look) {
        const bool dark = look.dark;
        const char* language = look.language;
        // A new window for each look: the first shot needs a list without projects.
        ProjectsWindow w;
        // Ten minutes, far longer than the 5-second waits below, so what this delay holds back
        // does not come up over a shot.
        w.container->timings().projectsTourDelayMs = 600000;
        // Theme and language are set before the window is shown and the first page is made, so
        // that page is built with both in place.
        w.theme->saveSettings(NightThemeEntity {dark, false, 0, 23});
        w.scope->language().setLanguage(QString::fromLatin1(language));
        // Ends each file name of this look: a dark look with the language "ru" gives
        // "_dark_ru.png", so the looks do not overwrite each other's files.
        const QString suffix = QStringLiteral("_%1_%2.png").arg(dark ? "dark" : "light", language);
        w.window->show();
        w.window->start(QStringLiteral("projects"));
        // This page stays in use below while the form and the project page lie over it, so it must
        // not be replaced in the navigator.
        auto* screen = qobject_cast<ProjectsScreen*>(w.window->navigator()->currentPage());
        ASSERT_NE(screen, nullptr);
        // Takes the list page only: it waits for the loader to go, lets pending layout and paint
        // events run, then grabs the whole window. The forms and dialogs have their own waits and
        // grabs.
        auto shoot = [&](const QString& name) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->showsLoader(); }, 5000));
            QApplication::processEvents();
            EXPECT_TRUE(w.window->grab().save(folder + QLatin1Char('/') + name + suffix));
        };
        shoot(QStringLiteral("projects_empty"));
        w.addProject(QStringLiteral("Квартира на Ленина"), 2);
        w.addProject(QStringLiteral("Office"), 5, QString(), QString(), QString());
        w.addProject(QStringLiteral("Дача"), 6);
        // The three projects were added with 2, 5 and 6 as their second argument; with 0 chosen, a
        // card is expected for each of them.
        screen->chooseStatus(0);
        // The card count is awaited before the shot because shoot() looks only at the loader,
        // which may also be hidden before a new load has begun.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->cards().size() == 3; }, 5000));
        shoot(QStringLiteral("projects_list"));
        // A search shows its projects in the cards the list had.
        screen->searchField()->setText(QStringLiteral("Дача"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->cards().size() == 1; }, 5000));
        shoot(QStringLiteral("projects_search"));
        screen->searchField()->clear();
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->cards().size() == 3; }, 5000));
        shoot(QStringLiteral("projects_list_again"));
        screen->openFilter();
        QApplication::processEvents();
        // A dialog is a window of its own and is not drawn by a grab of the main window, so it is
        // found by its object name and grabbed itself. If there is none, this shot is left out and
        // the run goes on.
        if (auto* dialog = screen->findChild<QDialog*>(QStringLiteral("projectFilter"))) {
            EXPECT_TRUE(dialog->grab().save(folder + QStringLiteral("/projects_filter") + suffix));
            dialog->close();
        }
        screen->openSyncSheet();
        QApplication::processEvents();
        if (auto* sheet = screen->findChild<QDialog*>(QStringLiteral("syncSheet"))) {
            EXPECT_TRUE(sheet->grab().save(folder + QStringLiteral("/projects_sync") + suffix));
            sheet->close();
        }
        Page* form = w.window->navigator()->pushNamed(QStringLiteral("projects/edit"),
            QVariantMap {{QStringLiteral("id"), screen->cards().first()->project().id.value_or(0)}});
        auto* edit = qobject_cast<ProjectEditScreen*>(form);
        ASSERT_NE(edit, nullptr);
        // The form reads its project after it is pushed; a grab before that would show it
        // unfilled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !edit->isLoading(); }, 5000));
        QApplication::processEvents();
        EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/project_edit") + suffix));
        {
            const auto loc = edit->l10n();
            // The pointer deletes the box at the end of this block, before the form is changed
            // again. It is opened with show(), since exec() would block here until somebody
            // answered.
            std::unique_ptr<QMessageBox> ask(
                MessageBox::askToSaveDialog(edit, loc->save_changes_question(), loc->yes(), loc->no(), loc->cancel()));
            ask->show();
            QApplication::processEvents();
            EXPECT_TRUE(ask->grab().save(folder + QStringLiteral("/project_edit_leave") + suffix));
        }
        edit->contractSwitch()->setChecked(true);
        // A grab covers just the window's present size, so the window is made taller as the
        // switches add to the form: 1500 here, 1900 for the next shot.
        w.window->resize(420, 1500);
        QApplication::processEvents();
        EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/project_edit_contract") + suffix));
        edit->legalChoice()->setChecked(true);
        w.window->resize(420, 1900);
        QApplication::processEvents();
        EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/project_edit_company") + suffix));
        const qint64 first = screen->cards().first()->project().id.value_or(0);
        // The room is added before the project page opens, and the wait below counts on it through
        // hasRooms().
        w.addRoom(first, QStringLiteral("Кухня"), 12.5);
        w.window->resize(420, 2000);
        // Surveyor mode with an exporter: the partner-export button shows.
        w.container->locator().registerInstance<LumoraProExporter>(std::make_shared<IdleExporter>());
        // Awaited, so the setting is stored before the page that reads it is pushed.
        TestAwait::await(w.container->get<PreferenceStorage>()->setSurveyorMode(true));
        auto* detail = qobject_cast<ProjectDetailScreen*>(
            w.window->navigator()->pushNamed(QStringLiteral("projects/detail"), first));
        ASSERT_NE(detail, nullptr);
        // Loading, rooms and surveyor mode are asked for together, as one of them being ready does
        // not prove the others are.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !detail->isLoading() && detail->hasRooms() && detail->surveyorMode(); }, 5000));
        QApplication::processEvents();
        EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/project_detail") + suffix));
        // A desktop window: the readable column, the floating button over it.
        TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("project_detail"), suffix);
        // Back to a narrow window after the desktop sizes, so the photo choice is shown at 420 by
        // 720.
        w.window->resize(420, 720);
        detail->showPhotoChoice();
        QApplication::processEvents();
        EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/project_photo_choice") + suffix));
        // A room copy that fails: its reason in the snack bar over the unchanged list.
        QApplication::processEvents();
        // With the table renamed, a statement on Room fails, which gives the copy a real database
        // error. The rooms on the page were read earlier and stay. The name is not put back, so
        // this must remain the last shot of the look.
        TestDatabase::exec(*w.provider, QStringLiteral("ALTER TABLE Room RENAME TO RoomGone"));
        RoomEntity copied;
        copied.id = detail->rooms().first().id;
        detail->chooseRoomAction(copied, QStringLiteral("copy"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.window->findChild<QLabel*>(QStringLiteral("snackBar")); }, 5000));
        QApplication::processEvents();
        EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/project_room_copy_failed") + suffix));
        resetProcessSettings();
    });
}

// A project deleted on another device: the notice over the list its page closed to,
// the question of a form with unsaved edits, and the notice of edits kept as copies
// that stays until closed.
TEST(ProjectsScreenshots, ProjectDeletedElsewhere)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        ProjectsWindow w;
        w.container->timings().projectsTourDelayMs = 600000;
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.scope->language().setLanguage(look.languageCode());
        w.window->show();
        w.window->start(QStringLiteral("projects"));
        auto* screen = qobject_cast<ProjectsScreen*>(w.window->navigator()->currentPage());
        ASSERT_NE(screen, nullptr);
        // The id opens the form and later deletes the row, while the title comes back in the
        // removed entry below; the three must mean the same project.
        const qint64 id = w.addProject(QStringLiteral("Квартира на Ленина"), 2);
        w.addProject(QStringLiteral("Дача"), 6);
        screen->chooseStatus(0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->cards().size() == 2; }, 5000));
        auto* form = qobject_cast<ProjectEditScreen*>(w.window->navigator()->pushNamed(
            QStringLiteral("projects/edit"), QVariantMap {{QStringLiteral("id"), id}}));
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isLoading(); }, 5000));
        {
            const auto loc = form->l10n();
            // The question is built here from the form's own texts: nothing has been typed into
            // the form, and such a form is expected to close without asking once the deletion is
            // reported.
            std::unique_ptr<QMessageBox> ask(MessageBox::questionDialog(form, loc->project_deleted_elsewhere(),
                loc->project_save_as_new(), loc->project_discard_edits(),
                loc->project_deleted_elsewhere() + QLatin1Char('\n') + loc->project_keep_edits_text()));
            ask->show();
            QApplication::processEvents();
            EXPECT_TRUE(ask->grab().save(folder + QStringLiteral("/project_deleted_keep_edits") + look.suffix()));
        }
        // The row goes first and the sync status follows, so a list that reloads on the status no
        // longer finds the project.
        TestDatabase::exec(*w.provider, QStringLiteral("DELETE FROM Project WHERE id = ?"), {id});
        SyncStatus removed {QStringLiteral("SyncProjectState"), {}, QStringLiteral("projects"), true};
        // The entry has to match the project open in the form: "uuid-" followed by the title it
        // was added with.
        removed.removedProjects = QStringList {QStringLiteral("uuid-Квартира на Ленина")};
        w.sync->setStatus(removed);
        // Nobody closes the form here; the reported deletion alone must bring the list page back
        // on top.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.window->navigator()->currentPage() == screen; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->cards().size() == 1 || !screen->showsLoader(); }, 5000));
        QApplication::processEvents();
        EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/project_deleted_notice") + look.suffix()));
        // Deleted at once and not with deleteLater(), so the old notice cannot appear in the next
        // shot. findChildren() returns a list of its own, which the deletions do not disturb.
        for (QLabel* bar : w.window->findChildren<QLabel*>(QStringLiteral("snackBar")))
            delete bar;
        const auto loc = screen->l10n();
        // The inner call makes the title of a copy from name, device and date; the outer one puts
        // that title into the notice.
        SnackBar::showUntilClosed(w.window.get(),
            loc->sync_projects_kept_as_copies(loc->sync_local_copy_title(
                QStringLiteral("Дача"), QStringLiteral("anna-laptop"), QStringLiteral("17.12.2026"))),
            loc->close());
        QApplication::processEvents();
        EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/projects_kept_copies") + look.suffix()));
        // The stages' and sections' notices, as the program shows them.
        const std::pair<QString, QString> catalogueCopies[]
            = {{QStringLiteral("stages_kept_copies"),
                   loc->sync_stages_kept_as_copies(loc->sync_local_copy_title(QStringLiteral("Черновые работы"),
                       QStringLiteral("anna-laptop"), QStringLiteral("17.12.2026")))},
                {QStringLiteral("sections_kept_copies"),
                    loc->sync_sections_kept_as_copies(loc->sync_local_copy_title(
                        QStringLiteral("Стены"), QStringLiteral("anna-laptop"), QStringLiteral("17.12.2026")))}};
        // The first string of a pair names the file and the second is the finished notice. The bar
        // of the round before is removed first, so each picture holds a single notice.
        for (const auto& [name, text] : catalogueCopies) {
            for (QLabel* bar : w.window->findChildren<QLabel*>(QStringLiteral("snackBar")))
                delete bar;
            SnackBar::showUntilClosed(w.window.get(), text, loc->close());
            QApplication::processEvents();
            EXPECT_TRUE(w.window->grab().save(folder + QLatin1Char('/') + name + look.suffix()));
        }
        resetProcessSettings();
    });
}
