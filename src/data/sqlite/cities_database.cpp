/*
 * Finds places by name in an SQLite directory installed with the program. The installed file is
 * not opened itself: the first search copies it to the documents folder, unless a stored
 * fingerprint shows that the copy is current, then opens the copy and has it checked, replacing it
 * once if it is damaged. The open database is kept for later searches, and searches arriving
 * during the opening wait for its result or its error. The members that coordinate this have no
 * lock, so calls must come from one thread.
 */
#include "data/sqlite/cities_database.h"

#include "data/dao/record_statements.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/database.h"
#include "ground/dev_log.h"
#include "ground/own_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {

// The arguments are, in order, prefix pattern, substring pattern, plain text and prefix pattern
// again. For "том" the key "том" ranks 0, "томск" 1 and "атом" 2; capitals, cities and district
// centres then lead within a rank. The key's "ё" is replaced because normalize() does the same to
// the query, so both spellings meet.
const QString kSearch = QStringLiteral(
    "SELECT guid, name, place_type, region_name, district_type, district_name, is_city FROM places "
    "WHERE REPLACE(name_key, 'ё', 'е') LIKE ? ESCAPE '\\' OR REPLACE(name_key, 'ё', 'е') LIKE ? ESCAPE '\\' "
    "ORDER BY CASE WHEN REPLACE(name_key, 'ё', 'е') = ? THEN 0 "
    "WHEN REPLACE(name_key, 'ё', 'е') LIKE ? ESCAPE '\\' THEN 1 ELSE 2 END, "
    "is_region_capital DESC, is_city DESC, is_district_center DESC, level ASC, length(name) ASC, name ASC "
    "LIMIT 30");

QString textOf(const SqlRow& row, const char* column)
{
    return row.value(QString::fromLatin1(column)).toString().trimmed();
}

// A missing file counts as removed; only one that exists and resists removal throws.
void removeIfExists(const QString& path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw std::runtime_error(QStringLiteral("Cannot remove %1").arg(path).toStdString());
}

} // namespace

CitiesDatabase::CitiesDatabase(QString assetPath, QString documentsDir, QObject* parent)
    : QObject(parent)
    , m_assetPath(std::move(assetPath))
    , m_documentsDir(std::move(documentsDir))
{
}

CitiesDatabase::~CitiesDatabase() = default;

std::shared_ptr<CitiesDatabase> CitiesDatabase::installed()
{
    return std::make_shared<CitiesDatabase>(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets/") + kFileName),
        OwnFolder::path());
}

QString CitiesDatabase::targetPath() const
{
    return QDir(m_documentsDir).filePath(kFileName);
}

// Lower-casing comes before the "ё" replacement, so a capital "Ё" is covered too: "  Орёл   Сити "
// becomes "орел сити".
QString CitiesDatabase::normalize(const QString& query)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString q = query.trimmed().toLower();
    q.replace(QStringLiteral("ё"), QStringLiteral("е"));
    q.replace(blanks, QStringLiteral(" "));
    return q;
}

// An FNV-1a hash cut to 31 bits after each byte. The cast keeps bytes from 0x80 up from being
// sign-extended where char is signed. Changing the arithmetic makes stored stamps differ, which
// forces a new copy.
quint32 CitiesDatabase::fingerprint(const QByteArray& bytes)
{
    quint32 h = 2166136261u;
    for (const char b : bytes)
        h = ((h ^ static_cast<quint8>(b)) * 16777619u) & 0x7FFFFFFFu;
    return h;
}

// Joins only the parts that are present, so no stray comma appears. A village gives "село,
// Орловский район, Орловская область"; a city drops its place type.
QString CitiesDatabase::locationLabel(const SqlRow& row)
{
    const QString region = textOf(row, "region_name");
    const QString districtName = textOf(row, "district_name");
    const QString districtType = textOf(row, "district_type");
    const QString placeType = textOf(row, "place_type");
    const bool isCity = row.value(QStringLiteral("is_city")).toLongLong() == 1;
    QString district;
    if (!districtName.isEmpty())
        district = districtType.isEmpty() ? districtName : districtName + QLatin1Char(' ') + districtType;
    QStringList parts;
    if (!isCity && !placeType.isEmpty())
        parts << placeType;
    if (!district.isEmpty())
        parts << district;
    if (!region.isEmpty())
        parts << region;
    return parts.join(QStringLiteral(", "));
}

QString CitiesDatabase::prepareFile(const QString& assetPath, const QString& target)
{
    QFile asset(assetPath);
    if (!asset.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot read %1: %2").arg(assetPath, asset.errorString()).toStdString());
    const QByteArray bytes = asset.readAll();
    const QByteArray stamp = QByteArray::number(fingerprint(bytes));
    const QString sidePath = target + QStringLiteral(".fingerprint");
    // Stays empty when the stamp cannot be read, which never equals the decimal digits of `stamp`
    // and so leads to a new copy.
    QByteArray stored;
    QFile side(sidePath);
    if (side.open(QIODevice::ReadOnly))
        stored = side.readAll();
    side.close();
    if (stored == stamp && QFileInfo::exists(target))
        return target;
    removeIfExists(target);
    // SQLite could apply a journal or WAL left by the old copy to the new file and corrupt it.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        removeIfExists(target + QString::fromLatin1(suffix));
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile copy(target);
    // The flush brings out errors of buffered writes here, before the stamp vouches for the copy.
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(target, copy.errorString()).toStdString());
    copy.close();
    // Written last: a copy cut short before this point is redone next time.
    if (!side.open(QIODevice::WriteOnly | QIODevice::Truncate) || side.write(stamp) != stamp.size())
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(sidePath).toStdString());
    return target;
}

QCoro::Task<std::shared_ptr<Database>> CitiesDatabase::openFresh()
{
    const QString asset = m_assetPath;
    const QString target = targetPath();
    // The exception travels as a value, so the awaiting coroutine rethrows it with its original
    // type.
    auto preparing = QtConcurrent::run([asset, target]() -> std::exception_ptr {
        try {
            prepareFile(asset, target);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
    if (std::exception_ptr error = co_await preparing)
        std::rethrow_exception(error);
    // The copy is only ever read, so any damage is the disk's or another program's: a
    // copy that does not open or fails SQLite's check is made again from the installed one.
    std::shared_ptr<Database> db;
    QString damage;
    try {
        auto opening = Database::open(target);
        db = co_await std::move(opening);
        auto checking = db->run([](Connection& c) { return c.damage(); });
        damage = co_await std::move(checking);
    } catch (const DbError& error) {
        damage = QString::fromUtf8(error.what());
    }
    if (damage.isEmpty())
        co_return db;
    devLog(QStringLiteral("CitiesDatabase"), QStringLiteral("the copy is damaged, copying it again: ") + damage);
    // Null when the opening itself failed. Otherwise the handle must be closed first, as Windows
    // refuses to remove a file held open.
    if (db)
        co_await db->close();
    auto replacing = QtConcurrent::run([asset, target]() -> std::exception_ptr {
        try {
            // With the stamp left in place, prepareFile() would find it matching and keep the
            // damaged copy.
            QFile::remove(target + QStringLiteral(".fingerprint"));
            prepareFile(asset, target);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
    if (std::exception_ptr error = co_await replacing)
        std::rethrow_exception(error);
    // There is no third attempt: an error here passes to the caller.
    auto reopening = Database::open(target);
    std::shared_ptr<Database> fresh = co_await std::move(reopening);
    co_return fresh;
}

// The list is emptied before anyone resumes, so a waiter that suspends again joins a new list.
// Queued calls resume the waiters from the event loop, not inside the open() that wakes them.
void CitiesDatabase::wakeWaiters()
{
    for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
        QMetaObject::invokeMethod(
            this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<std::shared_ptr<Database>> CitiesDatabase::open()
{
    if (m_database)
        co_return std::shared_ptr<Database>(m_database); // a copy: g++ 12 moves from a plain co_return of a member
    if (m_opening) {
        // Concurrent first searches share the one opening under way.
        QPointer<CitiesDatabase> self(this);
        // Resumption is queued, so after a failure another search may have begun a new opening
        // before this waiter runs; the flag is therefore tested again. The object may also be gone
        // by then, hence the pointer check before any member is read.
        do {
            co_await OpenSettled {this};
            if (!self)
                throw std::runtime_error("The places directory was destroyed");
        } while (m_opening);
        if (m_database)
            co_return std::shared_ptr<Database>(m_database);
        if (m_lastOpenError)
            std::rethrow_exception(m_lastOpenError);
        throw std::runtime_error("The places directory could not be opened");
    }
    // Nothing suspends between the test of this flag and its setting, so a second caller cannot
    // start an opening of its own.
    m_opening = true;
    m_lastOpenError = nullptr;
    std::shared_ptr<Database> db;
    try {
        db = co_await openFresh();
    } catch (...) {
        // Kept rather than thrown at once, so that the flag is cleared and the waiters are woken
        // on failure too, and they can rethrow the same error.
        m_lastOpenError = std::current_exception();
    }
    // The flag and the result are settled before the wake-up, because the waiters decide by them.
    m_opening = false;
    m_database = db;
    wakeWaiters();
    if (m_lastOpenError)
        std::rethrow_exception(m_lastOpenError); // the next search tries again
    co_return db;
}

QCoro::Task<std::vector<CityEntity>> CitiesDatabase::search(QString query)
{
    const QString q = normalize(query);
    // A blank query returns before the file is copied or opened.
    if (q.isEmpty())
        co_return std::vector<CityEntity> {};
    std::shared_ptr<Database> db = co_await open();
    const QString escaped = RecordStatements::escapeLike(q);
    // The LIKE patterns take the escaped text to suit their ESCAPE clause; the equality takes the
    // plain one, since "=" knows no wildcards.
    const QVariantList args {
        escaped + QLatin1Char('%'), QLatin1Char('%') + escaped + QLatin1Char('%'), q, escaped + QLatin1Char('%')};
    auto running = db->run([args](Connection& c) {
        std::vector<CityEntity> cities;
        for (const SqlRow& row : c.query(kSearch, args))
            cities.push_back({row.value(QStringLiteral("guid")).toString(),
                row.value(QStringLiteral("name")).toString(), locationLabel(row), Coords {}});
        return cities;
    });
    std::vector<CityEntity> cities = co_await std::move(running);
    co_return cities;
}
