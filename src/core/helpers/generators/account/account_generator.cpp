/*
 * Holds copies of the project, invoice and rows, sums the total once at construction and derives
 * the discounted total from it on demand. The label texts need m_l10n, which stays null until
 * loadTexts() runs, so a derived writer calls that before titleLine() or partiesLines().
 */
#include "core/helpers/generators/account/account_generator.h"

#include "core/helpers/generators/contract/contract_helpers.h"
#include "ground/rounding.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

namespace account {

AccountGenerator::AccountGenerator(
    ProjectEntity project, AccountEntity account, QList<MaterialGroupEntity> materialGroups, DocumentInputs inputs)
    : m_project(std::move(project))
    , m_account(std::move(account))
    , m_groups(std::move(materialGroups))
    , m_inputs(std::move(inputs))
{
    // Reads the member, since the parameter has already been moved from. A row of 2.3 units at 100
    // adds 300, as the count goes up to 3 before multiplying.
    for (const MaterialGroupEntity& group : m_groups)
        m_total += group.price * invoicedCount(group);
}

qint64 AccountGenerator::percent() const
{
    return m_project.percentMaterial.value_or(0);
}

double AccountGenerator::discountedTotal() const
{
    // A total of 1000 with 7 percent gives 930. Fractions are kept, so a caller that shows a whole
    // amount rounds it itself.
    return m_total * (1.0 - double(percent()) / 100.0);
}

double AccountGenerator::invoicedCount(const MaterialGroupEntity& group)
{
    return Rounding::ceilWhole(group.count);
}

void AccountGenerator::loadTexts()
{
    m_l10n = loadAppLocalizations(m_inputs.languageCode);
}

QString AccountGenerator::titleLine() const
{
    // The stored moment is converted to local time before its date is taken, because near midnight
    // the UTC date can be a different day. The system clock is used only when neither the invoice
    // nor the inputs give a date.
    const QDate date = m_account.dateCreate ? m_account.dateCreate->toQDateTime().toLocalTime().date()
        : m_inputs.today.isValid()          ? m_inputs.today
                                            : QDate::currentDate();
    return m_l10n->invoice_title_number(QString::number(m_account.number), date.toString(QStringLiteral("dd.MM.yyyy")));
}

QStringList AccountGenerator::partiesLines() const
{
    QStringList lines;
    const QString customer = m_project.clientName.value_or(QString()).trimmed();
    if (!customer.isEmpty())
        lines << m_l10n->customer_label() + QStringLiteral(": ") + customer;
    lines << m_l10n->contractor_label() + QStringLiteral(": ")
            + ContractHelpers::partyName(m_inputs.settings.title).trimmed();
    return lines;
}

QString AccountGenerator::customerSignature() const
{
    return DocumentTexts::clientSignatureName(m_project, DocumentTexts::kSignatureBlank);
}

QString AccountGenerator::contractorSignature() const
{
    return DocumentTexts::contractorSignatureName(m_inputs.settings, DocumentTexts::kSignatureBlank);
}

} // namespace account
