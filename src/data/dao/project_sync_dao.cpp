/*
 * Keeps the marks that tell which projects, incomes and expenses still have to be uploaded. A
 * local write sets the project's mark and raises its version; an accepted upload records the
 * version sent as the sync base and clears the mark only if that version is still the stored one.
 * The static methods work on the caller's connection, and the coroutines wrap such work into one
 * job for the provider. A separate job removes picture files that no row names.
 */
#include "data/dao/project_sync_dao.h"

#include "data/dao/record_statements.h"
#include "data/dao/sync_base_dao.h"
#include "data/dao/synced_marks.h"
#include "data/sqlite/database_provider.h"
#include "domain/entities/project_entity.h"
#include "ground/photo_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

bool ProjectSyncDao::markUploaded(Connection& c, const QString& projectUUID, qint64 version, const QStringList& incomes,
    const QStringList& expenses, const DateTimeValue& uploadStart)
{
    // If version 5 was sent and a later edit made it 6, "version = 5" matches no row: the mark
    // stays and the result is false.
    static const QString clear = QStringLiteral("UPDATE Project SET isEdited = 0 WHERE ") + RecordStatements::kUuidLike
        + QStringLiteral(" AND isEdited > 0 AND version = ?");
    bool cleared = false;
    // The base is set whether or not the mark is cleared below, because the server holds the sent
    // version even when the local row has moved on.
    if (!projectUUID.isEmpty())
        setSyncBase(c, projectUUID, version);
    if (!projectUUID.isEmpty())
        cleared
            = c.execute(clear, {RecordStatements::escapeLike(projectUUID), QVariant::fromValue<qint64>(version)}) > 0;
    // Incomes and expenses are marked even when the project uuid is empty or its mark stayed; they
    // depend on their own update time.
    SyncedMarks::run(c, SyncedMarks::statements(QStringLiteral("Income"), incomes, uploadStart));
    SyncedMarks::run(c, SyncedMarks::statements(QStringLiteral("Expense"), expenses, uploadStart));
    return cleared;
}

std::optional<qint64> ProjectSyncDao::syncBase(Connection& c, const QString& projectUUID)
{
    return SyncBaseDao::version(c, SyncBaseDao::Kind::project, projectUUID);
}

void ProjectSyncDao::setSyncBase(Connection& c, const QString& projectUUID, qint64 version)
{
    SyncBaseDao::set(c, SyncBaseDao::Kind::project, projectUUID, version);
}

void ProjectSyncDao::dropSyncBase(Connection& c, const QString& projectUUID)
{
    SyncBaseDao::drop(c, SyncBaseDao::Kind::project, projectUUID);
}

void ProjectSyncDao::markEdited(Connection& c, const QString& projectUUID)
{
    // The version is raised inside the statement, so no earlier read can make it stale: 4 becomes
    // 5, and NULL becomes 1.
    static const QString mark
        = QStringLiteral("UPDATE Project SET isEdited = 1, version = COALESCE(version, 0) + 1, dateUpdate = ? WHERE ")
        + RecordStatements::kUuidLike;
    if (!projectUUID.isEmpty())
        c.execute(mark, {dateTimeToText(DateTimeValue::now()), RecordStatements::escapeLike(projectUUID)});
}

void ProjectSyncDao::raiseVersion(Connection& c, ProjectFields& project)
{
    // A row that is not marked edited keeps the version it brings.
    if (!project.id || project.isEdited <= 0)
        return;
    const SqlRows rows = c.query(
        QStringLiteral("SELECT version FROM Project WHERE id = ?"), {QVariant::fromValue<qint64>(*project.id)});
    if (rows.empty())
        return;
    // A NULL version reads as 0. With 5 stored, a copy holding 3 or 5 is written as 6, and one
    // already at 6 stays at 6.
    const qint64 stored = rows.front().value(QStringLiteral("version")).toLongLong();
    if (project.version <= stored)
        project.version = stored + 1;
}

QCoro::Task<bool> ProjectSyncDao::markUploaded(
    QString projectUUID, qint64 version, QStringList incomes, QStringList expenses, DateTimeValue uploadStart)
{
    // The job gets its own copies of the arguments, since it may run after this call has returned.
    return m_provider.run(
        [=](Connection& c) { return markUploaded(c, projectUUID, version, incomes, expenses, uploadStart); });
}

QCoro::Task<QStringList> ProjectSyncDao::projectsWithEditedFinance()
{
    return m_provider.run([](Connection& c) {
        QStringList uuids;
        // UNION drops duplicates, so a project with both an edited income and an edited expense is
        // listed once.
        for (const SqlRow& row : c.query(QStringLiteral("SELECT projectUUID FROM Income WHERE isEdited = 1 UNION "
                                                        "SELECT projectUUID FROM Expense WHERE isEdited = 1")))
            uuids << row.value(QStringLiteral("projectUUID")).toString();
        return uuids;
    });
}

QCoro::Task<QStringList> ProjectSyncDao::removeOrphanPictures(QString folder, QDateTime writtenBefore)
{
    return m_provider.run([folder, writtenBefore](Connection& c) {
        QStringList removed;
        // An empty path would make QDir mean the working directory, whose files must not be swept.
        if (folder.isEmpty() || !QDir(folder).exists())
            return removed;
        static const QRegularExpression own(QStringLiteral(
            "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12} - [0-9]+\\.[A-Za-z0-9]+$"));
        QSet<QString> named;
        // The result column takes its name from the first SELECT, so "name" serves all three
        // tables. Stored values are cut to their short names to compare with bare file names.
        for (const SqlRow& row : c.query(QStringLiteral("SELECT photo AS name FROM Project UNION "
                                                        "SELECT photo FROM Room UNION SELECT photoPath FROM Expense")))
            named.insert(PhotoFile::shortName(row.value(QStringLiteral("name")).toString()));
        const QDir dir(folder);
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
            const QString name = file.fileName();
            // A file written exactly at the limit is kept, as is one whose name does not fit the
            // pattern.
            if (!own.match(name).hasMatch() || named.contains(name) || file.lastModified() >= writtenBefore)
                continue;
            if (QFile::remove(file.filePath()))
                removed << name;
        }
        return removed;
    });
}
