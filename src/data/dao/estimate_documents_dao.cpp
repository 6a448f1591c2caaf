/*
 * Stores acts, reworks and invoices in one pattern: the document is numbered and inserted (or
 * updated, for an existing act or rework), its works or materials are linked to it, and it is
 * written a second time with its totals. The first write has to come before the links, since they
 * need the document's identity, and the totals of acts and reworks have to come after them, since
 * they are read back from the linked rows. Each public method passes its arguments to a job that
 * runs these steps in one transaction on the provider's connection.
 */
#include "data/dao/estimate_documents_dao.h"

#include "data/dao/connection_records.h"
#include "data/dao/project_sync_dao.h"
#include "data/mappers/mapper.h"
#include "data/sqlite/database_provider.h"
#include "domain/entities/work_price.h"
#include "ground/date_time_value.h"

#include <stdexcept>

namespace {

using ConnectionRecords::idValue;
using ConnectionRecords::insertRow;
using ConnectionRecords::readEntities;
using ConnectionRecords::updateRow;

// The highest number among the rows of `table` that match, plus one; 1 when none.
qint64 nextNumber(Connection& c, const QString& table, const QString& where, const QVariantList& args)
{
    const SqlRows rows
        = c.query(QStringLiteral("SELECT MAX(\"number\") AS n FROM \"%1\" WHERE %2").arg(table, where), args);
    // MAX over no rows still gives one row, holding NULL, so the null check is what catches a
    // project's first document. Numbers 1, 2 and 5 give 6: gaps are not filled, but the highest
    // number is given out again once its row is deleted.
    if (rows.empty() || rows.front().value(QStringLiteral("n")).isNull())
        return 1;
    return rows.front().value(QStringLiteral("n")).toLongLong() + 1;
}

qint64 requireId(const WorkEntity& work)
{
    // By this point the act and perhaps some links are already written, so the exception has to
    // leave the transaction for them to be undone.
    if (!work.id || *work.id < 1)
        throw std::runtime_error("a work without a row id cannot be linked");
    return *work.id;
}

ReportEntity storeReportIn(Connection& c, ReportEntity report, const QList<WorkEntity>& works,
    const QString& projectUUID, bool isExec, const ProjectEntity& project)
{
    report.save();
    // An act always belongs to the project it is made in: one stored without the link
    // would show in no list and never go up with its project.
    if (report.projectUUID.value_or(QString()).isEmpty())
        report.projectUUID = projectUUID;
    // The number is sought under the project passed in, even when the act already carries another
    // project's uuid. An act with no isExec value counts as a client act.
    const QString table = ReportFields::definition().table();
    if (!report.id || *report.id < 1) {
        // Acts of the other kind are numbered on their own.
        const QString kind
            = isExec ? QStringLiteral("COALESCE(\"isExec\", 0) <> 0") : QStringLiteral("COALESCE(\"isExec\", 0) <> 1");
        report.number = nextNumber(c, table, QStringLiteral("\"projectUUID\" = ? AND ") + kind, {projectUUID});
        report.id = insertRow(c, report);
    } else {
        updateRow(c, report);
    }
    const QString workTable = WorkFields::definition().table();
    const QString link = isExec
        ? QStringLiteral("UPDATE \"%1\" SET \"reportExec\" = ?, \"reportUUIDExec\" = ? WHERE id = ?")
        : QStringLiteral("UPDATE \"%1\" SET \"report\" = ?, \"reportUUID\" = ? WHERE id = ?");
    for (const WorkEntity& work : works)
        c.execute(link.arg(workTable), {idValue(*report.id), *report.uuid, idValue(requireId(work))});
    // Read after the links are written, so the totals cover works linked by earlier calls too:
    // adding one work to an act that holds two gives a count of 3.
    const QList<WorkEntity> linked = readEntities<WorkEntity>(c,
        isExec ? QStringLiteral(" WHERE \"reportUUIDExec\" = ? ORDER BY id")
               : QStringLiteral(" WHERE \"reportUUID\" = ? ORDER BY id"),
        {*report.uuid});
    double sum = 0.0;
    for (const WorkEntity& work : linked)
        sum += work.count.value_or(0.0) * getWorkPrice(work, project, isExec);
    report.workCount = linked.size();
    report.workSum = sum;
    updateRow(c, report);
    ProjectSyncDao::markEdited(c, report.projectUUID.value_or(projectUUID));
    return report;
}

ReworkEntity storeReworkIn(
    Connection& c, ReworkEntity rework, const QList<WorkEntity>& works, const QString& projectUUID)
{
    rework.save();
    if (!rework.id || *rework.id < 1) {
        rework.number
            = nextNumber(c, ReworkFields::definition().table(), QStringLiteral("\"projectUUID\" = ?"), {projectUUID});
        rework.id = insertRow(c, rework);
    } else {
        updateRow(c, rework);
    }
    for (const WorkEntity& work : works) {
        if (!work.uuid || work.uuid->isEmpty())
            throw std::runtime_error("a work without a uuid cannot join a rework");
        // Lines added earlier in this loop are seen as well, so a work listed twice still gets one
        // line.
        const bool present = !c.query(QStringLiteral("SELECT 1 FROM ReworkWork WHERE reworkUUID = ? AND workUUID = ?"),
                                   {*rework.uuid, *work.uuid})
                                  .empty();
        if (present)
            continue;
        SqlRow line;
        line.set(QStringLiteral("reworkUUID"), *rework.uuid);
        line.set(QStringLiteral("workUUID"), *work.uuid);
        line.set(QStringLiteral("dateCreate"), dateTimeToText(DateTimeValue::now()));
        c.insert(QStringLiteral("ReworkWork"), line);
    }
    // The works are selected by membership, so each row counts once, and a line whose work no
    // longer exists adds nothing to the totals.
    const QList<WorkEntity> lines = readEntities<WorkEntity>(c,
        QStringLiteral(" WHERE \"uuid\" IN (SELECT workUUID FROM ReworkWork WHERE reworkUUID = ?) ORDER BY id"),
        {*rework.uuid});
    // An absent count or price makes the work worth 0: 3 at 100 plus 2 without a price gives 300.
    double sum = 0.0;
    for (const WorkEntity& work : lines)
        sum += work.count.value_or(0.0) * work.price.value_or(0.0);
    rework.workCount = lines.size();
    rework.workSum = sum;
    updateRow(c, rework);
    return rework;
}

EstimateDocumentsDao::AccountResult storeAccountIn(
    Connection& c, AccountEntity account, QList<MaterialGroupEntity> groups, const QString& numberingProjectUUID)
{
    // Taken before the insert, so the invoice's own row can't affect its number. There is no
    // update path here: each call adds an invoice.
    account.number = nextNumber(
        c, AccountFields::definition().table(), QStringLiteral("\"projectUUID\" = ?"), {numberingProjectUUID});
    account.id = insertRow(c, account);
    const QString uuid = account.uuid.value_or(QString());
    const QString link = QStringLiteral("UPDATE \"%1\" SET \"account\" = ?, \"accountUUID\" = ? WHERE id = ?")
                             .arg(MaterialFields::definition().table());
    double sum = 0.0;
    for (MaterialGroupEntity& group : groups) {
        group.accountUUID = uuid;
        for (MaterialEntity& material : group.materials) {
            if (!material.id || *material.id < 1)
                throw std::runtime_error("a material without a row id cannot join an invoice");
            // The copies in memory get the same link as the rows, so the returned groups match the
            // database without being read again.
            material.account = account.id;
            material.accountUUID = uuid;
            c.execute(link, {idValue(*account.id), uuid, idValue(*material.id)});
        }
        // The group's sum is used as it arrives; it is not worked out again from its materials.
        sum += group.sum;
    }
    // This counts groups, not materials: two groups of three materials each give 2.
    account.materialCount = groups.size();
    account.materialSum = sum;
    updateRow(c, account);
    // The project marked is the invoice's own, which may differ from the one it is numbered in;
    // the latter is used only when the invoice names none.
    ProjectSyncDao::markEdited(c, account.projectUUID.value_or(numberingProjectUUID));
    return {account, groups};
}

// Jobs are built here, outside any co_await expression.
QCoro::Task<ReportEntity> reportJob(DatabaseProvider& provider, ReportEntity report, QList<WorkEntity> works,
    QString projectUUID, bool isExec, ProjectEntity project)
{
    // This function isn't a coroutine, so its parameters are gone once it returns the task; the
    // job therefore keeps copies. The inner lambda may use references because the transaction
    // finishes within the job.
    return provider.run([report, works, projectUUID, isExec, project](Connection& c) {
        return c.transaction(
            [&](Connection& t) { return storeReportIn(t, report, works, projectUUID, isExec, project); });
    });
}

QCoro::Task<ReworkEntity> reworkJob(
    DatabaseProvider& provider, ReworkEntity rework, QList<WorkEntity> works, QString projectUUID)
{
    return provider.run([rework, works, projectUUID](Connection& c) {
        return c.transaction([&](Connection& t) { return storeReworkIn(t, rework, works, projectUUID); });
    });
}

QCoro::Task<EstimateDocumentsDao::AccountResult> accountJob(
    DatabaseProvider& provider, AccountEntity account, QList<MaterialGroupEntity> groups, QString projectUUID)
{
    return provider.run([account, groups, projectUUID](Connection& c) {
        return c.transaction([&](Connection& t) { return storeAccountIn(t, account, groups, projectUUID); });
    });
}

} // namespace

QCoro::Task<ReportEntity> EstimateDocumentsDao::storeReport(
    ReportEntity report, QList<WorkEntity> works, QString projectUUID, bool isExec, ProjectEntity project)
{
    return reportJob(
        m_provider, std::move(report), std::move(works), std::move(projectUUID), isExec, std::move(project));
}

QCoro::Task<ReworkEntity> EstimateDocumentsDao::storeRework(
    ReworkEntity rework, QList<WorkEntity> works, QString projectUUID)
{
    return reworkJob(m_provider, std::move(rework), std::move(works), std::move(projectUUID));
}

QCoro::Task<EstimateDocumentsDao::AccountResult> EstimateDocumentsDao::storeAccount(
    AccountEntity account, QList<MaterialGroupEntity> groups, QString numberingProjectUUID)
{
    return accountJob(m_provider, std::move(account), std::move(groups), std::move(numberingProjectUUID));
}
