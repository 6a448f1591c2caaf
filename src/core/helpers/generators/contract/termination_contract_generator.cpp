/*
 * Lays out the agreement that ends a contract: title, reference to the main contract, header row,
 * party introductions, five items and signatures. The termination date comes from the workingDays
 * input, which holds a typed date for this kind, or else from today's date. buildFirstItem() puts
 * that date into the first item; the other items are fixed texts printed without placeholder
 * replacement. The reference line and the first item take number and date from the same getters,
 * so they always match.
 */
#include "core/helpers/generators/contract/termination_contract_generator.h"

#include "core/helpers/generators/contract/contract_helpers.h"

#include <array>

namespace T = ContractTexts;

namespace {

// Genitive forms, because the month follows a day number. January is at index 0.
const std::array<const char16_t*, 12> kTerminationMonths = {u"января", u"февраля", u"марта", u"апреля", u"мая", u"июня",
    u"июля", u"августа", u"сентября", u"октября", u"ноября", u"декабря"};

// Used twice on the same date: getTerminationDate() leaves such a text unquoted, and
// buildFirstItem() does not add kFrom a second time.
bool startsWithFrom(const QString& text)
{
    return text.startsWith(T::kFrom, Qt::CaseInsensitive);
}

} // namespace

TerminationContractGenerator::TerminationContractGenerator(ContractInputs inputs)
    : ContractDocument(std::move(inputs))
{
}

Pdf::BlockPtr TerminationContractGenerator::paragraph(const QString& value, double fontSize, bool bold)
{
    return text(value, fontSize, bold, 0);
}

QString TerminationContractGenerator::getTerminationDate() const
{
    if (filled(m_in.workingDays)) {
        const QString typed = *m_in.workingDays;
        // A dot or slash marks a numeric date, so "01.06.2030" becomes «01.06.2030». A text such
        // as "1 июня" has neither and stays as typed.
        if (!startsWithFrom(typed) && (typed.contains(QLatin1Char('.')) || typed.contains(QLatin1Char('/'))))
            return QStringLiteral("«") + typed + QStringLiteral("»");
        return typed;
    }
    // The validity check also protects the month lookup below: an invalid QDate has month 0, which
    // would give an index outside the table.
    const QDate today = m_in.today.isValid() ? m_in.today : QDate::currentDate();
    // Day 5 of month 3 gives «5» марта, then the year and kYearMark; the day has no leading zero,
    // and month 3 reads index 2.
    return QStringLiteral("«") + QString::number(today.day()) + QStringLiteral("» ")
        + QString::fromUtf16(kTerminationMonths[std::size_t(today.month() - 1)]) + QLatin1Char(' ')
        + QString::number(today.year()) + T::kYearMark;
}

// Joins contract number, contract date and termination date into one sentence, and ends it with
// exactly one added full stop at most.
QString TerminationContractGenerator::buildFirstItem() const
{
    const QString date = getTerminationDate();
    QString item = T::kTerminationItem1 + getContractNumber() + T::kDateJoin + getContractDate() + T::kTerminatedFrom
        + (startsWithFrom(date) ? date : T::kFrom + date);
    // A typed date may already end in a full stop, as "1 июня 2030 г." does; a quoted one ends in
    // » and gets the stop here.
    if (!item.endsWith(QLatin1Char('.')))
        item += QLatin1Char('.');
    return item;
}

QString TerminationContractGenerator::buildOpening() const
{
    return getContractorIntro() + T::kAmendmentMiddle + getAgreementClientIntro() + T::kTerminationOtherSide;
}

QList<Pdf::BlockPtr> TerminationContractGenerator::buildContent() const
{
    QList<Pdf::BlockPtr> out;
    // The dates in this block can differ: the reference line prints a blank when no contract date
    // is stored, while headerRow() falls back to the creation date or today.
    out << centred(T::kTerminationTitle, 14)
        << centred(T::kTerminationReference + getContractNumber() + T::kDateJoin + getContractDate(), 12)
        << Pdf::spacer(15) << headerRow() << Pdf::spacer(10) << paragraph(buildOpening()) << Pdf::spacer(10)
        << paragraph(buildFirstItem()) << Pdf::spacer(5) << paragraph(T::kTerminationItem2) << Pdf::spacer(5)
        << paragraph(T::kTerminationItem3) << Pdf::spacer(5) << paragraph(T::kTerminationItem4) << Pdf::spacer(5)
        << paragraph(T::kTerminationItem5) << Pdf::spacer(30) << buildSignatures();
    return out;
}

Pdf::BlockPtr TerminationContractGenerator::buildSignatures() const
{
    const SettingsEntity& s = m_in.settings;
    const ProjectEntity& p = m_in.project;
    auto line = [](const QString& value) { return signatureLine(value); };
    // Adds a line only for a filled value. An empty label prints the value alone, which is how the
    // bank and city lines are made.
    auto addSet = [&](QList<Pdf::BlockPtr>& column, const QString& label, const std::optional<QString>& value) {
        if (filled(value))
            column << line(label + *value);
    };

    QList<Pdf::BlockPtr> contractor {signatureLine(T::kContractorHeading, true), line(orBlank(s.title, T::kNameBlank))};
    addSet(contractor, T::kInnPrefix, s.inn);
    addSet(contractor, getContractorOgrnPrefix(), s.ogrn);
    // The address and the bank details label are always printed, even if none of the bank fields
    // below is filled.
    contractor << line(T::kLegalAddressPrefix + orBlank(s.address, T::kNameBlank)) << line(T::kBankDetailsLabel);
    addSet(contractor, QString(), s.bank);
    addSet(contractor, QString(), s.city);
    addSet(contractor, T::kBikPrefix, s.bik);
    addSet(contractor, T::kAccountPrefix, s.payment);
    addSet(contractor, T::kCorrPrefix, s.corr);
    addSet(contractor, T::kEmailPrefix, s.email);
    contractor << Pdf::spacer(20) << line(T::kSignature14 + getCompanyResponsiblePerson() + QLatin1Char('/'));

    QList<Pdf::BlockPtr> client {signatureLine(T::kClientHeading, true), line(orBlank(p.clientName, T::kNameBlank))};
    // The client INN decides the block: with it the company requisites are printed, without it the
    // passport lines.
    if (ContractHelpers::isClientLegalEntity(p)) {
        addSet(client, T::kInnPrefix, p.clientInn);
        addSet(client, T::kKppPrefix, p.clientKpp);
        addSet(client, T::kOgrnPrefix, p.clientOgrn);
        addSet(client, T::kLegalAddressPrefix, p.clientAddress);
    } else {
        client << line(getPassportLine());
        if (hasPassportDetails())
            client << line(getPassportIssued()) << line(getPassportDateCapital()) << line(getPassportCode());
    }
    addSet(client, T::kPhonePrefix, p.clientPhone);
    addSet(client, T::kEmailPrefix, p.clientEmail);
    // Phone and e-mail are common to both kinds of client; the signature follows them as the last
    // block, so that signatureRow() keeps both signatures level.
    client << Pdf::spacer(20) << line(T::kSignature14 + getAgreementClientSignatureName() + QLatin1Char('/'));
    return signatureRow(contractor, client);
}
