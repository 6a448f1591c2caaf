// The sections page's file exchange: its menu entries, the import-mode dialog, the
// busy display and how an import's end reaches the page.
#include "catalogue_screens.h"
#include "loop_check.h"
#include "seam_fakes.h"
#include "test_shots.h"

#include "core/services/save_dialog.h"
#include "core/services/sync_engine.h"
#include "l10n/app_localizations.h"
#include "ui/screens/settings_works/settings_works_applicabilities_screen.h"
#include "ui/themes/theme.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/reorderable_list_simple.h"

#include <QCoroSignal>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

// An open-file dialog that stays open until released (the busy display shows meanwhile).
class HeldOpenFileDialog : public OpenFileDialog {
public:
    // Single shot makes release() fire the timer once. A repeating timer with a zero interval
    // would fire again on every pass of the event loop.
    HeldOpenFileDialog() { m_release.setSingleShot(true); }
    std::optional<QString> answer;
    bool hold = false;
    int asked = 0;
    QCoro::Task<std::optional<QString>> chooseOpenPath(QString, QStringList) override
    {
        ++asked;
        // With hold off the coroutine reaches its co_return without waiting. With hold on it
        // sleeps until release() fires the timer, and the answer is read only after that, so a
        // test may still change it while the dialog is open.
        if (hold)
            co_await qCoro(&m_release, &QTimer::timeout);
        const std::optional<QString> chosen = answer;
        co_return chosen;
    }
    // The zero interval makes the timer fire from the event loop and not inside this call, so the
    // waiting coroutine resumes only once the caller lets events run. With nobody waiting the
    // signal has no effect.
    void release() { m_release.start(0); }

private:
    QTimer m_release;
};

// Puts fakes behind the save, open and share seams of the works holder, so a test decides what the
// file dialogs answer and reads back what was shared. Tests set the fake's answer and the next
// message box choice first, then call the page, then wait, because the import and export finish
// through the event loop.
class ExchangeMenu : public CatalogueScreens {
protected:
    void SetUp() override
    {
        CatalogueScreens::SetUp();
        // Replaces the works holder made by the base SetUp with one that uses the fakes. It must
        // happen before showScreen(), which hands the holders to the page.
        holders.works = makeStateHolder<SettingWorkBloc>(*provider, WorksExchangeSeams {save, open, share});
        addSection(QStringLiteral("a"), 1, QStringLiteral("Walls"));
        addSection(QStringLiteral("b"), 2, QStringLiteral("Floor"));
        plaster = addWork(QStringLiteral("plaster"), QStringLiteral("a"), 0, 0, 0, 1.0);
        addWork(QStringLiteral("paint"), QStringLiteral("a"), 0, 0, 0, 2.0);
        folder = TestEnvironment::freshFolder();
    }
    void TearDown() override
    {
        // A test that failed with the dialog held would leave an import running. Clearing hold and
        // releasing lets it finish while the base TearDown waits for the running handlers to reach
        // zero.
        open->hold = false;
        open->release();
        CatalogueScreens::TearDown();
    }
    void showScreen()
    {
        screen = new SettingsWorksApplicabilitiesScreen(holders);
        navigator->push(screen);
        navigator->show();
        // SetUp stores two sections, so two rows mean that the first load has reached the page.
        waitUntil([&] { return screen->rows().size() == 2; });
    }
    // Returns the full path, ready to be used as the dialog's answer. The QFile closes when the
    // function returns, so the bytes are on disk before an import opens the file. A second call
    // with the same name overwrites the first file.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Call it after a wait that proves the import has begun or ended. Straight after importWorks()
    // the page may not be busy yet, and this wait could then pass too early.
    void waitForList()
    {
        waitUntil([&] { return !screen->isBusy() && screen->list()->isVisible(); });
        ASSERT_TRUE(TestAwait::idle(holders.works));
    }

    std::shared_ptr<FakeSaveDialog> save = std::make_shared<FakeSaveDialog>();
    std::shared_ptr<HeldOpenFileDialog> open = std::make_shared<HeldOpenFileDialog>();
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
    SettingsWorksApplicabilitiesScreen* screen = nullptr;
    qint64 plaster = 0;
    QString folder;
};

// Walks through three imports on one database: dismissed, merged, replaced. Later steps build on
// the rows the earlier ones left, so their order matters.
TEST_F(ExchangeMenu, MenuOffersTheFileActionsAndTheModeDialogDecidesTheImport)
{
    showScreen();
    const auto loc = screen->l10n();
    QStringList entries;
    // Separators become a dash so that the comparison covers their places as well as the order of
    // the texts.
    for (QAction* action : screen->menuButton()->menu()->actions())
        entries << (action->isSeparator() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(entries,
        (QStringList {loc->export_works(), loc->import_works(), loc->export_works_excel(), loc->import_works_excel(),
            QStringLiteral("—"), QStringLiteral("—"), loc->export_works_server(), loc->import_works_server(),
            loc->delete_all_works()}));

    // Dismissed: nothing is asked for.
    MessageBox::takeAsked();
    MessageBox::setNextChoice(std::nullopt);
    screen->importWorks();
    // No event loop pass lies between importWorks() and this line, so the mode dialog has to be
    // asked for inside the call itself.
    const QList<MessageBox::Asked> asked = MessageBox::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, loc->import_works_title());
    EXPECT_EQ(asked[0].text, loc->how_to_import());
    EXPECT_EQ(asked[0].buttons,
        (QStringList {
            loc->fully_replace(), loc->add_new_only(), loc->merge_with_update(), loc->choose_file(), loc->cancel()}));
    // Gives a queued import the chance to reach the open dialog. Without this pass a count of zero
    // could just mean "not yet".
    QCoreApplication::processEvents();
    EXPECT_EQ(open->asked, 0);

    // The third choice merges: the matched work takes the file's price, the others stay.
    const QString uuid = value(QStringLiteral("SELECT uuid FROM SettingWork WHERE id = ?"), {n(plaster)}).toString();
    // The first entry carries the stored uuid of "plaster", so it matches that work and moves its
    // price from 1.0 to 9.0. The uuid "w-new" is unknown, so "tiles" is added, and "paint" is
    // missing from the file and keeps 2.0. Two works become three.
    open->answer = writeFile(QStringLiteral("works.json"),
        QStringLiteral("[{\"title\":\"plaster\",\"type\":0,\"applicability\":0,\"applicability_uuid\":\"a\","
                       "\"uuid\":\"%1\",\"price\":9.0},{\"title\":\"tiles\",\"type\":0,\"applicability\":0,"
                       "\"applicability_uuid\":\"a\",\"uuid\":\"w-new\",\"price\":3.0}]")
            .arg(uuid)
            .toUtf8());
    // Choices are zero-based positions in the button list checked above: 0 replaces, 1 adds new
    // works only, 2 merges with update.
    MessageBox::setNextChoice(2);
    screen->importWorks();
    waitUntil([&] { return value(QStringLiteral("SELECT COUNT(*) FROM SettingWork")).toInt() == 3; });
    waitForList();
    EXPECT_EQ(column(QStringLiteral("SELECT title || ':' || price FROM SettingWork ORDER BY title")),
        (QStringList {QStringLiteral("paint:2.0"), QStringLiteral("plaster:9.0"), QStringLiteral("tiles:3.0")}));
    // The front row is "Walls", which now holds plaster, paint and tiles.
    EXPECT_EQ(screen->rows().front()->findChild<QLabel*>(QStringLiteral("countBadge"))->text(), QStringLiteral("3"));

    // "replace" with a section list deletes the unused section the file lacks and the
    // page announces it to the server.
    open->answer = writeFile(QStringLiteral("sections.json"),
        R"({"works":[{"title":"plaster","type":0,"applicability_uuid":"a","uuid":"w-1"}],
            "applicabilities":[{"title":"Walls","uuid":"a","sort":1}]})");
    MessageBox::setNextChoice(0);
    screen->importWorks();
    // The request is sent after the import has changed the database, so it marks the end of the
    // replace better than the row count would.
    waitUntil([&] { return sync->requests.contains(QLatin1String(SyncEvents::syncSettingApplicabilityDelete)); });
    EXPECT_EQ(sync->received.back().values.value(QStringLiteral("uuid")).toString(), QStringLiteral("b"));
    waitForList();
    EXPECT_EQ(screen->rows().size(), 1);
}

TEST_F(ExchangeMenu, FailedImportEndsOnTheListWithTheReasonAndExportsShare)
{
    showScreen();
    // The name has the expected extension but the content is plain text, so the import fails on
    // reading the file and not on its name.
    open->answer = writeFile(QStringLiteral("broken.xlsx"), QByteArray("not a workbook"));
    MessageBox::setNextChoice(1);
    screen->importWorksExcel();
    waitUntil([&] { return navigator->findChild<QLabel*>(QStringLiteral("snackBar")) != nullptr; });
    EXPECT_EQ(navigator->findChild<QLabel*>(QStringLiteral("snackBar"))->text(),
        QStringLiteral("The file is not an Excel workbook (xlsx). The catalogue is unchanged."));
    waitForList();
    EXPECT_EQ(screen->rows().size(), 2);

    save->answer = QDir(folder).filePath(QStringLiteral("out.json"));
    screen->exportWorks();
    waitUntil([&] { return share->calls.size() == 1; });
    // The share origin is the top half of the window: a window of 420 by 720 gives a rectangle of
    // 420 by 360 at the top left corner.
    EXPECT_EQ(share->calls[0].origin, QRect(0, 0, screen->window()->width(), screen->window()->height() / 2));
    EXPECT_TRUE(QFile::exists(*save->answer));
}

// The mode dialog and the busy display, for a look by eye (TARVIK_SHOT_DIR).
TEST_F(ExchangeMenu, RenderModeDialogAndBusyDisplay)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& shots = TestShots::folder();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        const bool dark = look.dark;
        const char* language = look.language;
        setLanguageShortening(QString::fromLatin1(language));
        const QString suffix = QStringLiteral("%1_%2.png").arg(dark ? "dark" : "light", language);
        showScreen();
        const auto loc = screen->l10n();
        // Built directly and not through importWorks(), which gives the test a dialog object that
        // it can size, show and grab.
        QDialog* dialog = MessageBox::choiceDialog(screen, loc->import_works_title(), loc->how_to_import(),
            {loc->fully_replace(), loc->add_new_only(), loc->merge_with_update()}, 0, loc->choose_file(),
            loc->cancel());
        dialog->resize(380, dialog->sizeHint().height());
        dialog->show();
        QApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(shots + QStringLiteral("/import_mode_") + suffix));
        delete dialog;

        open->hold = true;
        // With no path to return, the released import ends without a file, and the next look
        // starts from the same catalogue.
        open->answer.reset();
        screen->importWorks(); // no choice set: dismissed
        // A choice serves one dialog only. That is why the first importWorks() of the next look is
        // dismissed again although this look has set a choice.
        MessageBox::setNextChoice(0);
        screen->importWorks();
        // The import now sleeps in the held dialog, so the busy display stays up until release()
        // and the picture does not depend on timing.
        waitUntil([&] { return screen->isBusy() && screen->loader()->isVisible(); });
        for (int pass = 0; pass < 3; ++pass) { // the queued layout passes of the new text
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(navigator->grab().save(shots + QStringLiteral("/import_busy_") + suffix));
        open->hold = false;
        open->release();
        // The import must be over before the page is popped, since showScreen() pushes a new page
        // for the next look.
        waitForList();
        navigator->pop();
    });
}

} // namespace
