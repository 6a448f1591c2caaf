/*
 * Seeds a database with a project and the documents that the finance figures are worked out from,
 * going through the repositories rather than raw SQL. A project comes first: seedProject gives its
 * id, by which the bloc loads it, and its uuid, by which acts, reworks and invoices refer to it.
 * Each helper waits for its write, so the rows are there when it returns. A bloc that is already
 * loaded shows them only after another init or refresh.
 */
#pragma once

// A stored project for the finance tests, with its acts and invoices, and the means
// to read back what the finance holder stored.

#include "await_task.h"
#include "storage_fixtures.h"

#include "bloc/project/project_bloc.h"
#include "data/repository/account_repository.h"
#include "data/repository/project_repository.h"
#include "data/repository/report_repository.h"
#include "data/repository/rework_repository.h"

namespace FinanceFixture {

struct Seeded {
    qint64 id = 0;
    QString uuid;
};

inline Seeded seedProject(DatabaseProvider& provider, double workSum, double materialSum)
{
    ProjectEntity project = ProjectBloc::blankProject();
    project.title = QStringLiteral("Flat");
    project.workSum = workSum;
    project.materialSum = materialSum;
    // Tests count versions from this 1: the first change is expected to store 2.
    project.version = 1;
    Seeded seeded;
    seeded.id = TestAwait::await(ProjectRepository(provider).insertProject(project));
    seeded.uuid = project.uuid;
    return seeded;
}

// Gives the act's uuid.
inline QString addAct(DatabaseProvider& provider, const QString& projectUUID, qint64 number, std::optional<double> sum,
    std::optional<qint64> isExec, std::optional<DateTimeValue> date = std::nullopt)
{
    // No uuid is set in the fields; the caller gets the one the entity carries after save(), or an
    // empty string if it has none.
    ReportFields fields;
    fields.projectUUID = projectUUID;
    fields.number = number;
    fields.workSum = sum;
    fields.isExec = isExec;
    fields.dateCreate = date;
    fields.workCount = 3;
    ReportEntity act(fields);
    act.save();
    TestAwait::await(ReportRepository(provider).insertReport(act));
    return act.uuid.value_or(QString());
}

// A rework agreement of the project with the given amount.
inline void addRework(DatabaseProvider& provider, const QString& projectUUID, qint64 number, double sum)
{
    ReworkFields fields;
    fields.projectUUID = projectUUID;
    fields.number = number;
    fields.workSum = sum;
    fields.workCount = 2;
    fields.status = 0;
    ReworkEntity rework(fields);
    rework.save();
    TestAwait::await(ReworkRepository(provider).createRework(rework));
}

inline void addInvoice(DatabaseProvider& provider, const QString& projectUUID, qint64 number, std::optional<double> sum,
    std::optional<DateTimeValue> date = std::nullopt, const QString& uuid = {})
{
    AccountFields fields;
    fields.projectUUID = projectUUID;
    fields.number = number;
    fields.materialSum = sum;
    fields.dateCreate = date;
    // Two invoices with the same number get the same uuid, even in different projects, unless the
    // caller passes one.
    fields.uuid = uuid.isEmpty() ? QStringLiteral("inv-%1").arg(number) : uuid;
    TestAwait::await(AccountRepository(provider).insertAccount(AccountEntity(fields)));
}

inline qint64 storedVersion(DatabaseProvider& provider, qint64 id)
{
    // The project must exist, as the result is dereferenced unchecked.
    return TestAwait::await(ProjectRepository(provider).getProject(id))->version;
}

} // namespace FinanceFixture
