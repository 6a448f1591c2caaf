#pragma once

#include "data/sqlite/sql_row.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// A failure reported by SQLite, with its result code and the file it concerns.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, int code)
        : std::runtime_error(message.toStdString())
        , m_code(code)
    {
    }
    int code() const { return m_code; }
    bool isConstraint() const;

private:
    int m_code;
};

// The one SQLite connection. It is used only on the database worker thread (see
// Database::run); every value goes in as a bound parameter.
class Connection {
public:
    // Opens (and creates, when missing) the file; throws DbError.
    static std::unique_ptr<Connection> open(const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& path() const { return m_path; }

    // Runs one or more statements without parameters (schema, pragmas).
    void exec(const QString& sql);
    // Runs one statement and returns every row.
    SqlRows query(const QString& sql, const QVariantList& args = {});
    // Runs one statement and hands each row to `visit` as it is read. The row is
    // refilled in place for the next one (copy it to keep it): long lists read into
    // records this way allocate no row of their own.
    void eachRow(const QString& sql, const QVariantList& args, const std::function<void(const SqlRow&)>& visit);
    // Runs one statement that returns no rows; gives the number of rows changed.
    qint64 execute(const QString& sql, const QVariantList& args = {});
    // INSERT of the row's columns into the table; table and column names must be
    // our own constants. conflict is an optional "OR IGNORE"/"OR REPLACE" clause.
    qint64 insert(const QString& table, const SqlRow& row, const QString& conflict = {});
    qint64 lastInsertId() const;

    int userVersion();
    void setUserVersion(int version);
    QStringList columnNames(const QString& table);
    // SQLite's own check of every page and index ("PRAGMA quick_check"): empty when the
    // file is sound, else the first problems it names. A file too damaged to check
    // throws DbError.
    QString damage();
    // Whether a table of that name exists.
    bool hasTable(const QString& table);
    // Writes a consistent copy of the whole database to `path` (SQLite's online
    // backup), replacing a file there; throws DbError.
    void backupTo(const QString& path);

    // What rows read earlier are checked against before they are used again: equal
    // stamps of one connection mean that no row was written in between, by this
    // connection or by another one, and that the schema is the same. A write that
    // was rolled back still counts as a change.
    struct ContentStamp {
        quint64 connection = 0; // 0: no stamp
        qint64 changes = 0;
        qint64 dataVersion = 0;
        qint64 schemaVersion = 0;
        bool operator==(const ContentStamp&) const = default;
    };
    ContentStamp contentStamp();

    // How a transaction takes its locks: at the first write, at once for writing, or
    // at once for everything.
    enum class Lock { Deferred, Immediate, Exclusive };

    // Runs fn inside BEGIN [IMMEDIATE|EXCLUSIVE] … COMMIT; any exception rolls back
    // and is rethrown.
    template <typename F>
    auto transaction(F&& fn, Lock lock = Lock::Deferred)
    {
        exec(lock == Lock::Exclusive      ? QStringLiteral("BEGIN EXCLUSIVE")
                : lock == Lock::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                          : QStringLiteral("BEGIN"));
        try {
            if constexpr (std::is_void_v<decltype(fn(*this))>) {
                fn(*this);
                exec(QStringLiteral("COMMIT"));
            } else {
                auto result = fn(*this);
                exec(QStringLiteral("COMMIT"));
                return result;
            }
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }

private:
    // Runs one statement, filling one row in place for each result and handing it to
    // `visit`, which may take it (move it away); the next row is then made afresh.
    void stepRows(const QString& sql, const QVariantList& args, const std::function<void(SqlRow&)>& visit);
    explicit Connection(sqlite3* handle, QString path);
    sqlite3_stmt* prepare(const QString& sql);
    void bindAll(sqlite3_stmt* stmt, const QVariantList& args, const QString& sql);
    [[noreturn]] void fail(const QString& what, int code);
    void rollbackQuietly();

    qint64 pragmaNumber(const QString& pragma);

    sqlite3* m_db = nullptr;
    QString m_path;
    QHash<QString, sqlite3_stmt*> m_statements;
    quint64 m_serial; // tells this connection's stamps from those of any other
};

// For a write job with a savepoint per entry (a catalogue or sync page, an import):
// while it lives, statement journals (what undoes one statement or savepoint inside
// a transaction) stay in memory; on disk every changed page was written to a
// temporary file once more. The rollback journal, which keeps the file sound after a
// crash, is untouched. Only for such jobs: with the memory store on every statement,
// a works search keystroke was measured 2-3 ms slower. Made outside a transaction,
// as SQLite changes the store only there.
class MemoryStatementJournals {
public:
    explicit MemoryStatementJournals(Connection& connection);
    ~MemoryStatementJournals();
    MemoryStatementJournals(const MemoryStatementJournals&) = delete;
    MemoryStatementJournals& operator=(const MemoryStatementJournals&) = delete;

private:
    Connection& m_connection;
};
