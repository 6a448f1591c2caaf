// The first start moves the program's files that an earlier version kept in the
// documents folder into the program's own folder: once, each under its own name,
// the user's own documents left alone, and nothing lost when a move fails.
#include "await_task.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/former_folder.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A documents folder as an earlier version left it: a database whose project and room
// name their pictures (one by the full path it was stored under), what an import set
// aside, the places directory, the voice model, the lock, a company logo, and the
// user's own files beside them.
struct FormerDocuments {
    QString from = TestEnvironment::freshFolder() + QStringLiteral("/Documents");
    QString to = TestEnvironment::freshFolder() + QStringLiteral("/data/Tarvik");
    QHash<QString, QByteArray> ownFiles; // name → bytes, the database aside
    QStringList userFiles {QStringLiteral("holiday.jpg"), QStringLiteral("Смета.pdf"),
        QStringLiteral("company_logo_draft.png"), QStringLiteral("notes.db")};

    FormerDocuments()
    {
        QDir().mkpath(from);
        auto provider = TestDatabase::freshProvider();
        TestDatabase::exec(*provider,
            QStringLiteral("INSERT INTO Project (uuid, title, photo) VALUES ('p-1', 'Квартира', ?)"),
            {from + QStringLiteral("/p-1 - 1700000000000.jpg")});
        TestDatabase::exec(*provider,
            QStringLiteral("INSERT INTO Room (uuid, title, projectUUID, photo) VALUES ('r-1', 'Кухня', 'p-1', ?)"),
            {QStringLiteral("0b6c3d4e-room.png")});
        TestAwait::await(provider->close());
        EXPECT_TRUE(QFile::copy(provider->targetPath(), database()));
        ownFiles = {
            {QStringLiteral("tarvik_app.db.before-import"), "what an import set aside"},
            {QStringLiteral("tarvik_app.db.before-import.20240309-120000"), "an older one"},
            {QStringLiteral("cities.sqlite"), "places"},
            {QStringLiteral("cities.sqlite.fingerprint"), "12345"},
            {QStringLiteral("voice_model.json"), "{}"},
            {QStringLiteral("p-1 - 1700000000000.jpg"), "project picture"},
            {QStringLiteral("0b6c3d4e-room.png"), "room picture"},
            {QStringLiteral("company_logo_1700000000000.jpg"), "logo"},
        };
        for (auto it = ownFiles.constBegin(); it != ownFiles.constEnd(); ++it)
            writeFile(from + QLatin1Char('/') + it.key(), it.value());
        writeFile(from + QLatin1Char('/') + DatabaseProvider::kLockFileName, "4242\n");
        for (const QString& name : userFiles)
            writeFile(from + QLatin1Char('/') + name, "the user's own " + name.toUtf8());
        databaseBytes = readFile(database());
    }
    QString database() const { return from + QStringLiteral("/tarvik_app.db"); }
    QByteArray databaseBytes;

    void expectUserFilesStay() const
    {
        for (const QString& name : userFiles)
            EXPECT_EQ(readFile(from + QLatin1Char('/') + name), "the user's own " + name.toUtf8())
                << name.toStdString();
    }
};

const auto kOwner = QFile::ReadOwner | QFile::WriteOwner;
const auto kOthers
    = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

} // namespace

TEST(FormerFolder, EveryFileOfTheProgramMovesInOnceUnderItsName)
{
    FormerDocuments docs;
    const FormerFolder::Result result = FormerFolder::moveIn(docs.from, docs.to);
    EXPECT_FALSE(result.databaseLeft);
    EXPECT_TRUE(result.left.isEmpty()) << result.left.join(',').toStdString();
    EXPECT_EQ(result.moved.size(), docs.ownFiles.size() + 1);

    // Moved whole, under the same names, the owner's alone; nothing of it stays behind.
    EXPECT_EQ(readFile(docs.to + QStringLiteral("/tarvik_app.db")), docs.databaseBytes);
    EXPECT_FALSE(QFileInfo::exists(docs.database()));
    for (auto it = docs.ownFiles.constBegin(); it != docs.ownFiles.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(readFile(docs.to + QLatin1Char('/') + it.key()), it.value());
        EXPECT_FALSE(QFileInfo::exists(docs.from + QLatin1Char('/') + it.key()));
        EXPECT_EQ(QFile::permissions(docs.to + QLatin1Char('/') + it.key()) & (kOwner | kOthers), kOwner);
    }
    EXPECT_EQ(QFile::permissions(docs.to) & kOthers, QFileDevice::Permissions());
    EXPECT_FALSE(QFileInfo::exists(docs.from + QLatin1Char('/') + DatabaseProvider::kLockFileName));
    // The user's documents stay where they are.
    docs.expectUserFilesStay();

    // The database opens in its new place with its projects.
    {
        DatabaseProvider provider(DatabasePaths {docs.to, QStringLiteral(TARVIK_SEED_DB_PATH), QString()});
        const SqlRows rows
            = TestDatabase::query(provider, QStringLiteral("SELECT title FROM Project WHERE uuid = 'p-1'"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().value(QStringLiteral("title")).toString(), QStringLiteral("Квартира"));
        TestAwait::await(provider.close());
    }

    // Once: a database an earlier version makes there again later stays untouched.
    writeFile(docs.database(), "made again by an earlier version");
    const QByteArray moved = readFile(docs.to + QStringLiteral("/tarvik_app.db"));
    const FormerFolder::Result again = FormerFolder::moveIn(docs.from, docs.to);
    EXPECT_TRUE(again.moved.isEmpty());
    EXPECT_TRUE(again.left.isEmpty());
    EXPECT_EQ(readFile(docs.database()), "made again by an earlier version");
    EXPECT_EQ(readFile(docs.to + QStringLiteral("/tarvik_app.db")), moved);
}

// A first start without an earlier version's files moves nothing and says nothing.
TEST(FormerFolder, AFreshStartMovesNothing)
{
    const QString from = TestEnvironment::freshFolder() + QStringLiteral("/Documents");
    const QString to = TestEnvironment::freshFolder() + QStringLiteral("/data/Tarvik");
    QDir().mkpath(from);
    writeFile(from + QStringLiteral("/holiday.jpg"), "mine");
    const FormerFolder::Result result = FormerFolder::moveIn(from, to);
    EXPECT_FALSE(result.databaseLeft);
    EXPECT_TRUE(result.moved.isEmpty());
    EXPECT_TRUE(result.left.isEmpty());
    EXPECT_EQ(readFile(from + QStringLiteral("/holiday.jpg")), "mine");
    EXPECT_TRUE(QFileInfo::exists(to + QLatin1Char('/') + FormerFolder::kMovedMark));
    // No documents folder at all.
    const QString elsewhere = TestEnvironment::freshFolder() + QStringLiteral("/data/Other");
    EXPECT_FALSE(
        FormerFolder::moveIn(TestEnvironment::freshFolder() + QStringLiteral("/none"), elsewhere).databaseLeft);
}

// A database that cannot be moved stays with all its files, nothing else moves, and
// the next start tries again; a picture whose name the new folder holds already (other
// bytes) stays where it is and is named.
TEST(FormerFolder, AMoveThatFailsLeavesTheFilesWhereTheyAre)
{
    FormerDocuments docs;
    // The new folder cannot take the database: a folder stands in its place.
    ASSERT_TRUE(QDir().mkpath(docs.to + QStringLiteral("/tarvik_app.db")));
    const FormerFolder::Result failed = FormerFolder::moveIn(docs.from, docs.to);
    EXPECT_TRUE(failed.databaseLeft);
    EXPECT_FALSE(failed.details.isEmpty());
    EXPECT_EQ(readFile(docs.database()), docs.databaseBytes);
    for (auto it = docs.ownFiles.constBegin(); it != docs.ownFiles.constEnd(); ++it)
        EXPECT_EQ(readFile(docs.from + QLatin1Char('/') + it.key()), it.value()) << it.key().toStdString();
    EXPECT_FALSE(QFileInfo::exists(docs.to + QStringLiteral("/tarvik_app.db.before-import")));
    EXPECT_FALSE(QFileInfo::exists(docs.to + QLatin1Char('/') + FormerFolder::kMovedMark));
    docs.expectUserFilesStay();

    // Once the way is clear the next start moves them; a picture of the same name and
    // other bytes already there keeps both.
    ASSERT_TRUE(QDir(docs.to + QStringLiteral("/tarvik_app.db")).removeRecursively());
    writeFile(docs.to + QStringLiteral("/0b6c3d4e-room.png"), "another picture");
    const FormerFolder::Result moved = FormerFolder::moveIn(docs.from, docs.to);
    EXPECT_FALSE(moved.databaseLeft);
    EXPECT_EQ(moved.left, QStringList {QStringLiteral("0b6c3d4e-room.png")});
    EXPECT_EQ(readFile(docs.from + QStringLiteral("/0b6c3d4e-room.png")), "room picture");
    EXPECT_EQ(readFile(docs.to + QStringLiteral("/0b6c3d4e-room.png")), "another picture");
    EXPECT_EQ(readFile(docs.to + QStringLiteral("/tarvik_app.db")), docs.databaseBytes);
    EXPECT_TRUE(QFileInfo::exists(docs.to + QLatin1Char('/') + FormerFolder::kMovedMark));
}

// An earlier version still running on the files (it holds their lock): nothing moves.
TEST(FormerFolder, FilesAnEarlierVersionHoldsStay)
{
    FormerDocuments docs;
    const QByteArray lock = QFile::encodeName(docs.from + QLatin1Char('/') + DatabaseProvider::kLockFileName);
    const int held = ::open(lock.constData(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const FormerFolder::Result result = FormerFolder::moveIn(docs.from, docs.to);
    ::close(held);
    EXPECT_TRUE(result.databaseLeft);
    EXPECT_TRUE(result.moved.isEmpty());
    EXPECT_EQ(readFile(docs.database()), docs.databaseBytes);
    EXPECT_FALSE(QFileInfo::exists(docs.to + QStringLiteral("/tarvik_app.db")));
}

// The new folder has a database already: neither replaces the other.
TEST(FormerFolder, ADatabaseAlreadyInTheNewFolderIsNotReplaced)
{
    FormerDocuments docs;
    QDir().mkpath(docs.to);
    writeFile(docs.to + QStringLiteral("/tarvik_app.db"), "the new folder's own");
    const FormerFolder::Result result = FormerFolder::moveIn(docs.from, docs.to);
    EXPECT_FALSE(result.databaseLeft);
    EXPECT_TRUE(result.left.contains(QStringLiteral("tarvik_app.db")));
    EXPECT_EQ(readFile(docs.database()), docs.databaseBytes);
    EXPECT_EQ(readFile(docs.to + QStringLiteral("/tarvik_app.db")), "the new folder's own");
}
