/*
 * Lays out the works contract with a company or entrepreneur. buildContent() joins the
 * contractor's and the client's introductions into one preamble, then prints opening, payment and
 * closing clauses with the same address, term and percentage. The prepayment flag picks between
 * two payment lists. The signature block pairs the shared contractor column with the client's
 * requisites.
 */
#include "core/helpers/generators/contract/legal_contract_generator.h"

#include "core/helpers/generators/contract/contract_helpers.h"

namespace T = ContractTexts;

LegalContractGenerator::LegalContractGenerator(ContractInputs inputs)
    : ContractDocument(std::move(inputs))
{
}

// Unlike getAgreementClientIntro() there is no private-person form: a client without an INN is
// still introduced by a registration certificate, blank when the OGRN is not filled.
QString LegalContractGenerator::getClientIntro() const
{
    const ProjectEntity& p = m_in.project;
    const QString name = orBlank(p.clientName, T::kNameBlank);
    if (ContractHelpers::isOOO(p.clientName))
        return name + T::kByDirector + orBlank(p.clientResponsiblePerson, T::kNameBlank) + T::kClientByCharter;
    const QString certificate
        = filled(p.clientOgrn) ? T::kRegistrationByOgrn + *p.clientOgrn + QLatin1Char(')') : T::kRegistrationBlank;
    return name + T::kActingOn + certificate + T::kClientNamed;
}

// The responsible person takes precedence over the client's name; if both are unfilled the line
// ends with the signature blank.
QString LegalContractGenerator::getClientResponsiblePersonShortName() const
{
    if (filled(m_in.project.clientResponsiblePerson))
        return m_in.project.getClientResponsiblePersonShortName();
    return getClientShortName();
}

// The percentage is worked out even without a prepayment, because lines() takes all three values
// for every list; it shows only where a line holds its placeholder.
QList<Pdf::BlockPtr> LegalContractGenerator::buildContent() const
{
    const QString address = getObjectAddress();
    const QString term = termWithDays(getWorkingDays());
    const QString percent = getPrepaymentPercent();
    QList<Pdf::BlockPtr> out;
    out << centred(T::kContractTitle + getContractNumber(), 14) << Pdf::spacer(10) << headerRow() << Pdf::spacer(15)
        << text(getContractorIntro() + T::kLegalPreambleMiddle + getClientIntro() + T::kLegalPreambleEnd)
        << Pdf::spacer(10);
    out << lines(T::kLegalOpening, address, term, percent);
    out << lines(
        m_in.withPrepayment ? T::kPaymentWithPrepayment : T::kLegalPaymentOnCompletion, address, term, percent);
    out << lines(T::kLegalClosing, address, term, percent);
    out << section(T::kSignaturesHeading) << Pdf::spacer(10) << buildSignatures();
    return out;
}

Pdf::BlockPtr LegalContractGenerator::buildSignatures() const
{
    const ProjectEntity& p = m_in.project;
    auto line = [](const QString& value) { return signatureLine(value); };

    const QList<Pdf::BlockPtr> contractor = contractorSignatureColumn();

    QList<Pdf::BlockPtr> client {signatureLine(T::kClientHeading, true), line(orBlank(p.clientName, T::kNameBlank))};
    // The order of this table is the print order. An unfilled entry takes no line, the address
    // included, whereas the contractor's address prints a blank.
    const QList<std::pair<QString, std::optional<QString>>> requisites {{T::kInnPrefix, p.clientInn},
        {T::kKppPrefix, p.clientKpp}, {T::kOgrnPrefix, p.clientOgrn}, {T::kLegalAddressPrefix, p.clientAddress},
        {T::kClientAccountPrefix, p.clientPayment}, {T::kBankNamePrefix, p.clientBank},
        {T::kBikColonPrefix, p.clientBik}, {T::kCorrAccountPrefix, p.clientCorr}, {T::kPhonePrefix, p.clientPhone},
        {T::kEmailPrefix, p.clientEmail}};
    for (const auto& [label, value] : requisites)
        if (filled(value))
            client << line(label + *value);
    // Kept as the last block so that it stands level with the contractor's signature in the
    // bottom-aligned row.
    client << Pdf::spacer(30) << line(T::kSignature15 + getClientResponsiblePersonShortName() + QLatin1Char('/'));
    return signatureRow(contractor, client);
}
