/*
 * Packs the income form's arguments into string-keyed maps. The invoice and act variants both go
 * through forDocument(), which starts from newIncome() and adds the link to the document and the
 * starting values.
 */
#include "ui/screens/projects/finance/income_edit_route.h"

#include "domain/entities/account_entity.h"
#include "domain/entities/finance_types.h"
#include "domain/entities/report_entity.h"

namespace {

const QString kProjectId = QStringLiteral("projectId");
const QString kIncomeId = QStringLiteral("incomeId");

QVariantMap forDocument(qint64 projectId, const QString& linkKey, const std::optional<QString>& uuid, double sum,
    FinanceGroup group, IncomeSourceType source, const QString& comment)
{
    QVariantMap map = IncomeEditRoute::newIncome(projectId);
    // The key is written even for a document without a uuid, then with a null value.
    map.insert(linkKey, uuid ? QVariant(*uuid) : QVariant());
    map.insert(QStringLiteral("initialSum"), sum);
    // Enum values travel as indexes, so the reader must turn them back by the same order that
    // FinanceTypes::indexOf() uses.
    map.insert(QStringLiteral("initialGroup"), FinanceTypes::indexOf(group));
    map.insert(QStringLiteral("initialSourceType"), FinanceTypes::indexOf(source));
    map.insert(QStringLiteral("initialStatus"), FinanceTypes::indexOf(IncomeStatus::invoiced));
    map.insert(QStringLiteral("initialComment"), comment);
    return map;
}

} // namespace

namespace IncomeEditRoute {

QVariantMap newIncome(qint64 projectId)
{
    // A null id, not a missing key, marks a new income.
    return {{kProjectId, projectId}, {kIncomeId, QVariant()}};
}

QVariantMap editIncome(qint64 projectId, qint64 incomeId)
{
    return {{kProjectId, projectId}, {kIncomeId, incomeId}};
}

QVariantMap forInvoice(qint64 projectId, const AccountEntity& invoice)
{
    // An invoice without a material sum starts the form at 0.0; number 12 gives the comment "Счёт
    // №12".
    return forDocument(projectId, QStringLiteral("accountUUID"), invoice.uuid, invoice.materialSum.value_or(0.0),
        FinanceGroup::materials, IncomeSourceType::materialsSale, QStringLiteral("Счёт №%1").arg(invoice.number));
}

QVariantMap forAct(qint64 projectId, const ReportEntity& act)
{
    return forDocument(projectId, QStringLiteral("reportUUID"), act.uuid, act.workSum.value_or(0.0),
        FinanceGroup::works, IncomeSourceType::estimate, QStringLiteral("Акт №%1").arg(act.number));
}

} // namespace IncomeEditRoute
