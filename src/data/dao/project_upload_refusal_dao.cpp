/*
 * Remembers which project uploads the server turned down, one row per project uuid, so that
 * uploads can skip them. A new refusal replaces the earlier row for its uuid by delete and insert
 * in one transaction, while reading first prunes rows whose project is gone, in the same job.
 * Uuids are compared without regard to case throughout, and the database work runs as jobs on the
 * provider.
 */
#include "data/dao/project_upload_refusal_dao.h"

#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/sql_row.h"

#include <QVariant>

namespace {
QString table()
{
    return QString::fromLatin1(ProjectUploadRefusalDao::kTable);
}

// Columns are looked up by name, so the order that SELECT * returns them in does not matter.
ProjectUploadRefusalDao::Refusal refusalOf(const SqlRow& row)
{
    ProjectUploadRefusalDao::Refusal refusal;
    refusal.uuid = row.value(QStringLiteral("uuid")).toString();
    refusal.version = row.value(QStringLiteral("version")).toLongLong();
    refusal.dateUpdate = row.value(QStringLiteral("dateUpdate")).toString();
    refusal.status = row.value(QStringLiteral("status")).toInt();
    refusal.program = row.value(QStringLiteral("program")).toString();
    refusal.bytes = row.value(QStringLiteral("bytes")).toLongLong();
    return refusal;
}
} // namespace

QCoro::Task<QList<ProjectUploadRefusalDao::Refusal>> ProjectUploadRefusalDao::all()
{
    return m_provider.run([](Connection& c) {
        // The refusals of projects deleted since are of no use any more.
        c.execute(QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM Project P WHERE P.uuid = %1.uuid "
                                 "COLLATE NOCASE)")
                      .arg(table()));
        QList<Refusal> list;
        for (const SqlRow& row : c.query(QStringLiteral("SELECT * FROM %1").arg(table())))
            list << refusalOf(row);
        return list;
    });
}

QCoro::Task<> ProjectUploadRefusalDao::note(Refusal refusal)
{
    // The refusal is captured by value because the job can outlive this call. The transaction
    // keeps the delete and insert together, so a failed insert does not lose the earlier refusal.
    return m_provider.run(
        [refusal](Connection& c) { c.transaction([&refusal](Connection& t) { noteIn(t, refusal); }); });
}

void ProjectUploadRefusalDao::noteIn(Connection& c, const Refusal& refusal)
{
    // Deleting first makes the insert a replacement: noting "AB" also removes a row stored as
    // "ab".
    c.execute(QStringLiteral("DELETE FROM %1 WHERE uuid = ? COLLATE NOCASE").arg(table()), {refusal.uuid});
    c.execute(
        QStringLiteral("INSERT INTO %1(uuid, version, dateUpdate, status, program, bytes) VALUES(?, ?, ?, ?, ?, ?)")
            .arg(table()),
        {refusal.uuid, QVariant::fromValue<qint64>(refusal.version), refusal.dateUpdate, refusal.status,
            refusal.program, QVariant::fromValue<qint64>(refusal.bytes)});
}

QCoro::Task<> ProjectUploadRefusalDao::forget(QStringList uuids)
{
    // An empty list runs no statement, and a uuid without a row deletes nothing.
    return m_provider.run([uuids](Connection& c) {
        for (const QString& uuid : uuids)
            c.execute(QStringLiteral("DELETE FROM %1 WHERE uuid = ? COLLATE NOCASE").arg(table()), {uuid});
    });
}
