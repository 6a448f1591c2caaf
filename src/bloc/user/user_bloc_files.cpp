// The export and the import of the whole database file.
#include "bloc/user/user_bloc.h"

#include "core/helpers/file_save_helper.h"
#include "core/services/interface_texts.h"
#include "core/services/open_file_dialog.h"
#include "core/services/save_dialog.h"
#include "core/services/share_sheet.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/durable_file.h"
#include "ground/dev_log.h"
#include "ground/own_folder.h"
#include "l10n/app_localizations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRect>
#include <QStandardPaths>
#include <QtConcurrent>

#include <QCoroFuture>

namespace {
const QString kUserBlocFilesTag = QStringLiteral("UserBloc");

QString exportTitle()
{
    return QStringLiteral("Database export ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(".db");
}

// Runs after the handler has returned; a failure of the sheet is shown as the
// export's error (the user asked for it and would otherwise see nothing happen).
QCoro::Task<> shareDetached(QPointer<UserBloc> bloc, std::shared_ptr<ShareSheet> share, QString path, QRect origin)
{
    const QString subject = exportTitle();
    const QString text = exportTitle();
    const QStringList paths(path); // not braced inside the co_await (g++ 12)
    QString failure;
    try {
        co_await share->shareFiles(paths, subject, text, origin);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure.isEmpty())
        co_return;
    devLog(kUserBlocFilesTag, QStringLiteral("database export failed: ") + failure);
    if (bloc)
        bloc->reportExportFailure(failure);
}

// Where the copy handed to the share sheet is written: a folder of its own, so the
// file manager a desktop opens shows that one file, replaced by each export.
QString exportFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("database-export"));
}

// Why a file cannot take the database's place, in the user's words.
QString replacementReason(const DatabaseProvider::ReplacementCheck& check, const AppLocalizations& l)
{
    using Problem = DatabaseProvider::ReplacementProblem;
    switch (check.problem) {
    case Problem::Unreadable:
        // Which kind of record; the table, row and column go to the log.
        return l.import_db_row_unreadable(l.import_db_record_kind(DatabaseProvider::recordKindOf(check.table)));
    case Problem::NotADatabase:
        return l.import_db_not_database();
    case Problem::Damaged:
        return l.import_db_damaged();
    case Problem::Newer:
        return l.import_db_newer();
    case Problem::Foreign:
        return l.import_db_foreign();
    case Problem::Altered:
        return l.import_db_altered();
    case Problem::Unwritable:
        return l.import_db_unwritable();
    case Problem::DiskFull:
        return l.import_db_disk_full();
    case Problem::None:
    case Problem::Failed:
        break;
    }
    return l.import_db_open_failed();
}

// The chosen file as the user names it in a message: its name, not its folders.
QString shownName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// A refused import in the user's words: the reason, and that the program's data are
// as they were.
QString refusal(const QString& reason, const AppLocalizations& l)
{
    return l.import_db_error(reason + QLatin1Char(' ') + l.import_db_nothing_changed());
}

// Copies the chosen file beside the database, synced to disk, and checks the copy;
// empty on success, else the reason for the user (the technical one goes to the log).
QString stageCopy(const QString& chosen, const QString& staged, const AppLocalizations& l)
{
    QFile source(chosen);
    if (!source.open(QIODevice::ReadOnly)) {
        devLog(kUserBlocFilesTag, QStringLiteral("database import: %1: %2").arg(chosen, source.errorString()));
        return l.user_db_copy_failed(shownName(chosen));
    }
    // Anything but an SQLite file would leave the program without its data.
    if (source.read(16) != QByteArray("SQLite format 3\0", 16))
        return l.user_db_file_unsuitable(shownName(chosen));
    source.close();
    QFile::remove(staged);
    try {
        DurableFile::copy(chosen, staged);
        // Only its owner reads the database (the open keeps it so).
        QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner);
    } catch (const DatabaseFileError& error) {
        devLog(kUserBlocFilesTag, QStringLiteral("database import: ") + QString::fromUtf8(error.what()));
        QFile::remove(staged);
        return l.user_db_copy_failed(shownName(chosen));
    }
    const DatabaseProvider::ReplacementCheck check = DatabaseProvider::checkReplacement(staged);
    if (check.problem == DatabaseProvider::ReplacementProblem::None)
        return {};
    devLog(kUserBlocFilesTag, QStringLiteral("database import refused: %1: %2").arg(chosen, check.details));
    QFile::remove(staged);
    return replacementReason(check, l);
}

// Where an older file set aside by an earlier import goes, so that this import never
// deletes it: beside it, named by the time it is moved.
QString keptAsidePath(const QString& previous)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = previous + QLatin1Char('.') + stamp;
    for (int n = 2; QFile::exists(path); ++n)
        path = previous + QLatin1Char('.') + stamp + QLatin1Char('-') + QString::number(n);
    return path;
}

QString reasonOf(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}
} // namespace

void UserBloc::setFileServices(FileServices services)
{
    m_files = std::move(services);
}

QString UserBloc::databasePath() const
{
    if (m_files.database)
        return m_files.database->targetPath();
    return QDir(OwnFolder::path()).filePath(DatabaseProvider::kFileName);
}

QCoro::Task<> UserBloc::on(DatabaseExportEvent e)
{
    if (m_files.save && m_files.database) {
        co_await exportToChosenFile();
        co_return;
    }
    if (!m_files.share) {
        devLog(kUserBlocFilesTag, QStringLiteral("database export: no share sheet"));
        reportExportFailure(QStringLiteral("no share sheet"));
        co_return;
    }
    const QRect origin(0, 0, e.screenSize.width(), e.screenSize.height() / 2);
    if (!m_files.database) {
        shareDetached(this, m_files.share, databasePath(), origin);
        co_return;
    }
    const QString folder = exportFolder();
    const QString snapshot = QDir(folder).filePath(DatabaseProvider::kFileName);
    if (!QDir().mkpath(folder)) {
        reportExportFailure(QStringLiteral("cannot create %1").arg(folder));
        co_return;
    }
    if (!co_await writeDatabaseCopy(snapshot))
        co_return;
    shareDetached(this, m_files.share, snapshot, origin);
}

QCoro::Task<bool> UserBloc::writeDatabaseCopy(QString target)
{
    // Never the live file: a sync or a timer may write to it meanwhile, and its latest
    // writes may still sit in the journal. SQLite's backup gives one consistent file,
    // written beside its final name and then moved there, so a failure leaves no half
    // file under that name.
    const QString partial = target + QStringLiteral(".partial");
    QString failure;
    try {
        // Named first: a capturing lambda made inside the co_await is destroyed twice (g++ 12).
        DatabaseJob::Job copy = [partial](Connection& connection) {
            QFile::remove(partial);
            connection.backupTo(partial);
        };
        co_await m_files.database->post(std::move(copy));
        // The rename replaces a file already there in one step: removing it first
        // would lose the user's file when the rename fails.
        DurableFile::rename(partial, target);
    } catch (const std::exception& error) {
        failure = reasonOf(error);
    }
    if (failure.isEmpty())
        co_return true;
    QFile::remove(partial);
    devLog(kUserBlocFilesTag, QStringLiteral("database export failed: ") + failure);
    reportExportFailure(failure);
    co_return false;
}

QCoro::Task<> UserBloc::exportToChosenFile()
{
    const QString suggested
        = QStringLiteral("tarvik_%1.db").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm")));
    std::shared_ptr<SaveDialog> dialog = m_files.save;
    const std::optional<QString> chosen = co_await pickSavePath(*dialog, interfaceTexts()->act_save_title(), suggested);
    if (!chosen)
        co_return; // cancelled: nothing written, nothing to say
    const QString target = *chosen;
    if (!co_await writeDatabaseCopy(target))
        co_return;
    devLog(kUserBlocFilesTag, QStringLiteral("database exported to ") + target);
    emitState(DatabaseExportState {interfaceTexts()->user_db_export_saved(QDir::toNativeSeparators(target))});
}

void UserBloc::reportExportFailure(const QString& reason)
{
    emitState(UserErrorState {interfaceTexts()->user_db_export_failed(reason)});
}

QCoro::Task<> UserBloc::on(UserImportDBEvent e)
{
    const std::shared_ptr<const AppLocalizations> l = e.l10n;
    if (!l)
        co_return;
    if (!m_files.open) {
        emitState(UserErrorState {l->import_db_error(l->user_db_file_not_chosen())});
        co_return;
    }
    std::optional<QString> chosen;
    const QString title = l->import_db();
    const QStringList anyFile;
    try {
        chosen = co_await m_files.open->chooseOpenPath(title, anyFile);
    } catch (const std::exception& error) {
        emitState(UserErrorState {l->import_db_error(reasonOf(error))});
        co_return;
    }
    if (!chosen) {
        emitState(UserErrorState {l->import_db_error(l->user_db_file_not_chosen())});
        co_return;
    }
    if (!chosen->endsWith(QLatin1String("db"))) {
        emitState(UserErrorState {refusal(l->user_db_file_unsuitable(shownName(*chosen)), *l)});
        co_return;
    }

    const QString target = databasePath();
    const QString staged = target + QStringLiteral(".import");
    const QString previous = target + DatabaseProvider::kBeforeImportSuffix;
    const QString source = *chosen;
    auto copying = QtConcurrent::run([source, staged, l] { return stageCopy(source, staged, *l); });
    const QString copyError = co_await copying;
    if (!copyError.isEmpty()) {
        emitState(UserErrorState {refusal(copyError, *l)});
        co_return;
    }

    // The connection is closed (after its pending jobs) before its file is swapped,
    // and the old file stays beside the new one until the new one opens. A file an
    // earlier import set aside is kept under another name, never deleted.
    if (m_files.database)
        co_await m_files.database->close();
    const bool hadFile = QFile::exists(target);
    QString swapError;
    try {
        if (QFile::exists(previous))
            DurableFile::rename(previous, keptAsidePath(previous));
        if (hadFile)
            DurableFile::rename(target, previous);
        DurableFile::rename(staged, target);
        DurableFile::syncFolder(QFileInfo(target).absolutePath());
    } catch (const DatabaseFileError& error) {
        devLog(kUserBlocFilesTag, QStringLiteral("database import: ") + QString::fromUtf8(error.what()));
        swapError = l->user_db_replace_failed(shownName(target));
    }
    if (!swapError.isEmpty()) {
        if (hadFile && !QFile::exists(target))
            QFile::rename(previous, target);
        QFile::remove(staged);
        emitState(UserErrorState {refusal(swapError, *l)});
        co_return;
    }
    // The reason is shown in words; SQLite's own (with its statement) goes to the log.
    QString openError;
    if (m_files.database) {
        try {
            co_await m_files.database->database();
        } catch (const std::exception& error) {
            devLog(
                kUserBlocFilesTag, QStringLiteral("database import: the new file does not open: ") + reasonOf(error));
            openError = replacementReason({DatabaseProvider::problemOf(error), {}, {}}, *l);
        }
    }
    if (!openError.isEmpty()) {
        // The chosen file does not open: the previous database comes back.
        co_await m_files.database->close();
        QFile::remove(target);
        if (hadFile)
            QFile::rename(previous, target);
        emitState(UserErrorState {refusal(openError, *l)});
        co_return;
    }
    emitState(DatabaseImportState {l->import_db_success()});
    add(UserRefreshEvent {});
}
