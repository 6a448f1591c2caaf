// A database file offered for import is refused unless it is sound and reads as the
// program reads it; a file that passes opens with every row it holds. Checked over a
// set of damaged copies of one small database of the program: truncations, flipped
// bits, zeroed and swapped pages, changed header fields and files shaped by hand.
#include "await_task.h"
#include "data/sqlite/catalogue_title_index.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>

namespace {

using Problem = DatabaseProvider::ReplacementProblem;

constexpr int kPageSize = 1024; // small pages: a small file of many pages

// A database of the program at its current version, with a few rows in the tables
// the first screens read, its look-up indexes and the title index.
QString makeProgramDatabase(const QString& path)
{
    auto c = Connection::open(path);
    c->exec(QStringLiteral("PRAGMA page_size = %1").arg(kPageSize));
    c->transaction([](Connection& t) {
        Schema::create(t);
        for (int p = 1; p <= 4; ++p) {
            t.execute(QStringLiteral("INSERT INTO Project (id, uuid, title) VALUES (?, ?, ?)"),
                {p, QStringLiteral("project-%1").arg(p), QStringLiteral("Квартира на улице %1").arg(p)});
            for (int r = 1; r <= 4; ++r) {
                const int room = p * 10 + r;
                t.execute(QStringLiteral("INSERT INTO Room (id, project, uuid, title) VALUES (?, ?, ?, ?)"),
                    {room, p, QStringLiteral("room-%1").arg(room), QStringLiteral("Комната %1").arg(r)});
                for (int w = 1; w <= 5; ++w) {
                    t.execute(QStringLiteral("INSERT INTO Work (room, uuid, title) VALUES (?, ?, ?)"),
                        {room, QStringLiteral("work-%1-%2").arg(room).arg(w),
                            QStringLiteral("Штукатурка стен по маякам, слой %1").arg(w)});
                    t.execute(QStringLiteral("INSERT INTO Material (room, project, uuid, title) VALUES (?, ?, ?, ?)"),
                        {room, p, QStringLiteral("material-%1-%2").arg(room).arg(w),
                            QStringLiteral("Штукатурка гипсовая, мешок %1").arg(w)});
                }
            }
        }
        for (int w = 1; w <= 60; ++w)
            t.execute(QStringLiteral("INSERT INTO SettingWork (uuid, title) VALUES (?, ?)"),
                {QStringLiteral("setting-work-%1").arg(w), QStringLiteral("Работа каталога номер %1").arg(w)});
        t.setUserVersion(Schema::kVersion);
    });
    Schema::ensureLookupIndexes(*c);
    CatalogueTitleIndex::ensure(*c);
    return path;
}

std::map<QString, qint64> rowCounts(Connection& c)
{
    std::map<QString, qint64> counts;
    for (const SchemaTable& table : Schema::tables())
        counts[table.name] = c.query(QStringLiteral("SELECT count(*) AS n FROM \"%1\"").arg(table.name))
                                 .front()
                                 .value("n")
                                 .toLongLong();
    return counts;
}

// What of an opened database the program would not read whole: SQLite's full check,
// every row through its table's record definition, every text as UTF-8. Empty when
// all of it reads.
std::string unreadable(Connection& c)
{
    for (const SqlRow& row : c.query(QStringLiteral("PRAGMA integrity_check(1)"))) {
        const QString line = row.values().front().second.toString();
        if (line != QLatin1String("ok"))
            return "integrity check: " + line.toStdString();
    }
    for (const SchemaTable& table : Schema::tables()) {
        for (const SqlRow& row : c.query(QStringLiteral("SELECT * FROM \"%1\"").arg(table.name))) {
            for (const auto& [column, value] : row.values())
                if (value.typeId() == QMetaType::QString && value.toString().contains(QChar::ReplacementCharacter))
                    return table.name.toStdString() + "." + column.toStdString() + ": not UTF-8";
            try {
                if (table.readRow)
                    table.readRow(row.values());
            } catch (const RecordReadError& e) {
                return e.what();
            }
        }
    }
    return {};
}

// Every row of every table, for telling a file that reads whole but holds other
// values than the original (damage inside a value SQLite and the readers take).
std::vector<SqlRows> everyRow(Connection& c)
{
    std::vector<SqlRows> rows;
    for (const SchemaTable& table : Schema::tables())
        rows.push_back(c.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table.name)));
    return rows;
}

// How many times the seeded random damage is made: TARVIK_DAMAGED_DATABASES raises
// the count for a longer run by hand.
int randomDamageCount(int otherwise)
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("TARVIK_DAMAGED_DATABASES", &ok);
    return ok && asked > 0 ? asked : otherwise;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void put32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xff);
}

struct Damaged {
    std::string name;
    QByteArray bytes;
};

// The damaged copies made from the bytes of the database; bounded by its pages.
std::vector<Damaged> damagedCopies(const QByteArray& original)
{
    std::vector<Damaged> set;
    const int pages = int(original.size() / kPageSize);
    for (int p = 0; p < pages; ++p) {
        set.push_back({"cut at page " + std::to_string(p), original.left(p * kPageSize)});
        set.push_back({"cut inside page " + std::to_string(p), original.left(p * kPageSize + kPageSize / 2 + 7)});
        QByteArray zeroed = original;
        zeroed.replace(p * kPageSize, kPageSize, QByteArray(kPageSize, '\0'));
        set.push_back({"page " + std::to_string(p) + " zeroed", zeroed});
        if (p + 1 < pages) {
            QByteArray swapped = original;
            swapped.replace(p * kPageSize, kPageSize, original.mid((p + 1) * kPageSize, kPageSize));
            swapped.replace((p + 1) * kPageSize, kPageSize, original.mid(p * kPageSize, kPageSize));
            set.push_back({"pages " + std::to_string(p) + " and " + std::to_string(p + 1) + " swapped", swapped});
        }
    }
    std::mt19937 random(73);
    const int flips = randomDamageCount(600);
    for (int i = 0; i < flips; ++i) {
        QByteArray flipped = original;
        const int at = int(random() % quint32(original.size()));
        flipped[at] = char(flipped[at] ^ (1 << (random() % 8)));
        set.push_back({"bit flipped at " + std::to_string(at), flipped});
    }
    for (int i = 0; i < flips / 3; ++i) {
        QByteArray pair = original;
        const int page = int(random() % quint32(pages));
        const int other = int(random() % quint32(pages));
        pair.replace(page * kPageSize, kPageSize, original.mid(other * kPageSize, kPageSize));
        set.push_back({"page " + std::to_string(page) + " holds page " + std::to_string(other), pair});
    }
    // Header fields (big-endian, at their offsets in the first page).
    const std::vector<std::pair<int, quint32>> fields {
        {28, 0}, {28, 1}, {28, 0x7fffffff}, // page count
        {32, 2}, {32, 0xffffffff}, {36, 5}, {36, 0xffffffff}, // free-list trunk and count
        {40, 0}, {40, 0xffffffff}, // schema cookie
        {44, 0}, {44, 5}, {44, 0xffffffff}, // schema format
        {52, 3}, {56, 2}, {56, 3}, {56, 99}, // largest root page, text encoding
        // user version: none, one above the program's (a written 72 became the program's
        // own when it reached 72), far above, the highest, the first
        {60, 0}, {60, quint32(Schema::kVersion + 1)}, {60, 1000}, {60, 0xffffffff}, {60, 1}, {64, 1}, {92, 0},
        {96, 0}, // incremental vacuum, version-valid-for, writer's version
    };
    for (const auto& [at, value] : fields) {
        QByteArray header = original;
        put32(header, at, value);
        set.push_back({"header field " + std::to_string(at) + " = " + std::to_string(value), header});
    }
    for (const auto& [at, value] : std::vector<std::pair<int, char>> {
             {16, 0}, {16, 0x7f}, {17, 0x01}, {18, 3}, {19, 3}, {20, 64}, {21, 0}, {22, 0}, {23, 0}, {0, 'X'}}) {
        QByteArray header = original;
        header[at] = value;
        set.push_back({"header byte " + std::to_string(at) + " = " + std::to_string(int(value)), header});
    }
    return set;
}

// Files shaped by hand from the database: each is to be refused with its problem.
struct Shaped {
    const char* name;
    Problem problem;
    std::function<void(Connection&)> change;
};

const std::vector<Shaped>& shapedFiles()
{
    static const std::vector<Shaped> shapes {
        {"version 0", Problem::Foreign, [](Connection& c) { c.setUserVersion(0); }},
        {"a newer version", Problem::Newer, [](Connection& c) { c.setUserVersion(Schema::kVersion + 1); }},
        {"no project table", Problem::Foreign, [](Connection& c) { c.exec(QStringLiteral("DROP TABLE Project")); }},
        {"a table reduced to one column", Problem::Altered,
            [](Connection& c) {
                c.exec(QStringLiteral("DROP TABLE Work"));
                c.exec(QStringLiteral("CREATE TABLE Work (id INTEGER PRIMARY KEY)"));
            }},
        {"a table the program reads dropped", Problem::Altered,
            [](Connection& c) { c.exec(QStringLiteral("DROP TABLE Income")); }},
        {"a column renamed", Problem::Altered,
            [](Connection& c) { c.exec(QStringLiteral("ALTER TABLE SettingWork RENAME COLUMN title TO name")); }},
        {"a trigger that aborts every new room", Problem::Altered,
            [](Connection& c) {
                c.exec(QStringLiteral("CREATE TRIGGER no_rooms BEFORE INSERT ON Room BEGIN SELECT RAISE(ABORT, 'no'); "
                                      "END"));
            }},
        {"a trigger that empties the projects", Problem::Altered,
            [](Connection& c) {
                // Under the name of the program's own trigger, with another body.
                c.exec(QStringLiteral("DROP TRIGGER IF EXISTS SettingWorkTitleSearch_insert"));
                c.exec(QStringLiteral("CREATE TRIGGER SettingWorkTitleSearch_insert AFTER INSERT ON Work BEGIN DELETE "
                                      "FROM Project; END"));
            }},
        {"an index that does not match its table", Problem::Damaged,
            [](Connection& c) {
                c.exec(QStringLiteral("PRAGMA writable_schema = ON"));
                c.exec(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '(\"uuid\")', '(\"title\")') "
                                      "WHERE name = 'i_lookup_work_uuid'"));
                c.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
            }},
        // Rows SQLite keeps but the program cannot read: the file would open and then
        // fail every list of its table, or show other letters than it holds.
        {"a project whose floor is a word", Problem::Unreadable,
            [](Connection& c) { c.exec(QStringLiteral("UPDATE Project SET floor = 'второй' WHERE id = 2")); }},
        {"a project whose status is above the 64-bit range", Problem::Unreadable,
            [](Connection& c) { c.exec(QStringLiteral("UPDATE Project SET status = 1e22 WHERE id = 3")); }},
        {"a room title that is not UTF-8", Problem::Unreadable,
            [](Connection& c) {
                c.exec(QStringLiteral("UPDATE Room SET title = CAST(X'CA6F6D6E617461' AS TEXT) WHERE id = 12"));
            }},
        {"a catalogue work's date that is not a date", Problem::Unreadable,
            [](Connection& c) { c.exec(QStringLiteral("UPDATE SettingWork SET dateUpdate = 'вчера' WHERE id = 5")); }},
        {"a damaged table text in the schema", Problem::Damaged,
            [](Connection& c) {
                c.exec(QStringLiteral("PRAGMA writable_schema = ON"));
                c.exec(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE Work (' WHERE name = 'Work'"));
                c.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
            }},
    };
    return shapes;
}

} // namespace

TEST(DatabaseImportCheck, FilesShapedByHandAreRefusedWithTheirProblem)
{
    const QString folder = TestEnvironment::freshFolder();
    const QString original = makeProgramDatabase(folder + QStringLiteral("/original.db"));
    EXPECT_EQ(DatabaseProvider::checkReplacement(original).problem, Problem::None);
    for (const Shaped& shape : shapedFiles()) {
        SCOPED_TRACE(shape.name);
        const QString path = folder + QStringLiteral("/shaped.db");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(original, path));
        {
            auto c = Connection::open(path);
            shape.change(*c);
        }
        const DatabaseProvider::ReplacementCheck check = DatabaseProvider::checkReplacement(path);
        EXPECT_EQ(check.problem, shape.problem) << check.details.toStdString();
        if (shape.problem == Problem::Unreadable) {
            EXPECT_FALSE(check.table.isEmpty());
        }
    }
}

// The refusal of a row names its table and what does not read in it.
TEST(DatabaseImportCheck, AnUnreadableRowIsNamedByItsTableAndColumn)
{
    const QString folder = TestEnvironment::freshFolder();
    const QString path = makeProgramDatabase(folder + QStringLiteral("/shaped.db"));
    {
        auto c = Connection::open(path);
        c->exec(QStringLiteral("UPDATE Project SET status = 1e22 WHERE id = 3"));
    }
    const DatabaseProvider::ReplacementCheck check = DatabaseProvider::checkReplacement(path);
    EXPECT_EQ(check.problem, Problem::Unreadable);
    EXPECT_EQ(check.table, QStringLiteral("Project"));
    EXPECT_TRUE(check.details.contains(QStringLiteral("row 3"))) << check.details.toStdString();
    EXPECT_TRUE(check.details.contains(QStringLiteral("Project.status"))) << check.details.toStdString();
}

// A header whose schema format is 0 (an empty file's) or whose texts are not UTF-8.
// A refusal names the kind of record that does not read in the user's words: every
// table the program reads is one of them, and only the program's own bookkeeping is
// a service record.
TEST(DatabaseImportCheck, EveryTableIsAKindOfRecordTheUserKnows)
{
    const QStringList kinds {QStringLiteral("project"), QStringLiteral("room"), QStringLiteral("room_line"),
        QStringLiteral("document"), QStringLiteral("finance"), QStringLiteral("catalogue_work"),
        QStringLiteral("catalogue_material"), QStringLiteral("stage"), QStringLiteral("room_preset"),
        QStringLiteral("service")};
    const QStringList service {QStringLiteral("Deletes"), QStringLiteral("Push"), QStringLiteral("ProjectSyncBase"),
        QStringLiteral("SettingWorkSyncBase"), QStringLiteral("SettingMaterialSyncBase"),
        QStringLiteral("SettingStepSyncBase"), QStringLiteral("SettingApplicabilitySyncBase"),
        QStringLiteral("ProjectUploadRefusal")};
    for (const SchemaTable& table : Schema::tables()) {
        SCOPED_TRACE(table.name.toStdString());
        const QString kind = DatabaseProvider::recordKindOf(table.name);
        EXPECT_TRUE(kinds.contains(kind)) << kind.toStdString();
        EXPECT_EQ(kind == QLatin1String("service"), service.contains(table.name));
    }
    EXPECT_EQ(DatabaseProvider::recordKindOf(QStringLiteral("SettingWork")), QStringLiteral("catalogue_work"));
}

TEST(DatabaseImportCheck, HeaderFieldsSQLiteDoesNotCheckAreChecked)
{
    const QString folder = TestEnvironment::freshFolder();
    const QString original = makeProgramDatabase(folder + QStringLiteral("/original.db"));
    for (const auto& [at, value] : std::vector<std::pair<int, quint32>> {{44, 0}, {56, 2}, {56, 3}}) {
        SCOPED_TRACE(at);
        QByteArray bytes = readAll(original);
        put32(bytes, at, value);
        const QString path = folder + QStringLiteral("/header.db");
        writeAll(path, bytes);
        EXPECT_EQ(DatabaseProvider::checkReplacement(path).problem, Problem::Damaged);
    }
}

// Each damaged copy is refused, or it opens as the program opens it with every row
// of the database it was made from.
TEST(DatabaseImportCheck, DamagedFilesAreRefusedOrOpenWhole)
{
    const QString folder = TestEnvironment::freshFolder();
    const QString originalPath = makeProgramDatabase(folder + QStringLiteral("/original.db"));
    std::map<QString, qint64> expected;
    std::vector<SqlRows> originalRows;
    {
        auto c = Connection::open(originalPath);
        expected = rowCounts(*c);
        originalRows = everyRow(*c);
    }
    int changed = 0;
    const std::vector<Damaged> set = damagedCopies(readAll(originalPath));
    std::map<Problem, int> refused;
    int whole = 0;
    std::vector<std::string> partial;
    for (const Damaged& damaged : set) {
        const QString documents = folder + QStringLiteral("/documents");
        QDir(documents).removeRecursively();
        QDir().mkpath(documents);
        const QString staged = documents + QLatin1Char('/') + DatabaseProvider::kFileName;
        writeAll(staged, damaged.bytes);
        const DatabaseProvider::ReplacementCheck check = DatabaseProvider::checkReplacement(staged);
        if (check.problem != Problem::None) {
            ++refused[check.problem];
            continue;
        }
        // Accepted: the open of the program and its first reads find every row.
        DatabaseProvider provider(DatabasePaths {documents, originalPath, QString()});
        std::map<QString, qint64> found;
        std::string unread;
        bool same = true;
        try {
            auto db = TestAwait::await(provider.database());
            found = TestAwait::await(db->run([](Connection& c) { return rowCounts(c); }));
            unread = TestAwait::await(db->run([](Connection& c) { return unreadable(c); }));
            same = TestAwait::await(db->run([&originalRows](Connection& c) { return everyRow(c) == originalRows; }));
            TestAwait::await(provider.close());
        } catch (const std::exception& e) {
            partial.push_back(damaged.name + ": does not open: " + e.what());
            continue;
        }
        if (!unread.empty())
            partial.push_back(damaged.name + ": " + unread);
        else if (found == expected)
            ++whole;
        else
            partial.push_back(damaged.name);
        if (!same)
            ++changed;
    }
    int refusedCount = 0;
    for (const auto& [problem, count] : refused)
        refusedCount += count;
    std::cout << "damaged files: " << set.size() << ", refused " << refusedCount << " (damaged "
              << refused[Problem::Damaged] << ", not a database " << refused[Problem::NotADatabase] << ", newer "
              << refused[Problem::Newer] << ", foreign " << refused[Problem::Foreign] << ", altered "
              << refused[Problem::Altered] << ", unreadable row " << refused[Problem::Unreadable] << ", unwritable "
              << refused[Problem::Unwritable] << ", other " << refused[Problem::Failed] + refused[Problem::DiskFull]
              << "), imported whole " << whole << ", imported in part " << partial.size() << " (of those imported, "
              << changed << " hold a value other than the original's)" << std::endl;
    for (const std::string& name : partial)
        ADD_FAILURE() << "imported in part: " << name;
    EXPECT_EQ(refusedCount + whole + int(partial.size()), int(set.size()));
}
