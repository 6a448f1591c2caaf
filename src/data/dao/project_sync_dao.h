#pragma once

#include "ground/date_time_value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class Connection;
class DatabaseProvider;
struct ProjectFields;

// The change marks an upload carries and clears.
class ProjectSyncDao {
public:
    explicit ProjectSyncDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    // After the server took the project: in one job, the server's copy is noted as
    // the version sent, and the project's mark is cleared only while it is still
    // edited at that version (one statement tests and clears, touching no other
    // column); then the incomes and expenses sent are marked synced unless changed
    // after the upload began. Gives whether the project's mark was cleared.
    QCoro::Task<bool> markUploaded(
        QString projectUUID, qint64 version, QStringList incomes, QStringList expenses, DateTimeValue uploadStart);
    static bool markUploaded(Connection& c, const QString& projectUUID, qint64 version, const QStringList& incomes,
        const QStringList& expenses, const DateTimeValue& uploadStart);

    // Marks the project edited as ProjectEntity::save does (flag, next version, update
    // time), for a user's write of one of its documents in the caller's transaction: the
    // next upload carries the change and a download does not overwrite it. The sync
    // merge writes documents itself and never calls this.
    static void markEdited(Connection& c, const QString& projectUUID);

    // For every write of a project row changed here (isEdited > 0): the version goes
    // above the stored one, even when the copy written was read before a later save or
    // a document's mark raised it. An upload clears the mark only at the version it
    // sent, so a change made while it was on its way keeps its mark, and the server,
    // which keeps the higher version, never gets a lower one. Inside the caller's
    // transaction; a row without id, or not stored, is left as it is.
    static void raiseVersion(Connection& c, ProjectFields& project);

    // The version of the server's copy that the project of that uuid was last brought
    // level with (stored by a download, or sent by an accepted upload); none when not
    // known. Inside the caller's transaction.
    static std::optional<qint64> syncBase(Connection& c, const QString& projectUUID);
    static void setSyncBase(Connection& c, const QString& projectUUID, qint64 version);
    static void dropSyncBase(Connection& c, const QString& projectUUID);

    // The uuids of the projects that hold an income or expense edited here and not sent.
    QCoro::Task<QStringList> projectsWithEditedFinance();

    // Removes from the picture folder the files of the program's own picture names
    // ("<uuid> - <number>.<ext>") that no project, room or expense names and that were
    // written before `writtenBefore`: what a download stopped before its page was stored
    // left behind. One job on the database worker, so no page being merged meanwhile
    // (whose pictures are written inside its job) loses one. Gives the names removed.
    QCoro::Task<QStringList> removeOrphanPictures(QString folder, QDateTime writtenBefore);

private:
    DatabaseProvider& m_provider;
};
