/*
 * Assembles the agreement as a list of PDF blocks: titles, reference to the contract, opening,
 * items and the two signature columns. buildContent() drives the other methods and puts the result
 * of getNewTerm() into the restated clause. The methods are const and work from m_in, so they keep
 * no state between calls and have no required order.
 */
#include "core/helpers/generators/contract/amendment_contract_generator.h"

#include "core/helpers/generators/contract/contract_helpers.h"

namespace T = ContractTexts;

namespace {

// Accepts a number with blanks around it and a sign, zero and negative values included. Text such
// as "30 days" or "2.5", or a number too large for 64 bits, gives nothing, which sends
// getNewTerm() to its fallback.
std::optional<qint64> wholeNumber(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

AmendmentContractGenerator::AmendmentContractGenerator(ContractInputs inputs)
    : ContractDocument(std::move(inputs))
{
}

QString AmendmentContractGenerator::getNewTerm() const
{
    const std::optional<qint64> extension = wholeNumber(m_in.extensionDays);
    const std::optional<qint64> stored = wholeNumber(m_in.project.contractTerm);
    // A stored term of "30" and an extension of "14" give 44 followed by the word for the day
    // kind. If either is not a whole number nothing is added up, and the typed term is used
    // instead.
    if (extension && stored) {
        // The project's own day kind wins over the typed one because the stored term is counted in
        // it; the sum would otherwise change its unit. A value other than "working" counts as
        // calendar days.
        const QString dayType = filled(m_in.project.contractDayType) ? *m_in.project.contractDayType : m_in.dayType;
        return QString::number(*stored + *extension) + QLatin1Char(' ')
            + (dayType == QLatin1String("working") ? T::kWorkingWord : T::kCalendarWord);
    }
    if (!filled(m_in.workingDays))
        return T::kNewTermBlank;
    return withDayKind(*m_in.workingDays, m_in.dayType);
}

// Dates the header row alone; the reference line and the opening cite the contract with
// getContractDate(). A text of blanks counts as nothing typed.
QString AmendmentContractGenerator::getAgreementDate() const
{
    if (m_in.agreementDate && !m_in.agreementDate->trimmed().isEmpty())
        return m_in.agreementDate->trimmed();
    return getContractDateString();
}

QString AmendmentContractGenerator::buildOpening() const
{
    // No separators are added between the pieces, so the joining texts must carry the blanks and
    // punctuation around the inserted values themselves.
    return getContractorIntro() + T::kAmendmentMiddle + getAgreementClientIntro() + T::kAmendmentOtherSide
        + getContractNumber() + T::kDateJoin + getContractDate() + T::kAmendmentOpeningEnd;
}

QList<Pdf::BlockPtr> AmendmentContractGenerator::buildContent() const
{
    // A copy, since replace() edits in place and the shared text must keep its placeholder for the
    // next document. The placeholder has to match the one in the text exactly, or the clause is
    // printed without a term. termWithDays() gets the term without its word for days, as
    // getNewTerm() leaves it out.
    QString restated = T::kAmendmentRestated;
    restated.replace(QStringLiteral("{term}"), termWithDays(getNewTerm()));
    QList<Pdf::BlockPtr> out;
    out << centred(T::kAmendmentTitle, 14) << centred(T::kAmendmentSubject, 14)
        << centred(T::kAmendmentReference + getContractNumber() + T::kDateJoin + getContractDate(), 12)
        << Pdf::spacer(15) << headerRow(getAgreementDate()) << Pdf::spacer(10) << text(buildOpening())
        << Pdf::spacer(10) << text(T::kAmendmentItem1) << text(restated, 11, false, 15) << Pdf::spacer(5)
        << text(T::kAmendmentItem2) << Pdf::spacer(5) << text(T::kAmendmentItem3) << Pdf::spacer(5)
        << text(T::kAmendmentItem4) << Pdf::spacer(20) << buildSignatures();
    return out;
}

Pdf::BlockPtr AmendmentContractGenerator::buildSignatures() const
{
    const SettingsEntity& s = m_in.settings;
    const ProjectEntity& p = m_in.project;
    auto line = [](const QString& value) { return signatureLine(value); };
    // A detail that is not filled in drops its whole line, so no label stands without a value. The
    // check also guards the dereference of the optional.
    auto addSet = [&](QList<Pdf::BlockPtr>& column, const QString& label, const std::optional<QString>& value) {
        if (filled(value))
            column << line(label + *value);
    };

    // The heading and the name line are added even without a name, unlike the details that follow.
    QList<Pdf::BlockPtr> contractor {signatureLine(T::kContractorHeading, true), line(s.title.value_or(QString()))};
    addSet(contractor, T::kInnPrefix, s.inn);
    addSet(contractor, getContractorOgrnPrefix(), s.ogrn);
    addSet(contractor, T::kLegalAddressPrefix, s.address);
    addSet(contractor, T::kBankPrefix, s.bank);
    addSet(contractor, T::kBikPrefix, s.bik);
    addSet(contractor, T::kAccountPrefix, s.payment);
    addSet(contractor, T::kCorrPrefix, s.corr);
    addSet(contractor, T::kEmailPrefix, s.email);
    contractor << Pdf::spacer(20) << line(T::kSignature17 + getCompanyResponsiblePerson() + QLatin1Char('/'));

    QList<Pdf::BlockPtr> client {signatureLine(T::kClientHeading, true), line(p.clientName.value_or(QString()))};
    // A legal entity is identified by its registration and bank details, a private client by
    // passport. Phone and e-mail follow for both kinds.
    if (ContractHelpers::isClientLegalEntity(p)) {
        addSet(client, T::kInnPrefix, p.clientInn);
        addSet(client, T::kKppPrefix, p.clientKpp);
        addSet(client, T::kOgrnPrefix, p.clientOgrn);
        addSet(client, T::kLegalAddressPrefix, p.clientAddress);
        addSet(client, T::kBankPrefix, p.clientBank);
        addSet(client, T::kBikPrefix, p.clientBik);
        addSet(client, T::kAccountPrefix, p.clientPayment);
        addSet(client, T::kCorrPrefix, p.clientCorr);
    } else {
        // The first passport line is added in every case for a private client; the issuer, date
        // and code follow only when there are passport details to show.
        client << line(getPassportLine());
        if (hasPassportDetails())
            client << line(getPassportIssued()) << line(getPassportDateCapital()) << line(getPassportCode());
    }
    addSet(client, T::kPhonePrefix, p.clientPhone);
    addSet(client, T::kEmailPrefix, p.clientEmail);
    client << Pdf::spacer(20) << line(T::kSignature15 + getAgreementClientSignatureName() + QLatin1Char('/'));
    return signatureRow(contractor, client);
}
