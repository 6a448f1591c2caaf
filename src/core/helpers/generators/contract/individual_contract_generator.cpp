/*
 * Lays out the works contract with a private person: title, header row, preamble, clauses and
 * signatures. buildContent() works out the address, term and percentage once and passes them to
 * each text list, so the clauses agree with each other. The prepayment flag changes only which
 * payment list goes between the opening and closing clauses.
 */
#include "core/helpers/generators/contract/individual_contract_generator.h"

namespace T = ContractTexts;

IndividualContractGenerator::IndividualContractGenerator(ContractInputs inputs)
    : ContractDocument(std::move(inputs))
{
}

// A bare "30" first gets its day kind in getWorkingDays() and then the day word here, so the two
// calls must keep this order.
QString IndividualContractGenerator::termText() const
{
    return termWithDays(getWorkingDays());
}

QString IndividualContractGenerator::buildPreamble() const
{
    return orBlank(m_in.settings.title, T::kNameBlank) + T::kIndividualPreambleContractor
        + orBlank(m_in.project.clientName, T::kNameBlank) + T::kIndividualPreambleClient;
}

// Blocks print in the order they are appended, so the payment list has to stay between the opening
// and the closing lists.
QList<Pdf::BlockPtr> IndividualContractGenerator::buildContent() const
{
    const QString address = getObjectAddress();
    const QString term = termText();
    const QString percent = getPrepaymentPercent();
    QList<Pdf::BlockPtr> out;
    out << centred(T::kContractTitle + getContractNumber(), 14) << Pdf::spacer(10) << headerRow() << Pdf::spacer(15)
        << text(buildPreamble()) << Pdf::spacer(10);
    out << lines(T::kIndividualOpening, address, term, percent);
    out << lines(
        m_in.withPrepayment ? T::kPaymentWithPrepayment : T::kIndividualPaymentByStages, address, term, percent);
    out << lines(T::kIndividualClosing, address, term, percent);
    out << section(T::kSignaturesHeading) << Pdf::spacer(10) << buildSignatures();
    return out;
}

Pdf::BlockPtr IndividualContractGenerator::buildSignatures() const
{
    const ProjectEntity& p = m_in.project;
    auto line = [](const QString& value) { return signatureLine(value); };

    const QList<Pdf::BlockPtr> contractor = contractorSignatureColumn();

    QList<Pdf::BlockPtr> client {
        signatureLine(T::kClientHeading, true), line(orBlank(p.clientName, T::kNameBlank)), line(getPassportLine())};
    // With neither series nor number, getPassportLine() has already printed its blank, and the
    // three detail lines are left out.
    if (hasPassportDetails())
        client << line(getPassportIssued()) << line(getPassportDate()) << line(getPassportCode());
    // The address line shows the object's address, the same text as in the clauses, not a separate
    // address of the client.
    client << line(T::kAddressPrefix + getObjectAddress());
    if (filled(p.clientPhone))
        client << line(T::kPhonePrefix + *p.clientPhone);
    if (filled(p.clientEmail))
        client << line(T::kEmailPrefix + *p.clientEmail);
    client << Pdf::spacer(30) << line(T::kSignature15 + getClientShortName() + QLatin1Char('/'));
    return signatureRow(contractor, client);
}
