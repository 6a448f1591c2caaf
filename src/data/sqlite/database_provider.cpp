#include "data/sqlite/database_provider.h"

#include "build_config.h"
#include "core/helpers/dev_log.h"
#include "data/sqlite/database_upgrade.h"
#include "data/sqlite/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {

// Writes the bytes of `from` to `to` through a temporary file in the target folder
// and renames it into place, so a crash mid-copy never leaves a half-written file.
void copyAtomically(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw DatabaseFileError(QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()).toStdString());
    QDir().mkpath(QFileInfo(to).absolutePath());
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        throw DatabaseFileError(QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()).toStdString());
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw DatabaseFileError(QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()).toStdString());
        if (target.write(chunk) != chunk.size())
            throw DatabaseFileError(QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()).toStdString());
    }
    if (!target.commit())
        throw DatabaseFileError(QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()).toStdString());
}

} // namespace

DatabaseProvider::DatabaseProvider(DatabasePaths paths, QObject* parent)
    : QObject(parent)
    , m_paths(std::move(paths))
{
}

DatabaseProvider::~DatabaseProvider() = default;

DatabasePaths DatabaseProvider::defaultPaths()
{
    DatabasePaths paths;
    paths.documentsDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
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

void DatabaseProvider::prepareFile() const
{
    const QString target = targetPath();
    // Twice, as the former build could leave the file again between the two looks;
    // the second pass finds nothing once the first has moved it.
    for (int pass = 0; pass < 2; ++pass) {
        if (!m_paths.formerPath.isEmpty() && QFileInfo::exists(m_paths.formerPath)) {
            copyAtomically(m_paths.formerPath, target);
            if (!QFile::remove(m_paths.formerPath))
                throw DatabaseFileError(QStringLiteral("Cannot remove %1").arg(m_paths.formerPath).toStdString());
        }
    }
    const QFileInfo info(target);
    // A zero-byte file is what an interrupted copy of an older build leaves: it would
    // open as a database without tables, so it counts as missing.
    if (!info.exists() || info.size() == 0) {
        if (!QFileInfo::exists(m_paths.seedPath))
            throw DatabaseFileError(
                QStringLiteral("The seed database %1 is missing").arg(m_paths.seedPath).toStdString());
        copyAtomically(m_paths.seedPath, target);
    }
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

QCoro::Task<std::shared_ptr<Database>> DatabaseProvider::createDatabase()
{
    auto fileSteps = QtConcurrent::run([this]() -> std::exception_ptr {
        try {
            prepareFile();
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
    if (std::exception_ptr error = co_await fileSteps)
        std::rethrow_exception(error);

    // Named first: see Database::awaitJob on temporaries inside co_await.
    auto opening = Database::open(targetPath());
    std::shared_ptr<Database> db = co_await std::move(opening);
    std::exception_ptr openError;
    try {
        co_await db->run([onUpgrade = m_onUpgrade](Connection& c) { openWithVersion(c, Schema::kVersion, onUpgrade); });
    } catch (...) {
        openError = std::current_exception();
    }
    if (openError) {
        co_await db->close();
        std::rethrow_exception(openError);
    }
    co_return db;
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
    std::shared_ptr<Database> db;
    try {
        db = co_await createDatabase();
    } catch (...) {
        m_lastOpenError = std::current_exception();
    }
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
