#include "data/sqlite/database_provider.h"

#include "data/sqlite/catalogue_title_index.h"

#include "build_config.h"
#include "data/sqlite/database_upgrade.h"
#include "data/sqlite/schema.h"
#include "ground/dev_log.h"
#include "ground/own_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <sqlite3.h>

DatabaseProvider::DatabaseProvider(DatabasePaths paths, QObject* parent)
    : QObject(parent)
    , m_paths(std::move(paths))
{
}

DatabaseProvider::~DatabaseProvider()
{
    // Callers still waiting for an open under way learn that the provider is gone
    // (their own check of it fails) instead of waiting for ever.
    for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {})) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

DatabasePaths DatabaseProvider::defaultPaths()
{
    DatabasePaths paths;
    paths.documentsDir = OwnFolder::path();
    // The seed is installed beside the program, never looked up relative to the
    // current working directory.
    paths.seedPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets/") + kFileName);
    paths.formerPath = QStringLiteral("/data/user/0/") + QStringLiteral(TARVIK_MOBILE_APP_ID)
        + QStringLiteral("/databases/") + kFileName;
    return paths;
}

QString DatabaseProvider::targetPath() const
{
    return QDir(m_paths.documentsDir).filePath(kFileName);
}

namespace {

// The database holds the clients' names, addresses and phones: only its owner reads
// it. Files an older build left readable by all are mended at each open; SQLite
// gives its journal the database's mode.
void keepDatabasePrivate(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

bool DatabaseProvider::prepareFile(const DatabasePaths& paths)
{
    const QString target = QDir(paths.documentsDir).filePath(kFileName);
    const bool restored = prepareFileSteps(paths, target);
    keepDatabasePrivate(target);
    keepDatabasePrivate(target + kBeforeImportSuffix);
    return restored;
}

bool DatabaseProvider::prepareFileSteps(const DatabasePaths& paths, const QString& target)
{
    // Twice, as the former build could leave the file again between the two looks;
    // the second pass finds nothing once the first has moved it.
    for (int pass = 0; pass < 2; ++pass) {
        if (!paths.formerPath.isEmpty() && QFileInfo::exists(paths.formerPath)) {
            DurableFile::copy(paths.formerPath, target);
            if (!QFile::remove(paths.formerPath))
                throw DatabaseFileError(QStringLiteral("Cannot remove %1").arg(paths.formerPath).toStdString());
        }
    }
    const QFileInfo info(target);
    // A zero-byte file is what an interrupted copy of an older build leaves: it would
    // open as a database without tables, so it counts as missing.
    if (info.exists() && info.size() > 0)
        return false;
    // An import stopped between setting the old file aside and putting the new one in
    // place: the user's data are in the file set aside, not in a fresh seed.
    const QString backup = target + kBeforeImportSuffix;
    if (QFileInfo(backup).size() > 0) {
        if (info.exists() && !QFile::remove(target))
            throw DatabaseFileError(QStringLiteral("Cannot remove %1").arg(target).toStdString());
        DurableFile::rename(backup, target);
        DurableFile::syncFolder(paths.documentsDir);
        devLog(QStringLiteral("DatabaseProvider"), QStringLiteral("restored %1 from %2").arg(target, backup));
        return true;
    }
    if (!QFileInfo::exists(paths.seedPath))
        throw DatabaseFileError(QStringLiteral("The seed database %1 is missing").arg(paths.seedPath).toStdString());
    DurableFile::copy(paths.seedPath, target);
    return false;
}

void DatabaseProvider::onCreate(Connection& connection, int version)
{
    // A brand-new file gets the full current schema rather than staying without tables.
    Q_UNUSED(version);
    Schema::create(connection);
}

void DatabaseProvider::defaultUpgrade(Connection& connection, int oldVersion, int newVersion)
{
    DatabaseUpgrade::onUpgrade(connection, oldVersion, newVersion);
}

DatabaseProvider::ReplacementProblem DatabaseProvider::problemOf(const std::exception& error)
{
    const auto* db = dynamic_cast<const DbError*>(&error);
    if (!db)
        return ReplacementProblem::Failed;
    switch (db->code() & 0xff) {
    case SQLITE_NOTADB:
        return ReplacementProblem::NotADatabase;
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
        return ReplacementProblem::Damaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return ReplacementProblem::Unwritable;
    case SQLITE_FULL:
        return ReplacementProblem::DiskFull;
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
        // A statement of the program's that the file's tables do not take.
        return ReplacementProblem::Altered;
    default:
        return ReplacementProblem::Failed;
    }
}

QString DatabaseProvider::recordKindOf(const QString& table)
{
    static const QHash<QString, QString> kinds {
        {QStringLiteral("Project"), QStringLiteral("project")},
        {QStringLiteral("Room"), QStringLiteral("room")},
        {QStringLiteral("Hole"), QStringLiteral("room")},
        {QStringLiteral("Complex"), QStringLiteral("room")},
        {QStringLiteral("WorkApplicability"), QStringLiteral("room")},
        {QStringLiteral("Work"), QStringLiteral("room_line")},
        {QStringLiteral("Material"), QStringLiteral("room_line")},
        {QStringLiteral("Account"), QStringLiteral("document")},
        {QStringLiteral("Report"), QStringLiteral("document")},
        {QStringLiteral("Rework"), QStringLiteral("document")},
        {QStringLiteral("ReworkWork"), QStringLiteral("document")},
        {QStringLiteral("SettingDocument"), QStringLiteral("document")},
        {QStringLiteral("Income"), QStringLiteral("finance")},
        {QStringLiteral("Expense"), QStringLiteral("finance")},
        {QStringLiteral("SettingWork"), QStringLiteral("catalogue_work")},
        {QStringLiteral("SettingWorkGroup"), QStringLiteral("catalogue_work")},
        {QStringLiteral("SettingWorkMaterial"), QStringLiteral("catalogue_work")},
        {QStringLiteral("SettingWorkRubric"), QStringLiteral("catalogue_work")},
        {QStringLiteral("SettingApplicability"), QStringLiteral("catalogue_work")},
        {QStringLiteral("SettingMaterial"), QStringLiteral("catalogue_material")},
        {QStringLiteral("SettingRubric"), QStringLiteral("catalogue_material")},
        {QStringLiteral("Steps"), QStringLiteral("stage")},
        {QStringLiteral("SettingRoom"), QStringLiteral("room_preset")},
    };
    return kinds.value(table, QStringLiteral("service"));
}

namespace {

using Problem = DatabaseProvider::ReplacementProblem;
using Check = DatabaseProvider::ReplacementCheck;

// SQLite's full check ("PRAGMA integrity_check"): besides every page (what the quick
// check of Connection::damage reads), every index against its table. Empty when the
// file is sound, else the first problems it names.
QString integrityProblems(Connection& c)
{
    QStringList problems;
    for (const SqlRow& row : c.query(QStringLiteral("PRAGMA integrity_check(5)"))) {
        const QString line = row.values().empty() ? QString() : row.values().front().second.toString();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    return problems.join(QLatin1Char('\n'));
}

// A page written over another page keeps a well-formed tree when it lands on the root
// of an empty table: the table then holds another table's rows, and the integrity
// check sees nothing wrong. Two of the program's tables never share a page of rows, so two table pages
// with the same bytes mean such a copy. Reads the file's pages as the tables list
// them, the schema's own table too (SQLite's page statistics); a build of SQLite without them skips the check.
QString repeatedPage(Connection& c, const QString& path)
{
    SqlRows pages;
    try {
        pages
            = c.query(QStringLiteral("SELECT d.name AS name, d.pageno AS page FROM dbstat AS d JOIN sqlite_master AS m "
                                     "ON m.name = d.name AND m.type = 'table' WHERE d.ncell > 0 AND d.pagetype IN "
                                     "('leaf', 'internal') UNION ALL SELECT name, pageno FROM dbstat WHERE name IN "
                                     "('sqlite_schema', 'sqlite_master') AND ncell > 0"));
    } catch (const DbError&) {
        return {};
    }
    const qint64 pageSize = c.query(QStringLiteral("PRAGMA page_size")).front().values().front().second.toLongLong();
    QFile file(path);
    if (pageSize <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    // The full-text index keeps tables of its own that may well match page for page.
    QSet<QString> ownTables;
    for (const SchemaTable& table : Schema::tables())
        ownTables.insert(table.name);
    QHash<QByteArray, std::pair<QString, qint64>> seen;
    for (const SqlRow& row : pages) {
        const QString table = row.value(QStringLiteral("name")).toString();
        const qint64 page = row.value(QStringLiteral("page")).toLongLong();
        if (page <= 1 || !file.seek((page - 1) * pageSize))
            continue;
        const QByteArray bytes = file.read(pageSize);
        const auto other = seen.constFind(bytes);
        if (other == seen.constEnd())
            seen.insert(bytes, {table, page});
        else if (other->first != table && (ownTables.contains(table) || ownTables.contains(other->first)))
            return QStringLiteral("page %1 of %2 repeats page %3 of %4")
                .arg(page)
                .arg(table)
                .arg(other->second)
                .arg(other->first);
    }
    return {};
}

// The header fields SQLite reads without checking them against the rest: the schema
// format (1 to 4; 0 is an empty file's, which a file with tables never has) and the
// text encoding (the program's files are UTF-8; another value makes every text read
// as other letters).
QString headerProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(100);
    if (header.size() < 100)
        return {};
    const auto field = [&](int at) {
        return (quint32(quint8(header[at])) << 24) | (quint32(quint8(header[at + 1])) << 16)
            | (quint32(quint8(header[at + 2])) << 8) | quint32(quint8(header[at + 3]));
    };
    if (const quint32 format = field(44); format < 1 || format > 4)
        return QStringLiteral("schema format %1").arg(format);
    if (const quint32 encoding = field(56); encoding != 1)
        return QStringLiteral("text encoding %1").arg(encoding);
    return {};
}

// The file's own schema, before anything of the program's runs on it.
Check schemaProblem(Connection& c, const QString& path)
{
    if (const QString header = headerProblem(path); !header.isEmpty())
        return {Problem::Damaged, header};
    if (const QString damage = integrityProblems(c); !damage.isEmpty())
        return {Problem::Damaged, damage};
    if (const QString repeated = repeatedPage(c, path); !repeated.isEmpty())
        return {Problem::Damaged, repeated};
    const int version = c.userVersion();
    if (version > Schema::kVersion)
        return {Problem::Newer, QStringLiteral("user version %1").arg(version)};
    // Every file of the program carries its version; 0 is a file made elsewhere.
    if (version <= 0)
        return {Problem::Foreign, QStringLiteral("user version %1").arg(version)};
    for (const QString& table : {QStringLiteral("Project"), QStringLiteral("Room")}) {
        if (!c.hasTable(table))
            return {Problem::Foreign, QStringLiteral("no table %1").arg(table)};
    }
    // A file of this version holds every table already: the open would make a missing
    // one anew and empty, and hide that the file lost it (a damaged schema page, say).
    if (version == Schema::kVersion) {
        for (const SchemaTable& table : Schema::tables()) {
            if (!c.hasTable(table.name))
                return {Problem::Altered, QStringLiteral("no table %1").arg(table.name)};
        }
    }
    // A trigger would run inside the program's own writes (and could refuse them all).
    for (const SqlRow& row :
        c.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"))) {
        if (!CatalogueTitleIndex::isOwnTrigger(row.value(QStringLiteral("sql")).toString()))
            return {Problem::Altered, QStringLiteral("trigger %1").arg(row.value(QStringLiteral("name")).toString())};
    }
    return {};
}

// Every table the program uses, with every column, read to its last row: each row
// as the program reads it (its table's record definition) and each text as UTF-8.
Check readEverything(Connection& c)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (const SchemaTable& table : Schema::tables()) {
        const QStringList present = c.columnNames(table.name);
        if (present.isEmpty())
            return {Problem::Altered, QStringLiteral("no table %1").arg(table.name)};
        QStringList columns;
        QStringList raw;
        for (const SchemaColumn& column : table.columns) {
            if (!present.contains(column.name))
                return {Problem::Altered, QStringLiteral("no column %1.%2").arg(table.name, column.name)};
            const QString quoted = QLatin1Char('"') + column.name + QLatin1Char('"');
            columns << quoted;
            // The text's own bytes: the row's value has invalid UTF-8 replaced already.
            raw << QStringLiteral("CASE WHEN typeof(%1) = 'text' THEN CAST(%1 AS BLOB) END AS \"#raw %2\"")
                       .arg(quoted)
                       .arg(raw.size());
        }
        const qsizetype width = columns.size();
        qint64 position = 0;
        Check found;
        c.eachRow(QStringLiteral("SELECT %1, %2 FROM \"%3\"")
                      .arg(columns.join(QStringLiteral(", ")), raw.join(QStringLiteral(", ")), table.name),
            {}, [&](const SqlRow& row) {
                ++position;
                if (found.problem != Problem::None)
                    return;
                const auto& values = row.values();
                for (qsizetype i = 0; i < width && i + width < qsizetype(values.size()); ++i) {
                    const QVariant& bytes = values[size_t(i + width)].second;
                    if (bytes.isNull())
                        continue;
                    const QString text = utf8.decode(bytes.toByteArray()); // decoded for its errors
                    Q_UNUSED(text);
                    if (utf8.hasError()) {
                        utf8.resetState();
                        found = {Problem::Unreadable,
                            QStringLiteral("row %1: %2.%3: not UTF-8 text")
                                .arg(position)
                                .arg(table.name, table.columns[size_t(i)].name),
                            table.name};
                        return;
                    }
                }
                if (!table.readRow)
                    return;
                try {
                    table.readRow(std::vector<std::pair<QString, QVariant>>(values.begin(), values.begin() + width));
                } catch (const RecordReadError& e) {
                    found = {Problem::Unreadable,
                        QStringLiteral("row %1: %2").arg(position).arg(QString::fromUtf8(e.what())), table.name};
                }
            });
        if (found.problem != Problem::None)
            return found;
    }
    return {};
}

} // namespace

DatabaseProvider::ReplacementCheck DatabaseProvider::checkReplacement(
    const QString& path, const UpgradeCallback& onUpgrade)
{
    try {
        const std::unique_ptr<Connection> c = Connection::open(path);
        if (Check found = schemaProblem(*c, path); found.problem != Problem::None)
            return found;
        // The program writes to its database: a file that takes no write (its header
        // marks it read-only) is of no use, even where the open itself would write nothing.
        c->transaction([](Connection&) {}, Connection::Lock::Immediate);
        // The open's own steps, on the copy: what would fail after the swap fails here.
        openWithVersion(*c, Schema::kVersion, onUpgrade);
        Schema::ensureLookupIndexes(*c);
        CatalogueTitleIndex::ensure(*c);
        return readEverything(*c);
    } catch (const std::exception& e) {
        return {problemOf(e), QString::fromUtf8(e.what())};
    }
}

void DatabaseProvider::openWithVersion(Connection& connection, int version, const UpgradeCallback& onUpgrade)
{
    if (connection.userVersion() == version)
        return;
    connection.transaction(
        [&](Connection& c) {
            const int stored = c.userVersion();
            if (stored == 0)
                onCreate(c, version);
            else if (stored < version)
                onUpgrade(c, stored, version);
            // A file written by a newer build keeps its own version: relabelling it
            // would hide that it holds a schema this build does not know.
            if (stored <= version)
                c.setUserVersion(version);
        },
        Connection::Lock::Exclusive);
}

QCoro::Task<DatabaseProvider::Opened> DatabaseProvider::createDatabase()
{
    // Everything the open needs is copied before the first suspension: the provider
    // may be destroyed while the file steps or the open run, and this frame never
    // reads it again.
    const DatabasePaths paths = m_paths;
    const QString target = targetPath();
    const UpgradeCallback onUpgrade = m_onUpgrade;
    struct FileSteps {
        std::exception_ptr error;
        bool restored = false;
    };
    auto fileSteps = QtConcurrent::run([paths]() -> FileSteps {
        try {
            return {nullptr, prepareFile(paths)};
        } catch (...) {
            return {std::current_exception(), false};
        }
    });
    const FileSteps steps = co_await fileSteps;
    if (steps.error)
        std::rethrow_exception(steps.error);

    // Named first: see Database::awaitJob on temporaries inside co_await.
    auto opening = Database::open(target);
    std::shared_ptr<Database> db = co_await std::move(opening);
    std::exception_ptr openError;
    try {
        auto upgrading = db->run([onUpgrade](Connection& c) {
            openWithVersion(c, Schema::kVersion, onUpgrade);
            Schema::ensureLookupIndexes(c);
            CatalogueTitleIndex::ensure(c);
        });
        co_await std::move(upgrading);
    } catch (...) {
        openError = std::current_exception();
    }
    if (openError) {
        co_await db->close();
        std::rethrow_exception(openError);
    }
    Opened opened;
    opened.database = db;
    opened.restoredFromBackup = steps.restored;
    co_return opened;
}

void DatabaseProvider::wakeWaiters()
{
    // Resumed from the event loop, not from inside the opener's own frame.
    for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
        QMetaObject::invokeMethod(
            this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<std::shared_ptr<Database>> DatabaseProvider::database()
{
    if (m_database)
        co_return std::shared_ptr<Database>(m_database); // a copy: g++ 12 moves from a plain co_return of a member
    if (m_opening) {
        // Share the open under way instead of starting a second copy or open.
        QPointer<DatabaseProvider> self(this);
        do {
            co_await OpenSettled {this};
            if (!self)
                throw DbError(QStringLiteral("The database provider was destroyed"), 1);
            // The wake-up is queued: another caller may have started the next open
            // since this one settled. Share that one too.
        } while (m_opening);
        if (m_database)
            co_return std::shared_ptr<Database>(m_database); // a copy: g++ 12 moves from a plain co_return of a member
        if (m_lastOpenError)
            std::rethrow_exception(m_lastOpenError);
        throw DbError(QStringLiteral("The database was closed while it was being opened"), 1);
    }
    m_opening = true;
    m_lastOpenError = nullptr;
    QPointer<DatabaseProvider> self(this);
    Opened opened;
    std::exception_ptr openError;
    try {
        auto opening = createDatabase();
        opened = co_await std::move(opening);
    } catch (...) {
        openError = std::current_exception();
    }
    std::shared_ptr<Database> db = opened.database;
    if (!self) {
        // The provider went away while the file was being opened: nobody holds the
        // handle, so it is closed here; the waiters were woken by the destructor.
        if (db)
            co_await db->close();
        throw DbError(QStringLiteral("The database provider was destroyed"), 1);
    }
    m_lastOpenError = openError;
    m_opening = false;
    if (m_lastOpenError) {
        try {
            std::rethrow_exception(m_lastOpenError);
        } catch (const std::exception& e) {
            devLog(
                QStringLiteral("DatabaseProvider"), QStringLiteral("open failed: %1").arg(QString::fromUtf8(e.what())));
        } catch (...) {
            devLog(QStringLiteral("DatabaseProvider"), QStringLiteral("open failed"));
        }
        wakeWaiters();
        std::rethrow_exception(m_lastOpenError);
    }
    m_database = db;
    m_restoredFromBackup = m_restoredFromBackup || opened.restoredFromBackup;
    wakeWaiters();
    co_return db;
}

QCoro::Task<> DatabaseProvider::close()
{
    auto db = std::move(m_database);
    if (db)
        co_await db->close();
}

QCoro::Task<> DatabaseProvider::post(DatabaseJob::Job job)
{
    std::shared_ptr<Database> db = co_await database();
    // The hand-over is built in its own statement, outside the co_await expression.
    QCoro::Task<> done = db->post(std::move(job));
    co_await std::move(done);
}
