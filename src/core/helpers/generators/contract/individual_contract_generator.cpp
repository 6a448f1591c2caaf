#include "core/helpers/generators/contract/individual_contract_generator.h"

namespace T = ContractTexts;

IndividualContractGenerator::IndividualContractGenerator(ContractInputs inputs)
    : ContractDocument(std::move(inputs))
{
}

QString IndividualContractGenerator::termText() const
{
    return termWithDays(getWorkingDays());
}

QString IndividualContractGenerator::buildPreamble() const
{
    return orBlank(m_in.settings.title, T::kNameBlank) + T::kIndividualPreambleContractor
        + orBlank(m_in.project.clientName, T::kNameBlank) + T::kIndividualPreambleClient;
}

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
    const SettingsEntity& s = m_in.settings;
    const ProjectEntity& p = m_in.project;
    auto line = [](const QString& value) { return signatureLine(value); };

    QList<Pdf::BlockPtr> contractor {signatureLine(T::kContractorHeading, true), line(orBlank(s.title, T::kNameBlank))};
    if (filled(s.inn))
        contractor << line(T::kInnPrefix + *s.inn);
    if (filled(s.ogrn))
        contractor << line(T::kOgrnipPrefix + *s.ogrn);
    contractor << line(T::kLegalAddressPrefix + orBlank(s.address, T::kNameBlank));
    if (filled(s.payment))
        contractor << line(T::kBankDetailsPrefix + *s.payment);
    if (filled(s.bank))
        contractor << line(T::kBankNamePrefix + *s.bank);
    if (filled(s.bik))
        contractor << line(T::kBikColonPrefix + *s.bik);
    if (filled(s.corr))
        contractor << line(T::kCorrAccountPrefix + *s.corr);
    if (filled(s.email))
        contractor << line(T::kEmailPrefix + *s.email);
    contractor << Pdf::spacer(30) << line(T::kSignature17 + getCompanyResponsiblePerson() + QLatin1Char('/'));

    QList<Pdf::BlockPtr> client {
        signatureLine(T::kClientHeading, true), line(orBlank(p.clientName, T::kNameBlank)), line(getPassportLine())};
    if (hasPassportDetails())
        client << line(getPassportIssued()) << line(getPassportDate()) << line(getPassportCode());
    client << line(T::kAddressPrefix + getObjectAddress());
    if (filled(p.clientPhone))
        client << line(T::kPhonePrefix + *p.clientPhone);
    if (filled(p.clientEmail))
        client << line(T::kEmailPrefix + *p.clientEmail);
    client << Pdf::spacer(30) << line(T::kSignature15 + getClientShortName() + QLatin1Char('/'));
    return signatureRow(contractor, client);
}
