#pragma once

#include <QString>

#include <QCoroTask>

#include <exception>
#include <optional>

class AppLocalizations;
class DatabaseProvider;
struct DatabasePaths;

// Why the main database cannot be used, in terms the user can act on.
struct DatabaseProblem {
    enum class Cause {
        Permission, // the file or its folder may not be written
        Folder, // a folder stands where the file should be
        SeedMissing, // no file yet and the copy shipped with the program is gone
        Damaged, // not a database, or a damaged one
        TooOld, // made by an earlier version whose upgrade failed
        NoSpace, // the disk is full
        TooNew, // made by a newer version of the program
        Other,
    };
    Cause cause = Cause::Other;
    QString file; // the file the problem is about
    QString details; // the technical text, for the log and for Other
    int version = 0; // TooNew: the file's schema version

    bool operator==(const DatabaseProblem&) const = default;
};

// Looks at the files before anything is opened or written: a folder in the file's
// place, missing permissions, a missing seed, a file that is not a database or one
// made by a newer version.
std::optional<DatabaseProblem> inspectDatabaseFiles(const DatabasePaths& paths);

// The cause of a failed open, read from the error and the file's header.
DatabaseProblem explainDatabaseError(const DatabasePaths& paths, const std::exception& error);

// The cause a system error number names (no space, no permission), or Other.
DatabaseProblem::Cause causeOfSystemError(int systemError);

// Start-up's open of the main database: the inspection, the open, then SQLite's quick
// check of every page. A problem found by the inspection stops before anything is
// written.
QCoro::Task<std::optional<DatabaseProblem>> openMainDatabase(DatabaseProvider& provider);

// The message shown to the user: the file and the cause, in the catalogue's language.
QString databaseProblemText(const DatabaseProblem& problem, const AppLocalizations& l10n);
