/*
 * Finds out whether the main database can be used and puts a failure into one of a few causes.
 * openMainDatabase() drives it: it inspects the files, opens the database, checks its pages, and
 * closes it again if a problem was found. inspectDatabaseFiles() only reads, so it can run before
 * the open and again from explainDatabaseError(), which narrows a vague error down by the state of
 * the files. databaseProblemText() turns the outcome into the user's message.
 */
#include "core/services/database_check.h"

#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>

namespace {

using Cause = DatabaseProblem::Cause;

// Every SQLite file starts with this text.
const QByteArray kSqliteMagic("SQLite format 3\0", 16);

// The first 100 bytes of the file (the SQLite header); empty when unreadable.
QByteArray headerOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A shorter file gives fewer bytes, so callers have to check the length before indexing.
    return file.read(100);
}

// The schema version kept in the header (big-endian at offset 60).
int headerVersion(const QByteArray& header)
{
    // The version takes up bytes 60 to 63, so 64 bytes are needed. A shorter header gives 0, the
    // same as a database whose version was never set.
    if (header.size() < 64)
        return 0;
    // Read as unsigned, since a plain char of 0x80 or more could be negative and spoil the sum.
    // Bytes 00 00 01 02 give 258.
    const auto* b = reinterpret_cast<const unsigned char*>(header.constData() + 60);
    return static_cast<int>((quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]));
}

// The nearest folder on the way to `path` that exists.
QString nearestExistingFolder(const QString& path)
{
    QDir dir(path);
    while (!dir.exists() && !dir.isRoot()) {
        if (!dir.cdUp())
            break;
    }
    return dir.absolutePath();
}

} // namespace

std::optional<DatabaseProblem> inspectDatabaseFiles(const DatabasePaths& paths)
{
    const QString target = QDir(paths.documentsDir).filePath(DatabaseProvider::kFileName);
    const QFileInfo file(target);
    // Tested first: a folder also exists and may report a size, so it would otherwise go through
    // the file checks below and be named as the wrong cause.
    if (file.isDir())
        return DatabaseProblem {Cause::Folder, target, QStringLiteral("%1 is a folder").arg(target)};
    const QString folder = nearestExistingFolder(paths.documentsDir);
    if (!QFileInfo(folder).isDir())
        return DatabaseProblem {Cause::Other, target, QStringLiteral("%1 is not a folder").arg(folder)};
    if (!QFileInfo(folder).isWritable())
        return DatabaseProblem {Cause::Permission, target, QStringLiteral("%1 is not writable").arg(folder)};
    // An empty file counts as no file and goes on to the checks of what could fill it.
    if (file.exists() && file.size() > 0) {
        if (!file.isWritable())
            return DatabaseProblem {Cause::Permission, target, QStringLiteral("%1 is not writable").arg(target)};
        const QByteArray header = headerOf(target);
        if (!header.startsWith(kSqliteMagic))
            return DatabaseProblem {Cause::Damaged, target, QStringLiteral("%1 is not a database").arg(target)};
        // Opened here, the file would be taken for current and written to.
        if (const int version = headerVersion(header); version > Schema::kVersion)
            return DatabaseProblem {Cause::TooNew, target,
                QStringLiteral("%1 has the schema version %2, newer than %3")
                    .arg(target)
                    .arg(version)
                    .arg(Schema::kVersion),
                version};
        // An equal or older version passes. Upgrading an older file is left to the open, and a
        // failed upgrade is explained afterwards.
        return std::nullopt;
    }
    // No file yet (or the empty one an interrupted copy leaves): the seed fills it,
    // unless the file left by the former build or by an interrupted import does.
    const bool former = !paths.formerPath.isEmpty() && QFileInfo::exists(paths.formerPath);
    // QFileInfo gives size 0 for a missing file, so this one test asks both whether the file is
    // there and whether it holds anything.
    const bool setAside = QFileInfo(target + DatabaseProvider::kBeforeImportSuffix).size() > 0;
    // The seed is required only when neither of the other two sources exists; a missing seed
    // beside one of them is no problem.
    if (!former && !setAside && !QFileInfo::exists(paths.seedPath))
        return DatabaseProblem {
            Cause::SeedMissing, paths.seedPath, QStringLiteral("the seed database %1 is missing").arg(paths.seedPath)};
    return std::nullopt;
}

DatabaseProblem::Cause causeOfSystemError(int systemError)
{
    switch (systemError) {
    // A used-up disk quota counts as a full disk. EDQUOT is not defined on every platform, hence
    // the guard around its case.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return Cause::NoSpace;
    case EACCES:
    case EPERM:
    // A file system mounted read-only is reported like a missing permission.
    case EROFS:
        return Cause::Permission;
    default:
        return Cause::Other;
    }
}

DatabaseProblem explainDatabaseError(const DatabasePaths& paths, const std::exception& error)
{
    // The causes are tried from the most direct evidence to the weakest: the system's error
    // number, SQLite's code, the version in the header, then a fresh inspection. The original
    // error text stays in the details whichever one decides.
    const QString target = QDir(paths.documentsDir).filePath(DatabaseProvider::kFileName);
    const QString details = QString::fromUtf8(error.what());
    if (const auto* file = dynamic_cast<const DatabaseFileError*>(&error)) {
        // A failed copy or rename names its file; the system's reason says why.
        const Cause cause = causeOfSystemError(file->systemError());
        // Other says nothing useful here, so such an error goes on to the tests below.
        if (cause != Cause::Other)
            return {cause, target, details};
    }
    if (const auto* db = dynamic_cast<const DbError*>(&error)) {
        // Extended SQLite codes keep the primary code in the low byte: 1544
        // (SQLITE_READONLY_DIRECTORY) & 0xff is 8, SQLITE_READONLY.
        const int code = db->code() & 0xff;
        if (code == SQLITE_FULL)
            return {Cause::NoSpace, target, details};
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            return {Cause::Damaged, target, details};
        // These codes say that access failed but not why, so the files are looked at first for a
        // more exact cause.
        if (code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_CANTOPEN) {
            if (std::optional<DatabaseProblem> found = inspectDatabaseFiles(paths))
                return {found->cause, found->file, details};
            // SQLITE_CANTOPEN can have reasons other than permissions, so with nothing found it
            // goes on; the other two codes are about permission by themselves.
            if (code != SQLITE_CANTOPEN)
                return {Cause::Permission, target, details};
        }
        const QByteArray header = headerOf(target);
        const int version = headerVersion(header);
        // A valid file still at an older version after a failed open points to an upgrade that did
        // not finish. Version 0 is left out because headerVersion() also gives it for a header too
        // short to read.
        if (header.startsWith(kSqliteMagic) && version > 0 && version < Schema::kVersion)
            return {Cause::TooOld, target, details};
    }
    // Reached by errors that named no cause themselves; the state of the files may still tell, for
    // example a missing seed.
    if (std::optional<DatabaseProblem> found = inspectDatabaseFiles(paths))
        return {found->cause, found->file, details};
    return {Cause::Other, target, details};
}

QCoro::Task<std::optional<DatabaseProblem>> openMainDatabase(DatabaseProvider& provider)
{
    const DatabasePaths paths = provider.paths();
    // Returns before provider.database() is called, so a file that fails the inspection is never
    // opened by this start.
    if (std::optional<DatabaseProblem> problem = inspectDatabaseFiles(paths)) {
        devLog(QStringLiteral("Main"), QStringLiteral("the database cannot be used: ") + problem->details);
        co_return problem;
    }
    // Declared outside the try because C++ allows no co_await in a catch handler: the handler only
    // records the problem, and the close is awaited after it.
    std::optional<DatabaseProblem> problem;
    try {
        auto db = co_await provider.database();
        devLog(QStringLiteral("Main"), QStringLiteral("database: ") + db->path());
        // Reading the schema alone passes a file whose pages are damaged; every list
        // would then fail on its own. Checked once here instead.
        auto checking = db->run([](Connection& c) { return c.damage(); });
        const QString damage = co_await std::move(checking);
        // An empty text means the check found nothing; otherwise the text becomes the technical
        // details.
        if (!damage.isEmpty())
            problem = DatabaseProblem {Cause::Damaged, db->path(), damage};
    } catch (const std::exception& e) {
        // The explanation looks at the files again, as the failed open left them.
        problem = explainDatabaseError(paths, e);
    }
    // Nothing goes on with a file that failed its check.
    if (problem && provider.isOpen())
        co_await provider.close();
    if (problem)
        devLog(QStringLiteral("Main"), QStringLiteral("the database could not be opened: ") + problem->details);
    co_return problem;
}

QString databaseProblemText(const DatabaseProblem& problem, const AppLocalizations& l10n)
{
    QString cause;
    // There is no default: a cause added to the enum needs its own case here, or the message is
    // built with an empty cause.
    switch (problem.cause) {
    case Cause::Permission:
        cause = l10n.database_cause_permission();
        break;
    case Cause::Folder:
        cause = l10n.database_cause_folder();
        break;
    case Cause::SeedMissing:
        cause = l10n.database_cause_seed_missing();
        break;
    case Cause::Damaged:
        cause = l10n.database_cause_damaged();
        break;
    case Cause::TooOld:
        cause = l10n.database_cause_too_old();
        break;
    case Cause::NoSpace:
        cause = l10n.database_cause_no_space();
        break;
    case Cause::TooNew:
        cause = l10n.database_cause_too_new(QString::number(problem.version));
        break;
    case Cause::Other:
        // Other has no sentence in the catalogue, so the technical text is shown as it is.
        cause = problem.details;
        break;
    }
    return l10n.database_open_failed(QDir::toNativeSeparators(problem.file), cause);
}
