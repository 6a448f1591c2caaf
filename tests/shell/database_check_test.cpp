// The main database at start-up: each reason it cannot be used is named, with the
// file, and nothing is written to it.
#include "await_task.h"
#include "core/services/database_check.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"
#include "l10n/app_localizations.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

namespace {

using Cause = DatabaseProblem::Cause;

// Paths for one case, in newly made folders. The seed is only a path here: a test that needs the
// file must create it. The documents member must stay above target, which is built from it during
// initialisation.
struct Folders {
    QString documents = TestEnvironment::freshFolder();
    QString seed = TestEnvironment::freshFolder() + QStringLiteral("/tarvik_app.db");
    QString target = documents + QStringLiteral("/tarvik_app.db");
    DatabasePaths paths() const { return {documents, seed, QString()}; }
};

// Replaces the whole content, since WriteOnly truncates. The ASSERT leaves only this helper, so a
// failed open is reported while the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives an empty array, the same as an empty file, so callers check
// that the file exists first.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The version decides which case a file stands for: Schema::kVersion is the current one, 30 is
// reported as too old and 80 as too new.
void makeDatabase(const QString& path, int version)
{
    auto c = Connection::open(path);
    c->exec(QStringLiteral("CREATE TABLE Marker (name TEXT)"));
    c->setUserVersion(version);
}

// What start-up reports, and that the folder holds exactly what it held before.
std::optional<DatabaseProblem> openAndCheckNothingWritten(const Folders& f)
{
    // Hidden entries are listed too, so a journal, a partial copy or any other leftover in the
    // documents folder shows up as a difference.
    const QStringList before = QDir(f.documents).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The target may be missing or be a folder in some cases; the bytes are compared only when it
    // is a regular file.
    const QByteArray bytes = QFileInfo(f.target).isFile() ? readFile(f.target) : QByteArray();
    DatabaseProvider provider(f.paths());
    auto problem = TestAwait::await(openMainDatabase(provider));
    // A refused database must leave the provider closed, so nothing can go on to use it.
    EXPECT_FALSE(provider.isOpen());
    EXPECT_EQ(QDir(f.documents).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    if (QFileInfo(f.target).isFile()) {
        EXPECT_EQ(readFile(f.target), bytes);
    }
    return problem;
}

} // namespace

TEST(DatabaseCheck, EachCauseIsNamedAndNothingIsWritten)
{
    struct Case {
        const char* name;
        std::function<void(const Folders&)> prepare;
        Cause cause;
        // Set only for the missing seed, the one case where the reported file is the seed and not
        // the target.
        bool aboutSeed = false;
    };
    const std::vector<Case> cases {
        {"damaged", [](const Folders& f) { writeFile(f.target, QByteArray(4096, 'x')); }, Cause::Damaged},
        {"damaged header",
            [](const Folders& f) {
                makeDatabase(f.target, Schema::kVersion);
                // ReadWrite keeps the existing content, whereas WriteOnly would empty the file.
                // The write covers bytes 100 to 1123, just past SQLite's 100-byte file header, so
                // the file still begins like a database.
                QFile file(f.target);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                file.seek(100);
                file.write(QByteArray(1024, '\xff'));
            },
            Cause::Damaged},
        {"damaged page of a table",
            [](const Folders& f) {
                // The header and the schema read; a page of the table's rows does not.
                makeDatabase(f.target, Schema::kVersion);
                {
                    // The inner block ends this handle before the file is overwritten by hand
                    // below.
                    auto c = Connection::open(f.target);
                    // Each row holds 200 hex characters, so 400 rows take about 80,000 bytes, or
                    // some 20 pages of 4096. That makes the table long enough to reach the page
                    // damaged below.
                    c->exec(
                        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                       "INSERT INTO Marker SELECT hex(zeroblob(100)) FROM n"));
                }
                QFile file(f.target);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                // With 4096-byte pages this is the fifth page, bytes 16384 to 20479. The first
                // page, with the header and the schema, stays whole, so the damage shows only when
                // the table's rows are read.
                file.seek(4 * 4096);
                file.write(QByteArray(4096, '\x5a'));
            },
            Cause::Damaged},
        {"old file whose upgrade fails", [](const Folders& f) { makeDatabase(f.target, 30); }, Cause::TooOld},
        {"file of a newer version", [](const Folders& f) { makeDatabase(f.target, 80); }, Cause::TooNew},
        {"folder", [](const Folders& f) { QDir().mkpath(f.target); }, Cause::Folder},
        {"seed missing", [](const Folders&) {}, Cause::SeedMissing, true},
        {"read-only file",
            [](const Folders& f) {
                // The database has to be made before its write permission is taken away.
                makeDatabase(f.target, Schema::kVersion);
                QFile::setPermissions(f.target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
            },
            Cause::Permission},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New folders for each case, so damage or permissions from one cannot affect the next.
        Folders f;
        c.prepare(f);
        if (c.cause == Cause::Permission && ::access(f.target.toLocal8Bit().constData(), W_OK) == 0)
            continue; // the superuser may write anyway; the folder case below covers it
        const auto problem = openAndCheckNothingWritten(f);
        // Stops the test before the optional is read; reading an empty one is undefined.
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->cause, c.cause) << problem->details.toStdString();
        EXPECT_EQ(problem->file, c.aboutSeed ? f.seed : f.target);
        if (c.cause == Cause::TooNew) {
            EXPECT_EQ(problem->version, 80);
        }
    }
}

TEST(DatabaseCheck, UnwritableFolderIsAPermissionProblem)
{
    Folders f;
    // Without the write bit the folder can still be entered and listed, but no file can be created
    // in it.
    QFile::setPermissions(f.documents, QFile::ReadOwner | QFile::ExeOwner);
    DatabasePaths paths = f.paths();
    if (::access(f.documents.toLocal8Bit().constData(), W_OK) == 0) {
        // The superuser writes through permission bits; a kernel folder it may not write.
        paths.documentsDir = QStringLiteral("/proc/sys/tarvik");
        if (::access("/proc/sys", W_OK) == 0)
            GTEST_SKIP() << "no folder here refuses writes";
    }
    // The seed lies in another folder, which stays writable. It must exist, or the missing target
    // could be reported as a missing seed instead of a permission problem.
    writeFile(f.seed, "seed");
    const auto problem = inspectDatabaseFiles(paths);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->cause, Cause::Permission) << problem->details.toStdString();
    EXPECT_EQ(problem->file, QDir(paths.documentsDir).filePath(QStringLiteral("tarvik_app.db")));
    // Gives the owner write access again, so the folder's content can be changed or removed
    // afterwards.
    QFile::setPermissions(f.documents, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A full disk or a refused write during the first copy names its cause, not the
// system's bare words.
TEST(DatabaseCheck, AFailedCopyNamesItsCause)
{
    Folders f;
    const auto en = loadAppLocalizations(QStringLiteral("en"));
    struct Case {
        int systemError;
        Cause cause;
        // A part of the English message that must appear for this cause.
        QString words;
    };
    for (const Case& c : {Case {ENOSPC, Cause::NoSpace, QStringLiteral("no free space")},
             Case {EACCES, Cause::Permission, QStringLiteral("permission denied")},
             Case {EROFS, Cause::Permission, QStringLiteral("permission denied")}}) {
        // The message says only "Unknown error", so the cause has to come from the number passed
        // beside it: ENOSPC leads to NoSpace, while EACCES and EROFS both lead to Permission.
        const DatabaseFileError error("Cannot write " + f.target.toStdString() + ": Unknown error", c.systemError);
        const DatabaseProblem problem = explainDatabaseError(f.paths(), error);
        EXPECT_EQ(problem.cause, c.cause) << c.systemError;
        EXPECT_TRUE(databaseProblemText(problem, *en).contains(c.words))
            << databaseProblemText(problem, *en).toStdString();
    }
    // SQLite's own "disk full" while the file is opened or upgraded.
    EXPECT_EQ(
        explainDatabaseError(f.paths(), DbError(QStringLiteral("database or disk is full"), 13)).cause, Cause::NoSpace);
}

// A missing database with the file an interrupted import set aside is no first
// start: the seed is not needed, the set-aside file comes back.
TEST(DatabaseCheck, TheFileAnImportSetAsideIsNoMissingSeed)
{
    Folders f; // no seed
    // The database exists only under the set-aside name; the target itself is missing, as after an
    // import that stopped halfway.
    makeDatabase(f.target + DatabaseProvider::kBeforeImportSuffix, Schema::kVersion);
    DatabaseProvider provider(f.paths());
    EXPECT_EQ(TestAwait::await(openMainDatabase(provider)), std::nullopt);
    // Tells a restored file from a seeded one, which the existence of the target alone would not
    // show.
    EXPECT_TRUE(provider.restoredFromBackup());
    EXPECT_TRUE(QFileInfo(f.target).isFile());
}

TEST(DatabaseCheck, AGoodFileOpensAndAFirstStartIsSeeded)
{
    Folders f;
    // Only the seed exists, so the target checked at the end must have been created by opening.
    makeDatabase(f.seed, Schema::kVersion);
    DatabaseProvider provider(f.paths());
    EXPECT_EQ(TestAwait::await(openMainDatabase(provider)), std::nullopt);
    EXPECT_TRUE(provider.isOpen());
    EXPECT_TRUE(QFileInfo(f.target).isFile());
}

TEST(DatabaseCheck, MessageNamesTheFileAndTheCauseInTheLanguage)
{
    // The problem is filled in by hand with a path that is not created here, so this checks the
    // wording apart from any real file.
    const DatabaseProblem problem {Cause::Permission, QStringLiteral("/home/u/Documents/tarvik_app.db"), QString()};
    EXPECT_EQ(databaseProblemText(problem, *loadAppLocalizations(QStringLiteral("en"))),
        QStringLiteral("The program cannot work with the database file /home/u/Documents/tarvik_app.db: "
                       "permission denied: the program may not write to the file or to its folder.\n\n"
                       "The file has been left as it was."));
    // Only the beginning is compared: enough to show that the language, the file name and the
    // cause are right, while the rest of the sentence may change.
    EXPECT_TRUE(databaseProblemText(problem, *loadAppLocalizations(QStringLiteral("ru")))
                    .startsWith(QStringLiteral("Программа не может работать с файлом базы данных "
                                               "/home/u/Documents/tarvik_app.db: нет доступа")));
    // The fourth value is the file's version, which the message repeats as "database version 80".
    const DatabaseProblem newer {Cause::TooNew, QStringLiteral("/x/tarvik_app.db"), QString(), 80};
    EXPECT_EQ(databaseProblemText(newer, *loadAppLocalizations(QStringLiteral("en"))),
        QStringLiteral("The program cannot work with the database file /x/tarvik_app.db: the file was made by a "
                       "newer version of the program (database version 80); install that version or a later one "
                       "to work with it.\n\nThe file has been left as it was."));
    // This cause has no wording of its own to check, so the system's details must reach the
    // reader.
    const DatabaseProblem other {Cause::Other, QStringLiteral("/x/tarvik_app.db"), QStringLiteral("disk I/O error")};
    EXPECT_TRUE(databaseProblemText(other, *loadAppLocalizations(QStringLiteral("en")))
                    .contains(QStringLiteral("disk I/O error")));
}
