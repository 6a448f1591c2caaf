#pragma once

#include "data/sqlite/database.h"
#include "data/sqlite/durable_file.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct DatabasePaths {
    QString documentsDir; // where "tarvik_app.db" lives: the program's own folder
    QString seedPath; // the seed copied in on first start
    QString formerPath; // where the former mobile build kept the file
};

// Owns the one open database: finds the file, moves a file left at the former
// mobile location, seeds a missing file from the installed copy, and opens it at
// the current schema version, running the upgrade callback for older files.
class DatabaseProvider : public QObject {
    Q_OBJECT
public:
    using UpgradeCallback = std::function<void(Connection&, int oldVersion, int newVersion)>;

    static inline const QString kFileName = QStringLiteral("tarvik_app.db");
    // Beside the database during an import: the file it replaces.
    static inline const QString kBeforeImportSuffix = QStringLiteral(".before-import");
    // Beside the database: the lock the running copy of the program holds.
    static inline const QString kLockFileName = QStringLiteral(".tarvik_app.db.lock");

    explicit DatabaseProvider(DatabasePaths paths = defaultPaths(), QObject* parent = nullptr);
    ~DatabaseProvider() override;

    static DatabasePaths defaultPaths();

    // The open database; the first call opens it and callers that arrive meanwhile
    // share that one open. A failed open leaves no handle, so the next call tries again.
    QCoro::Task<std::shared_ptr<Database>> database();

    // Opens the database (or shares the open under way) and runs one job on its
    // worker (see Database::post).
    QCoro::Task<> post(DatabaseJob::Job job);
    // The same for a job with a result; not a coroutine itself, so a caller's job
    // does not instantiate the awaiting machinery.
    template <typename F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F, Connection&>>
    {
        return DatabaseJob::start(std::move(job), [this](DatabaseJob::Job j) { return post(std::move(j)); });
    }
    // File steps and the open, without touching the held handle or anything else of
    // the provider after its first suspension.
    struct Opened {
        std::shared_ptr<Database> database;
        bool restoredFromBackup = false;
    };
    QCoro::Task<Opened> createDatabase();
    // Closes the held database (after its pending jobs); the next database() reopens.
    QCoro::Task<> close();

    QString targetPath() const;
    const DatabasePaths& paths() const { return m_paths; }
    bool isOpen() const { return static_cast<bool>(m_database); }
    // Whether an open found no database but the file an interrupted import had set
    // aside, and put it back.
    bool restoredFromBackup() const { return m_restoredFromBackup; }

    static void onCreate(Connection& connection, int version);
    // Brings an older file to the current version (the upgrade steps by default);
    // tests replace it.
    void setUpgradeCallback(UpgradeCallback callback) { m_onUpgrade = std::move(callback); }
    static void defaultUpgrade(Connection& connection, int oldVersion, int newVersion);

    // Why a file offered to take the database's place cannot, or why a database does
    // not open: checked on a copy before the open database is touched.
    enum class ReplacementProblem {
        None,
        NotADatabase,
        Damaged, // fails SQLite's checks, or a page does not read
        Newer, // of a later schema version than this program's
        Foreign, // not of this program: no version, or no project and room tables
        Altered, // of this program, but its tables were changed by something else
        Unreadable, // a row of a table the program shows does not read (`table` names it)
        Unwritable, // the file or its folder is read-only
        DiskFull,
        Failed, // anything else; the details say what
    };
    struct ReplacementCheck {
        ReplacementProblem problem = ReplacementProblem::None;
        QString details; // SQLite's words, for the log; for an unreadable row, the reader's
        QString table {}; // the table of an unreadable row
    };
    // The copy must pass SQLite's full integrity check, be of this program's schema
    // version or an earlier one (not 0), hold the project and room tables and no
    // trigger of another's, and then take the open's own steps (the upgrade, the
    // look-up indexes) and read as the program reads it: every table the program uses
    // with every column, every row, each row through its table's record definition and
    // every text valid UTF-8 (else the program would show other letters than the file
    // holds). The copy is left at the current
    // version, as the open after the swap would leave it. Runs on the caller's thread.
    static ReplacementCheck checkReplacement(
        const QString& path, const UpgradeCallback& onUpgrade = &DatabaseProvider::defaultUpgrade);
    // What a table's rows are to the user, as one word of the import's refusal:
    // "project", "room", "room_line", "document", "finance", "catalogue_work",
    // "catalogue_material", "stage", "room_preset" or "service".
    static QString recordKindOf(const QString& table);
    // The kind of a failure met while opening or checking a database.
    static ReplacementProblem problemOf(const std::exception& error);

    // Opens an already opened connection at the given version (the versioned-open rule).
    static void openWithVersion(Connection& connection, int version, const UpgradeCallback& onUpgrade);

private:
    // Awaited by callers that arrive while the first open is under way.
    struct OpenSettled {
        DatabaseProvider* provider;
        bool await_ready() const noexcept { return !provider->m_opening; }
        void await_suspend(std::coroutine_handle<> waiter) { provider->m_waiters.push_back(waiter); }
        void await_resume() const noexcept { }
    };

    // Gives whether the file was restored from the one an import had set aside.
    static bool prepareFile(const DatabasePaths& paths);
    static bool prepareFileSteps(const DatabasePaths& paths, const QString& target);
    void wakeWaiters();

    DatabasePaths m_paths;
    std::shared_ptr<Database> m_database;
    bool m_opening = false;
    bool m_restoredFromBackup = false;
    std::exception_ptr m_lastOpenError;
    std::vector<std::coroutine_handle<>> m_waiters;
    UpgradeCallback m_onUpgrade = &DatabaseProvider::defaultUpgrade;
};
