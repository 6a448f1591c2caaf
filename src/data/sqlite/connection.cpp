/*
 * Wraps one SQLite handle and turns failing result codes into DbError. query, eachRow and execute
 * all run through stepRows, which gets a statement from prepare, fills it with bindAll, steps it
 * and then resets or finalizes it. exec uses sqlite3_exec instead, so it accepts several
 * statements at once but no parameters, and drops any rows. The handle is opened without SQLite's
 * mutex and the statement cache has no lock, so calls on one connection must not overlap between
 * threads.
 */
#include "data/sqlite/connection.h"

#include <atomic>

#include <QByteArray>

#include <sqlite3.h>

bool DbError::isConstraint() const
{
    // Extended codes keep the primary code in the low byte: a unique violation is 2067 (0x813),
    // and 0x813 & 0xff is 19, SQLITE_CONSTRAINT.
    return (m_code & 0xff) == SQLITE_CONSTRAINT;
}

std::unique_ptr<Connection> Connection::open(const QString& path)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(
        path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open usually still yields a handle, which holds the message and must be closed, so
    // the text is copied out first.
    if (rc != SQLITE_OK) {
        const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
        sqlite3_close_v2(handle);
        throw DbError(QStringLiteral("Cannot open database %1: %2").arg(path, message), rc);
    }
    sqlite3_extended_result_codes(handle, 1);
    // From here the Connection owns the handle, so a throw from the schema query below also closes
    // it.
    std::unique_ptr<Connection> connection(new Connection(handle, path));
    // Reading the schema proves the file is a database at all (a corrupt or foreign
    // file fails here, not at the first query of some screen).
    connection->query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    return connection;
}

namespace {
// Starts at 1 because 0 in a ContentStamp means no stamp. Relaxed ordering is enough, as the
// numbers only have to differ.
std::atomic<quint64> g_nextConnectionSerial {1};
}

Connection::Connection(sqlite3* handle, QString path)
    : m_db(handle)
    , m_path(std::move(path))
    , m_serial(g_nextConnectionSerial.fetch_add(1, std::memory_order_relaxed))
{
}

Connection::ContentStamp Connection::contentStamp()
{
    // No single counter suffices: total changes counts this connection's row writes, data_version
    // moves when another connection commits, and schema_version when the schema changes.
    return ContentStamp {m_serial, sqlite3_total_changes64(m_db), pragmaNumber(QStringLiteral("PRAGMA data_version")),
        pragmaNumber(QStringLiteral("PRAGMA schema_version"))};
}

qint64 Connection::pragmaNumber(const QString& pragma)
{
    const SqlRows rows = query(pragma);
    if (rows.empty() || rows.front().values().empty())
        return 0;
    return rows.front().values().front().second.toLongLong();
}

Connection::~Connection()
{
    // Only cached statements are left to finalize here; stepRows finalizes the others itself. A
    // statement still alive would keep the handle open past sqlite3_close_v2.
    for (sqlite3_stmt* stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

void Connection::fail(const QString& what, int code)
{
    // The message is that of the handle's latest failure, so call this before anything else
    // touches the handle.
    throw DbError(QStringLiteral("%1: %2 (%3)").arg(what, QString::fromUtf8(sqlite3_errmsg(m_db)), m_path), code);
}

void Connection::exec(const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        throw DbError(QStringLiteral("%1: %2 (%3)").arg(sql.left(200), message, m_path), rc);
    }
}

sqlite3_stmt* Connection::prepare(const QString& sql)
{
    // The cache is keyed by the exact text, so equal SQL shares one statement. An eachRow visitor
    // must therefore not run the SQL being read: that would reset it in mid-read.
    auto it = m_statements.constFind(sql);
    if (it != m_statements.constEnd()) {
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // The tail pointer is not requested, so only the first statement in the text is compiled;
    // scripts go through exec.
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(sql.left(200), rc);
    // Keep a bounded cache of the statements the data-access objects repeat.
    if (m_statements.size() < 256)
        m_statements.insert(sql, stmt);
    // Once 256 texts are cached, a new statement is not kept, and the caller has to finalize it.
    return stmt;
}

void Connection::bindAll(sqlite3_stmt* stmt, const QVariantList& args, const QString& sql)
{
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& v = args[i];
        // SQLite numbers parameters from 1. Surplus arguments fail with SQLITE_RANGE; parameters
        // without an argument stay NULL.
        const int index = i + 1;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
                rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local
                // array is gone before the statement is stepped.
                rc = sqlite3_bind_blob64(
                    stmt, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                    SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(sql.left(200), rc);
    }
}

namespace {

QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    // The type is that of the stored value, not of the declared column, so one column can give
    // different QVariant types in different rows.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return QVariant::fromValue<double>(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
    case SQLITE_BLOB:
        return QByteArray(
            static_cast<const char*>(sqlite3_column_blob(stmt, column)), sqlite3_column_bytes(stmt, column));
    default:
        return QVariant();
    }
}

} // namespace

SqlRows Connection::query(const QString& sql, const QVariantList& args)
{
    SqlRows rows;
    // Each row is moved into the list, not copied: stepRows makes the next one afresh.
    stepRows(sql, args, [&rows](SqlRow& row) { rows.push_back(std::move(row)); });
    return rows;
}

void Connection::eachRow(const QString& sql, const QVariantList& args, const std::function<void(const SqlRow&)>& visit)
{
    stepRows(sql, args, [&visit](SqlRow& row) { visit(row); });
}

void Connection::stepRows(const QString& sql, const QVariantList& args, const std::function<void(SqlRow&)>& visit)
{
    sqlite3_stmt* stmt = prepare(sql);
    // Decides who owns the statement on both ways out: cached ones are reset for reuse, others
    // finalized.
    const bool cached = m_statements.contains(sql);
    try {
        bindAll(stmt, args, sql);
        const int columns = sqlite3_column_count(stmt);
        // Each column's place in the row: a repeated name keeps the first one's place
        // and the last one's value, as SqlRow::set does.
        SqlRow shape;
        // For columns id, name, id the shape has two places and this becomes {0, 1, 0}: the third
        // value overwrites the first.
        std::vector<int> places(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
            int place = shape.indexOf(name);
            if (place < 0) {
                shape.set(name, QVariant());
                place = shape.size() - 1;
            }
            places[static_cast<size_t>(c)] = place;
        }
        SqlRow row = shape;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // A visitor that took the row leaves it empty.
            if (row.size() != shape.size())
                row = shape;
            // Every place is written by at least one column, so no value of the previous row
            // survives.
            for (int c = 0; c < columns; ++c)
                row.setAt(places[static_cast<size_t>(c)], columnValue(stmt, c));
            visit(row);
        }
        if (rc != SQLITE_DONE)
            fail(sql.left(200), rc);
    } catch (...) {
        // Also reached when the visitor throws. Without the reset, a half-read SELECT would keep
        // its read transaction open.
        if (cached)
            sqlite3_reset(stmt);
        else
            sqlite3_finalize(stmt);
        throw;
    }
    if (cached)
        sqlite3_reset(stmt);
    else
        sqlite3_finalize(stmt);
}

qint64 Connection::execute(const QString& sql, const QVariantList& args)
{
    query(sql, args);
    // SQLite keeps this count from the last INSERT, UPDATE or DELETE, so after another kind of
    // statement it is an earlier one's.
    return sqlite3_changes64(m_db);
}

qint64 Connection::insert(const QString& table, const SqlRow& row, const QString& conflict)
{
    QStringList columns;
    QStringList marks;
    QVariantList args;
    for (const auto& [name, value] : row.values()) {
        columns << QLatin1Char('"') + name + QLatin1Char('"');
        marks << QStringLiteral("?");
        args << value;
    }
    const QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT %1 INTO \"%2\" DEFAULT VALUES").arg(conflict, table)
        : QStringLiteral("INSERT %1 INTO \"%2\" (%3) VALUES (%4)")
              .arg(conflict, table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    execute(sql, args);
    // When "OR IGNORE" skips the row, this is still the rowid of an earlier successful insert.
    return lastInsertId();
}

qint64 Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Connection::userVersion()
{
    return static_cast<int>(query(QStringLiteral("PRAGMA user_version")).front().values().front().second.toLongLong());
}

void Connection::setUserVersion(int version)
{
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void Connection::backupTo(const QString& path)
{
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(
        path.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", m_db, "main");
        if (!backup) {
            // A failed start leaves its error on the target handle, not on the source.
            rc = sqlite3_errcode(target);
        } else {
            // One step: the source connection is this thread's, so nothing writes meanwhile.
            sqlite3_backup_step(backup, -1);
            rc = sqlite3_backup_finish(backup);
        }
    }
    const QString message = QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(target);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot copy the database to %1: %2").arg(path, message), rc);
}

QString Connection::damage()
{
    // At most a few lines: a badly damaged file can name thousands of problems.
    const SqlRows rows = query(QStringLiteral("PRAGMA quick_check(5)"));
    QStringList problems;
    for (const SqlRow& row : rows) {
        const QString line = row.values().empty() ? QString() : row.values().front().second.toString();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    return problems.join(QLatin1Char('\n'));
}

bool Connection::hasTable(const QString& table)
{
    // The comparison is case-sensitive, unlike SQLite's own table lookup: "room" does not find a
    // table created as "Room".
    return !query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}).empty();
}

QStringList Connection::columnNames(const QString& table)
{
    QStringList names;
    for (const SqlRow& row : query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

void Connection::rollbackQuietly()
{
    // Some errors make SQLite roll back by itself, and a second ROLLBACK would then fail. The
    // result is ignored so that transaction can rethrow the original exception.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

MemoryStatementJournals::MemoryStatementJournals(Connection& connection)
    : m_connection(connection)
{
    m_connection.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
}

MemoryStatementJournals::~MemoryStatementJournals()
{
    try {
        // Sets the default, not the earlier value, so two of these must not be nested on one
        // connection: the inner one would end the outer one's effect.
        m_connection.exec(QStringLiteral("PRAGMA temp_store = DEFAULT"));
    } catch (const DbError&) {
        // Still inside a transaction that failed to roll back: the store stays in
        // memory, which changes no result.
    }
}
