#pragma once

#include "domain/entities/account_entity.h"
#include "domain/entities/material_group_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/report_entity.h"
#include "domain/entities/rework_entity.h"
#include "domain/entities/work_entity.h"

#include <QList>

#include <QCoroTask>

class DatabaseProvider;

// Acts, reworks and invoices made from selected works and materials. Each call is one
// transaction: the document, its links and its totals are stored together or not at
// all; an act or an invoice also marks its project edited there (reworks are not synced).
// New documents are numbered after the highest number of their kind in the project.
class EstimateDocumentsDao {
public:
    explicit EstimateDocumentsDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    // Stamps the act, inserts it when new (numbered) or updates it, links the works to
    // it as client or executor act, and stores its totals over all of its works, priced
    // by the project's rule. Returns the act as stored.
    QCoro::Task<ReportEntity> storeReport(
        ReportEntity report, QList<WorkEntity> works, QString projectUUID, bool isExec, ProjectEntity project);
    // Stamps the rework, inserts it when new (numbered) or updates it, adds a line for
    // each work not yet in it, and stores its totals at the works' raw prices.
    QCoro::Task<ReworkEntity> storeRework(ReworkEntity rework, QList<WorkEntity> works, QString projectUUID);
    // Inserts a new invoice numbered within `numberingProjectUUID`, links every material
    // of the groups to it and stores its totals (each group's rounded-up sum). The groups
    // are returned with the invoice's uuid.
    struct AccountResult {
        AccountEntity account;
        QList<MaterialGroupEntity> groups;
    };
    QCoro::Task<AccountResult> storeAccount(
        AccountEntity account, QList<MaterialGroupEntity> groups, QString numberingProjectUUID);

private:
    DatabaseProvider& m_provider;
};
