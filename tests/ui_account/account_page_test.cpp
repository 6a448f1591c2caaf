/*
 * Drives the account page, the city screen and the first-time city choice through real widgets,
 * with fakes behind them. A test typically prepares server replies, stored settings or files,
 * opens the page, waits until it has loaded, and then triggers an action and checks both the
 * visible text and what was stored. Work finishes asynchronously, so results are polled for up to
 * five seconds instead of being read straight after the action. Message boxes and file dialogs get
 * their answers in advance, because nobody is there to click. The database tests use marker rows
 * to tell which file is currently open.
 */
#include "account_fakes.h"
#include "loop_check.h"
#include "test_environment.h"

#include "await_task.h"
#include "bloc/city/city_bloc.h"
#include "constants/specializations.h"
#include "core/services/interface_language.h"
#include "data/internet_storage_impl/mobile_session_recovery.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"
#include "l10n/app_localizations.h"
#include "ui/screens/account/account_page.h"
#include "ui/screens/account/city_first_time_choice_page.h"
#include "ui/screens/account/city_screen.h"
#include "ui/screens/account/city_widgets.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/tour_overlay.h"
#include "ui/widgets/type_ahead_field.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {

// Signs the user in through the holder, as a password login would.
void signIn(AccountWindow& w)
{
    // The reply has to be in place before the event is added, since the event is what sends the
    // request.
    w.server.replies[QStringLiteral("login")] = {200, kUserJson};
    w.bloc().add(UserLoginEvent {QStringLiteral("+7 (900) 123 45 67"), QStringLiteral("secret")});
    // ASSERT macros need a void function, and a failure here leaves this helper alone: the calling
    // test carries on, already marked as failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.bloc().user().has_value(); }, 5000));
}

CityEntity city(const char* name)
{
    // The identifier is derived from the name, so two calls with "Коломна" give the same
    // "Коломна-guid" and count as the same place.
    return CityEntity {QString::fromUtf8(name) + QStringLiteral("-guid"), QString::fromUtf8(name),
        QStringLiteral("город, Московская область"), {}};
}

BaseStoreResultEntity store(const char* pointName, bool inZone)
{
    BaseStoreResultEntity s;
    s.point.name = QString::fromUtf8(pointName);
    s.inDeliveryZone = inZone;
    return s;
}

// Answers the page's database import with `answer` as the chosen file and gives the
// text of the snack bar that ends it.
QString importDatabase(AccountWindow& w, AccountPage* page, const std::optional<QString>& answer)
{
    // Bars left from an earlier import are removed first; otherwise the wait below could return
    // the old message. findChildren returns a list of its own, so deleting while looping over it
    // is fine.
    for (QLabel* bar : w.window->findChildren<QLabel*>(QStringLiteral("snackBar")))
        delete bar;
    w.openDialog->answer = answer;
    // The page asks for confirmation before it opens the file dialog, so both answers are set
    // before the import starts.
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    page->showSettings(QStringLiteral("import_db"));
    return w.waitForSnack();
}

// The text the test files carry in their one marker row; empty when the open database has none.
QString markerOf(AccountWindow& w)
{
    const SqlRows rows = TestDatabase::query(*w.database, QStringLiteral("SELECT x FROM marker LIMIT 1"));
    // LIMIT 1 leaves zero or one row. Files with filler rows still give their named marker,
    // because it was inserted first and the scan meets it first.
    return rows.size() == 1 ? rows.front().value(QStringLiteral("x")).toString() : QString();
}

} // namespace

TEST(AccountPage, FormatsPhones)
{
    struct Case {
        const char* phone;
        const char* shown;
    };
    // Eleven digits in a row become "+d (ddd) ddd-dd-dd", also inside other text, and the first
    // digit is kept, so 8 gives "+8". Nine digits stay as they are, and an empty phone is shown as
    // a dash.
    for (const Case& c :
        {Case {"79001234567", "+7 (900) 123-45-67"}, Case {"70000000000", "+7 (000) 000-00-00"}, Case {"", "-"},
            Case {"123456789", "123456789"}, Case {"тел. 89001234567 доб", "тел. +8 (900) 123-45-67 доб"}})
        EXPECT_EQ(AccountPage::formatPhone(QString::fromUtf8(c.phone)), QString::fromUtf8(c.shown)) << c.phone;
}

TEST(AccountPage, ShowsTheAccountAndItsSupportReference)
{
    AccountWindow w;
    // Ten minutes is far beyond the five-second waits, so the tour overlay cannot appear in the
    // middle of the test. The other account tests do the same.
    w.container->timings().accountTourDelayMs = 600000;
    signIn(w);
    const QString key = QStringLiteral("k-123");
    // The key is stored under the name derived from the signed-in user's token, and before the
    // page opens, so that the page can find it when it loads.
    await(w.prefs.credentials->write(MobileSessionRecovery::keyName(QStringLiteral("tok-1")), key));
    auto* page = w.open(new AccountPage());
    // The support card is waited for together with the account, as its key is read from storage
    // and may arrive later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->showsAccount() && page->supportCard()->isVisibleTo(page); }, 5000));
    EXPECT_TRUE(page->nameLabel()->text().endsWith(QStringLiteral(":\nИван Петров")));
    EXPECT_TRUE(page->phoneLabel()->text().endsWith(QStringLiteral("+7 (900) 123-45-67")));
    // The expected reference is worked out here on its own: SHA-256 gives 64 hex characters, and
    // the page shows the first 24 of them, so the key itself is never displayed.
    const QString digest
        = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(page->supportLabel()->text(), QStringLiteral("ID: ") + digest.left(24));
}

TEST(AccountPage, SignedOutItOffersTheLoginInsteadOfSpinning)
{
    // No signIn here: the session has no user, and the page must settle on the sign-in offer by
    // itself.
    AccountWindow w;
    w.container->timings().accountTourDelayMs = 600000;
    auto* page = w.open(new AccountPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->showsSignIn(); }, 5000));
    page->signInButton()->click();
    EXPECT_TRUE(w.waitForRoute(QStringLiteral("user_login")));
}

// The share sheet gets a consistent copy, never the live file; a failed share is shown.
TEST(AccountPage, ExportsACopyOfTheDatabaseAndShowsAFailedShare)
{
    AccountWindow w;
    w.container->timings().accountTourDelayMs = 600000;
    // The snack bar and the export title are compared as English text, so the language is fixed
    // before the page is built.
    w.scope->language().setLanguage(QStringLiteral("en"));
    signIn(w);
    // The marker goes into the live database, so finding it in the exported file proves that the
    // current contents were copied.
    TestDatabase::exec(*w.database, QStringLiteral("CREATE TABLE marker (x TEXT)"));
    TestDatabase::exec(*w.database, QStringLiteral("INSERT INTO marker VALUES ('exported')"));
    auto* page = w.open(new AccountPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->showsAccount(); }, 5000));
    page->showSettings(QStringLiteral("export_db"));
    // The export runs in the background; the recorded call is the sign that it reached the share
    // sheet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.share->calls.size() == 1; }, 5000));
    const FakeShareSheet::Call& call = w.share->calls.front();
    // This must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(call.paths.size(), 1);
    const QString copy = call.paths.front();
    EXPECT_NE(QFileInfo(copy).absoluteFilePath(), QFileInfo(w.database->targetPath()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("tarvik_app.db"));
    // The exported copy has to pass the same check an import applies, so that a user can bring it
    // back later.
    EXPECT_EQ(DatabaseProvider::checkReplacement(copy).problem, DatabaseProvider::ReplacementProblem::None);
    {
        // A separate connection reads the copy from disk. The enclosing block closes it before the
        // second export starts.
        auto reader = Connection::open(copy);
        EXPECT_EQ(reader->query(QStringLiteral("SELECT x FROM marker")).front().value(QStringLiteral("x")).toString(),
            QStringLiteral("exported"));
    }
    // Subject and text carry the time down to the millisecond, as in "Database export 2024-03-05
    // 14:07:09.120.db". The shared file itself keeps the plain name checked above.
    static const QRegularExpression title(
        QStringLiteral("^Database export \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\.db$"));
    EXPECT_TRUE(title.match(call.subject).hasMatch()) << call.subject.toStdString();
    EXPECT_TRUE(title.match(call.text).hasMatch());
    // The share sheet is given a rectangle to appear from; it starts at the corner and must not be
    // empty.
    EXPECT_EQ(call.origin.topLeft(), QPoint(0, 0));
    EXPECT_GT(call.origin.width(), 0);

    // The second export fails inside the share sheet, and its error text must reach the user
    // behind the page's own prefix.
    w.share->failWith = QStringLiteral("no file manager");
    page->showSettings(QStringLiteral("export_db"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // All bars are searched, since one from an earlier action may still be on the window.
            for (QLabel* bar : w.window->findChildren<QLabel*>(QStringLiteral("snackBar")))
                if (bar->text() == QStringLiteral("Error exporting database: no file manager"))
                    return true;
            return false;
        },
        5000));
}

// With a save dialog the copy is written where the user chose and the page says where;
// a cancelled dialog writes nothing and says nothing.
TEST(AccountPage, ExportsTheDatabaseWhereTheUserChooses)
{
    AccountWindow w;
    w.container->timings().accountTourDelayMs = 600000;
    w.scope->language().setLanguage(QStringLiteral("en"));
    auto dialog = std::make_shared<FakeSaveDialog>();
    // Replaces the services set by the window's constructor, now with a save dialog in the first
    // slot. The share sheet stays available, so the check at the end shows that the dialog takes
    // precedence.
    w.userSession->bloc().setFileServices({dialog, w.share, w.openDialog, w.database.get()});
    signIn(w);
    TestDatabase::exec(*w.database, QStringLiteral("CREATE TABLE marker (x TEXT)"));
    TestDatabase::exec(*w.database, QStringLiteral("INSERT INTO marker VALUES ('chosen')"));
    auto* page = w.open(new AccountPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->showsAccount(); }, 5000));
    const QString chosen = QDir(TestEnvironment::freshFolder()).filePath(QStringLiteral("backup.db"));
    // The answers are used in order: the first export is cancelled, the second gets the path.
    dialog->queued = {std::nullopt, chosen};

    page->showSettings(QStringLiteral("export_db"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->titles.size() == 1; }, 5000));
    // That the dialog was asked does not mean the export has ended. Waiting until the bloc is idle
    // gives a wrongly written file the time to appear before its absence is checked.
    ASSERT_TRUE(TestAwait::idle(w.userSession->bloc()));
    EXPECT_FALSE(QFile::exists(chosen)) << "a cancelled export writes nothing";

    // A file already at the chosen place is replaced by the copy.
    {
        // The block closes this file before the export runs; an open handle could keep it from
        // being replaced on Windows.
        QFile earlier(chosen);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier file");
    }
    page->showSettings(QStringLiteral("export_db"));
    // The message shows the path with the platform's separators, so the expected text converts it
    // too.
    const QString saved = QStringLiteral("The database copy is saved: ") + QDir::toNativeSeparators(chosen);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QLabel* bar : w.window->findChildren<QLabel*>(QStringLiteral("snackBar")))
                if (bar->text() == saved)
                    return true;
            return false;
        },
        5000));
    EXPECT_TRUE(dialog->names.back().startsWith(QStringLiteral("tarvik_")));
    // No half-written file may be left beside the finished copy.
    EXPECT_FALSE(QFile::exists(chosen + QStringLiteral(".partial")));
    {
        // Reading a row through SQLite shows that the earlier plain text is really gone and a
        // whole database stands in its place.
        auto reader = Connection::open(chosen);
        EXPECT_EQ(reader->query(QStringLiteral("SELECT x FROM marker")).front().value(QStringLiteral("x")).toString(),
            QStringLiteral("chosen"));
    }
    EXPECT_TRUE(w.share->calls.empty());
}

// Replacing the database: refusals keep the current data; an SQLite file replaces it
// and the user is refreshed.
TEST(AccountPage, ImportsOnlyAnSqliteFileAndKeepsTheDataOtherwise)
{
    AccountWindow w;
    w.container->timings().accountTourDelayMs = 600000;
    w.scope->language().setLanguage(QStringLiteral("en"));
    signIn(w);
    TestDatabase::exec(*w.database, QStringLiteral("CREATE TABLE marker (x TEXT)"));
    TestDatabase::exec(*w.database, QStringLiteral("INSERT INTO marker VALUES ('old')"));

    // A database of its own, made by another provider, to import.
    auto other = TestDatabase::freshProvider();
    TestDatabase::exec(*other, QStringLiteral("CREATE TABLE marker (x TEXT)"));
    TestDatabase::exec(*other, QStringLiteral("INSERT INTO marker VALUES ('imported')"));
    // Closed before its file is copied below, so that the copy is taken while no connection holds
    // the source.
    TestAwait::await(other->close());
    const QString folder = TestEnvironment::freshFolder();
    // The extension is deliberately not .db: the import at the end of the test still accepts this
    // file.
    const QString dump = folder + QStringLiteral("/dump.mdb");
    ASSERT_TRUE(QFile::copy(other->targetPath(), dump));
    const QString notes = folder + QStringLiteral("/notes.txt");
    const QString fakeDb = folder + QStringLiteral("/broken.db");
    const QString damaged = folder + QStringLiteral("/damaged.db");
    // The two small files have the same bytes under different names. The damaged one starts with
    // the 16-byte SQLite signature, whose closing zero needs the explicit length, and 4080 junk
    // bytes fill it up to 4096, so it passes for a database at first sight.
    for (const auto& [path, bytes] :
        {std::pair {notes, QByteArray("not a database")}, std::pair {fakeDb, QByteArray("not a database")},
            std::pair {damaged, QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x7f')}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    auto* page = w.open(new AccountPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->showsAccount(); }, 5000));
    // Dismissing the question must end the import before the file dialog is even opened.
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    page->showSettings(QStringLiteral("import_db"));
    EXPECT_TRUE(w.openDialog->asked.isEmpty()) << "cancelling the question changes nothing";

    auto import = [&](const std::optional<QString>& answer) { return importDatabase(w, page, answer); };
    auto marker = [&] { return markerOf(w); };
    const QString prefix = QStringLiteral("Error importing database: ");
    const QString unchanged = QStringLiteral(" Nothing has been changed.");
    // No file was chosen, so the message ends there, without the sentence about nothing having
    // changed that the refusals carry.
    EXPECT_EQ(import(std::nullopt), prefix + QStringLiteral("No file chosen"));
    // The file by its name, not its folders.
    EXPECT_EQ(import(notes), prefix + QStringLiteral("Unsuitable file notes.txt") + unchanged);
    EXPECT_EQ(import(fakeDb), prefix + QStringLiteral("Unsuitable file broken.db") + unchanged);
    // A file that looks like a database but does not open: the previous one comes back.
    EXPECT_TRUE(import(damaged).startsWith(prefix));
    // Read through the provider, so this also shows that the database is open and usable again
    // after the failed import.
    EXPECT_EQ(marker(), QStringLiteral("old"));

    EXPECT_EQ(import(dump), QStringLiteral("Database imported successfully"));
    EXPECT_EQ(marker(), QStringLiteral("imported"));
    // The replaced database is not deleted; it stays beside the new one under this suffix.
    EXPECT_TRUE(QFile::exists(w.database->targetPath() + QStringLiteral(".before-import")));
}

// A file that is damaged, made by a newer version or not of this program is refused
// with its reason before the open database is touched; a file an earlier import set
// aside is never deleted.
TEST(AccountPage, ImportRefusesUnsoundFilesAndKeepsEarlierSetAsideFiles)
{
    AccountWindow w;
    w.container->timings().accountTourDelayMs = 600000;
    w.scope->language().setLanguage(QStringLiteral("en"));
    signIn(w);
    TestDatabase::exec(*w.database, QStringLiteral("CREATE TABLE marker (x TEXT)"));
    TestDatabase::exec(*w.database, QStringLiteral("INSERT INTO marker VALUES ('old')"));
    const QString target = w.database->targetPath();
    const QString setAside = target + QStringLiteral(".before-import");
    const QByteArray earlier("what an earlier import set aside");
    {
        // Takes the name the next import would use for its own set-aside file, which forces the
        // import to deal with the clash.
        QFile file(setAside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }

    const QString folder = TestEnvironment::freshFolder();
    // A database of this program, as the candidates' starting point.
    auto other = TestDatabase::freshProvider();
    TestDatabase::exec(*other, QStringLiteral("CREATE TABLE marker (x TEXT)"));
    TestDatabase::exec(*other, QStringLiteral("INSERT INTO marker VALUES ('imported')"));
    // Adds 200 rows of 300 characters (150 zero bytes as hex), about 60,000 characters or some 14
    // pages of 4096 bytes. The end of the file therefore belongs to the marker table, which the
    // damaged candidate below relies on.
    TestDatabase::exec(*other,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                       "INSERT INTO marker SELECT hex(zeroblob(150)) FROM n"));
    TestAwait::await(other->close());
    // Copies the closed starting database, applies one change and closes the connection on return,
    // so the file can then be edited as raw bytes. It uses EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    auto copyOf = [&](const QString& name, const std::function<void(Connection&)>& change) {
        const QString path = folder + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(other->targetPath(), path));
        auto c = Connection::open(path);
        change(*c);
        return path;
    };
    // Version 99 lies above the one this program writes, which is how the import recognises a
    // newer file.
    const QString newer = copyOf(QStringLiteral("newer.db"), [](Connection& c) { c.setUserVersion(99); });
    const QString foreign = copyOf(QStringLiteral("foreign.db"), [](Connection& c) {
        // With foreign keys enforced, dropping a table first deletes its rows, which can fail or
        // spread to the tables that refer to it. Switched off, just the one table disappears.
        c.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        c.exec(QStringLiteral("DROP TABLE Project"));
    });
    const QString damaged = copyOf(QStringLiteral("damaged.db"), [](Connection&) {});
    {
        // The last pages hold the marker rows; the header and the schema still read.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Goes back 12,288 bytes from the end and overwrites one page of 4096 in place. The file
        // keeps its length, so the damage shows only when the contents are examined.
        file.seek(file.size() - 3 * 4096);
        file.write(QByteArray(4096, '\x5a'));
    }
    // Marked read-only in its header (file format write version 3), and lacking a
    // look-up index that the open would build.
    const QString readOnly = copyOf(QStringLiteral("readonly.db"),
        [](Connection& c) { c.exec(QStringLiteral("DROP INDEX i_lookup_room_project")); });
    {
        QFile file(readOnly);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The byte is set after the index was dropped through SQLite; in the other order the
        // connection would already have been refused the write.
        file.seek(18);
        file.write(QByteArray(1, '\3'));
    }
    // The tables are all there, but the added trigger would abort each insert into Room, so the
    // program could not work with this file.
    const QString trigger = copyOf(QStringLiteral("trigger.db"), [](Connection& c) {
        c.exec(QStringLiteral("CREATE TRIGGER no_rooms BEFORE INSERT ON Room BEGIN SELECT RAISE(ABORT, 'no'); END"));
    });
    // A row SQLite keeps but the program cannot read: every list of projects would fail.
    const QString unreadableRow = copyOf(QStringLiteral("unreadable.db"), [](Connection& c) {
        c.exec(QStringLiteral("INSERT INTO Project (uuid, title, floor) VALUES ('p-1', 'Квартира', 'второй')"));
    });
    // The unchanged copy is the control: it shows that the candidates are refused for their one
    // alteration and not for something in the shared starting point.
    const QString good = copyOf(QStringLiteral("good.db"), [](Connection&) {});

    auto* page = w.open(new AccountPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->showsAccount(); }, 5000));
    auto import = [&](const std::optional<QString>& answer) { return importDatabase(w, page, answer); };
    auto marker = [&] { return markerOf(w); };
    const QString prefix = QStringLiteral("Error importing database: ");
    const QString unchanged = QStringLiteral(" Nothing has been changed.");
    struct Refusal {
        QString file;
        QString reason;
    };
    // The refusals run one after another in the same window, so each one also shows that the
    // import before it left nothing behind that disturbs the next.
    for (const Refusal& r : {Refusal {damaged, QStringLiteral("the file is damaged.")},
             Refusal {newer, QStringLiteral("the file was made by a newer version of the program.")},
             Refusal {foreign, QStringLiteral("the file holds no projects and rooms of this program.")},
             Refusal {readOnly, QStringLiteral("the database file or its folder is read-only.")},
             Refusal {trigger, QStringLiteral("the file's tables were changed by another program.")}}) {
        SCOPED_TRACE(r.file.toStdString());
        EXPECT_EQ(import(r.file), prefix + r.reason + unchanged);
        // After every refusal three things must hold: the old data is still open, no working
        // ".import" file remains, and the file set aside earlier has the same bytes.
        EXPECT_EQ(marker(), QStringLiteral("old"));
        EXPECT_FALSE(QFile::exists(target + QStringLiteral(".import")));
        QFile kept(setAside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), earlier);
    }

    // The refusal says which kind of record does not read, in the user's words (the
    // table, row and column go to the log), and that nothing changed; no folder.
    EXPECT_EQ(import(unreadableRow),
        prefix + QStringLiteral("the file holds a record that cannot be read: a project.") + unchanged);
    EXPECT_EQ(marker(), QStringLiteral("old"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".import")));
    // The language changes while the page stays open, and the next message must already follow it.
    // The same two files now give the Russian reasons.
    w.scope->language().setLanguage(QStringLiteral("ru"));
    EXPECT_EQ(import(unreadableRow),
        QStringLiteral("Ошибка импорта базы данных: в файле есть запись, которую не удаётся прочитать: проект. "
                       "Ничего не изменено."));
    EXPECT_EQ(import(newer),
        QStringLiteral("Ошибка импорта базы данных: файл создан более новой версией программы. Ничего не изменено."));
    // Back to English, because the success message below is compared in that language.
    w.scope->language().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(marker(), QStringLiteral("old"));

    EXPECT_EQ(import(good), QStringLiteral("Database imported successfully"));
    EXPECT_EQ(marker(), QStringLiteral("imported"));
    // The database replaced is set aside; the earlier set-aside file is kept beside it.
    EXPECT_TRUE(QFile::exists(setAside));
    // The pattern asks for a further dot and suffix after ".before-import", so it finds the
    // renamed older file but not the plain name checked just above.
    const QStringList kept = QDir(QFileInfo(target).absolutePath())
                                 .entryList({QFileInfo(setAside).fileName() + QStringLiteral(".*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile older(QFileInfo(target).absoluteDir().filePath(kept.front()));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    // The older file is the one that moved to the longer name, and its contents are intact.
    EXPECT_EQ(older.readAll(), earlier);
}

TEST(AccountPage, LogoutAndDeletionAskFirstAndLeaveForTheLogin)
{
    // Both entries must behave alike. A run ends signed out, so the next one gets a new window,
    // server and session.
    for (const char* entry : {"logout", "delete_account"}) {
        AccountWindow w;
        w.container->timings().accountTourDelayMs = 600000;
        signIn(w);
        w.server.replies[QStringLiteral("user")] = {200, R"({"error":0,"errorText":"Удалён"})"};
        auto* page = w.open(new AccountPage());
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->showsAccount(); }, 5000));
        // Declining must leave the page on top and the user signed in.
        MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
        page->showSettings(QString::fromLatin1(entry));
        EXPECT_EQ(w.navigator()->currentPage(), page) << entry;
        EXPECT_TRUE(w.bloc().user().has_value());

        MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
        page->showSettings(QString::fromLatin1(entry));
        ASSERT_TRUE(w.waitForRoute(QStringLiteral("user_login"))) << entry;
        // A depth of 1 means the login is the only route left, so there is no way back to the
        // account page.
        EXPECT_EQ(w.navigator()->depth(), 1);
        // The stored user is removed asynchronously and may still be there when the login appears,
        // hence the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.prefs.store->containsKey(QStringLiteral("user")); }, 5000))
            << entry;
        EXPECT_FALSE(w.bloc().user().has_value());
    }
}

TEST(AccountPage, TheTourPlaysOnce)
{
    AccountWindow w;
    // A short delay here, since this test wants the tour to start.
    w.container->timings().accountTourDelayMs = 10;
    signIn(w);
    auto* page = w.open(new AccountPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->tour() != nullptr; }, 5000));
    EXPECT_EQ(page->tour()->currentIdentifier(), QStringLiteral("LogoutMenu"));
    page->tour()->skip();
    // Skipping counts as having seen the tour. The flag has to be stored before the second page
    // opens, or that page would still find the tour unplayed.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.prefs.store->containsKey(QStringLiteral("tutorialAccountShown")); }, 5000));
    auto* again = w.open(new AccountPage());
    // A missing tour means nothing until the page has looked at the flag, so that moment is
    // awaited first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->tourChecked(); }, 5000));
    EXPECT_EQ(again->tour(), nullptr);
}

TEST(CityBloc, FoldsCityNames)
{
    // Folding ignores surrounding blanks, letter case and the difference between "ё" and "е"; the
    // next check makes sure that different cities stay apart.
    EXPECT_EQ(CityBloc::foldName(QStringLiteral("  Королёв ")), CityBloc::foldName(QStringLiteral("КОРОЛЕВ")));
    EXPECT_NE(CityBloc::foldName(QStringLiteral("Королёв")), CityBloc::foldName(QStringLiteral("Коломна")));
}

TEST(CityScreen, ChoosingCitiesStoresThemAndShowsTheStore)
{
    AccountWindow w;
    // The third city is the first one spelt with "е". The store below is filed under the "ё"
    // spelling alone, so choosing the third gets no store.
    w.cities->cities = {city("Королёв"), city("Коломна"), city("Королев")};
    w.cities->stores[QStringLiteral("Королёв")] = store("Kelbrun Королёв", true);
    auto* page = w.open(new CityScreen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->specializationLoaded(); }, 5000));
    EXPECT_TRUE(page->cityError()->isVisibleTo(page)) << "no city yet";

    await(page->onCitySelected(city("Королёв")));
    // The choice is awaited, yet the page may stay busy a little longer; the stored values are
    // read once it has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 5000));
    EXPECT_TRUE(w.prefs.store->containsKey(QStringLiteral("city")));
    // Kept for comparison: later choices without a store must leave exactly this value in place.
    const std::optional<QString> point = w.prefs.store->getString(QStringLiteral("point"));
    ASSERT_TRUE(point.has_value());
    EXPECT_TRUE(page->storeMessage()->text().contains(QStringLiteral("Kelbrun Королёв")));
    EXPECT_FALSE(page->cityError()->isVisibleTo(page));

    // The same city spelt with "е": no store answer, yet the message stays.
    await(page->onCitySelected(city("Королев")));
    EXPECT_TRUE(page->storeMessageShown());
    // Another city without an answer: the store's message goes, the page says why
    // there is none, and "point" stays.
    await(page->onCitySelected(city("Коломна")));
    EXPECT_FALSE(page->storeMessageShown());
    EXPECT_TRUE(page->storeMessage()->text().contains(page->l10n()->city_no_store_found()));
    EXPECT_TRUE(page->storeMessage()->isVisibleTo(page));
    EXPECT_EQ(w.prefs.store->getString(QStringLiteral("point")), point);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->cityField()->text() == QStringLiteral("Коломна"); }, 5000));
    EXPECT_FALSE(w.sync->requests.isEmpty()) << "the specialisation is uploaded with the settings";

    // A retailer that cannot be asked is not "no store for this city".
    w.cities->storeServiceDown = true;
    // This city does have a store entry, so the different message can come only from the failed
    // lookup.
    await(page->onCitySelected(city("Королёв")));
    EXPECT_TRUE(page->storeMessage()->text().contains(page->l10n()->city_store_unreachable()));
    EXPECT_EQ(w.prefs.store->getString(QStringLiteral("point")), point);
}

// A places directory that cannot be read says so; it is not "nothing found".
TEST(CityScreen, AFailedSearchShowsTheErrorNotNotFound)
{
    AccountWindow w;
    w.scope->language().setLanguage(QStringLiteral("en"));
    w.cities->cities = {city("Королёв")};
    auto* page = w.open(new CityScreen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->specializationLoaded(); }, 5000));
    TypeAheadField* field = page->cityField();
    // Reads the suggestion rows as they are shown, so one comparison covers their number, order
    // and text.
    auto rows = [&] {
        QStringList texts;
        for (int i = 0; i < field->suggestions()->count(); ++i)
            texts << field->suggestions()->item(i)->text();
        return texts;
    };
    field->field()->setFocus();
    // No city starts with "Zz", so the search succeeds with nothing found, which is the contrast
    // to the failure at the end.
    QTest::keyClicks(field->field(), QStringLiteral("Zz"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == QStringList {QStringLiteral("Not found")}; }, 5000));

    // A city that is its own region is one row with its name alone; others show
    // their region under the name.
    CityEntity moscow {QStringLiteral("m-guid"), QStringLiteral("Москва"), QStringLiteral("Москва"), {}};
    // The list is swapped for two cities that both start with "М", so the typed letter must bring
    // up both, in this order.
    w.cities->cities = {moscow, city("Мытищи")};
    field->field()->clear();
    // A Cyrillic letter typed as the keyboard would send it (QTest types ASCII only).
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("М"));
    QApplication::sendEvent(field->field(), &letter);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The line break separates the name from its region. Moscow's region equals its name,
            // so it has no second line.
            return rows()
                == QStringList {QStringLiteral("Москва"), QStringLiteral("Мытищи\nгород, Московская область")};
        },
        5000))
        << rows().join(QLatin1Char('|')).toStdString();

    w.cities->failure = QStringLiteral("database disk image is malformed");
    // The letter changes the field's text and so starts a new search, which now throws; without a
    // change there would be no reason to search again.
    QTest::keyClicks(field->field(), QStringLiteral("z"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return rows() == QStringList {QStringLiteral("The list of places cannot be read.")}; }, 5000))
        << rows().join(QLatin1Char('|')).toStdString();
}

// The start button needs a chosen city whose name is still in the field, no lookup
// running and a specialisation ("other" with its text); the choices are stored.
TEST(CityFirstTimeChoicePage, StartsOnlyWithAChosenCityAndStoresTheChoices)
{
    AccountWindow w;
    w.scope->language().setLanguage(QStringLiteral("en"));
    // The store is outside its delivery zone on purpose: that must neither block the start button
    // nor keep the store from being saved.
    w.cities->stores[QStringLiteral("Коломна")] = store("Kelbrun Коломна", false);
    auto* page = w.open(new CityFirstTimeChoicePage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->step() == CityFirstTimeChoicePage::Step::Choice; }, 5000));
    EXPECT_FALSE(page->startButton()->isEnabled());

    // A name typed by hand is not a choice.
    page->cityField()->typeAhead()->field()->setText(QStringLiteral("Коломна"));
    EXPECT_FALSE(page->startButton()->isEnabled());

    // Calls the page's handler directly and awaits it, so the store lookup has ended when the
    // button is checked.
    await(page->onCityChosen(city("Коломна")));
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(page->startButton()->isEnabled()) << "a store outside the delivery zone still allows starting";
    EXPECT_TRUE(page->storeLine()->text().contains(QStringLiteral("Prices will be shown Kelbrun Коломна")));

    // Editing the chosen name disables the button until it matches again.
    page->cityField()->typeAhead()->field()->setText(QStringLiteral("Колом"));
    EXPECT_FALSE(page->startButton()->isEnabled());
    page->cityField()->typeAhead()->field()->setText(QStringLiteral("Коломна"));
    EXPECT_TRUE(page->startButton()->isEnabled());

    // "Other" without a text keeps the button off; the typed text is what is stored.
    QComboBox* list = page->specialization()->list();
    // "Other" is the last entry. setCurrentIndex does not emit `activated`, which Qt reserves for
    // a choice made by the user, so the signal is sent by hand.
    list->setCurrentIndex(list->count() - 1);
    emit list->activated(list->count() - 1);
    EXPECT_FALSE(page->startButton()->isEnabled());
    page->specialization()->otherField()->setText(QStringLiteral("Штукатур-декоратор"));
    ASSERT_TRUE(page->startButton()->isEnabled());

    page->startButton()->click();
    ASSERT_TRUE(w.waitForRoute(QStringLiteral("user_login")));
    EXPECT_EQ(w.navigator()->depth(), 1) << "every other route is removed";
    // What is stored is the user's own text, not the label of the "other" entry.
    EXPECT_EQ(w.prefs.store->getString(QStringLiteral("specialization")),
        std::optional<QString>(QStringLiteral("Штукатур-декоратор")));
    EXPECT_TRUE(w.prefs.store->containsKey(QStringLiteral("city")));
    // The store is remembered although it does not deliver to the city.
    EXPECT_TRUE(w.prefs.store->getString(QStringLiteral("point")).has_value());
}

// Outside Russia the page gives way to the login screen and stores nothing.
TEST(CityFirstTimeChoicePage, OutsideRussiaGoesToTheLoginAndStoresNothing)
{
    // The country code alone decides this case; it is set before the page opens, and the page
    // sends the user on without any input.
    AccountWindow w {QStringLiteral("US")};
    w.open(new CityFirstTimeChoicePage());
    ASSERT_TRUE(w.waitForRoute(QStringLiteral("user_login")));
    EXPECT_FALSE(w.prefs.store->containsKey(QStringLiteral("city")));
    EXPECT_FALSE(w.prefs.store->containsKey(QStringLiteral("specialization")));
}

TEST(CityScreen, ASpecialisationOfAnotherLanguageIsShownAsOther)
{
    AccountWindow w;
    w.scope->language().setLanguage(QStringLiteral("en"));
    // Stored before the page opens. The text matches no entry of the English list, so the page
    // must fall back to the last entry and show it in the free field.
    await(w.prefs.storage()->setSpecialization(QStringLiteral("Плиточник-виртуоз")));
    auto* page = w.open(new CityScreen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->specializationLoaded(); }, 5000));
    EXPECT_EQ(page->specializations()->currentIndex(), page->specializations()->count() - 1);
    EXPECT_EQ(page->otherField()->text(), QStringLiteral("Плиточник-виртуоз"));

    // "Other" left empty stores nothing; a typed text is stored when leaving.
    page->otherField()->clear();
    // Forgets earlier requests, so that the checks below see just what leaving the page causes.
    w.sync->clear();
    // The page may be left even with the text missing; it simply stores and uploads nothing.
    EXPECT_TRUE(await(page->willPop()));
    EXPECT_TRUE(w.sync->requests.isEmpty());
    page->otherField()->setText(QStringLiteral("Сварщик"));
    EXPECT_TRUE(await(page->willPop()));
    EXPECT_EQ(await(w.prefs.storage()->getSpecialization()), std::optional<QString>(QStringLiteral("Сварщик")));
    // Comparing the whole list shows that the two departures together led to exactly one upload.
    EXPECT_EQ(w.sync->requests, QStringList {QStringLiteral("SyncSettingsEvent")});
}
