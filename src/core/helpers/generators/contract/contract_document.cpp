/*
 * Turns the project and company fields held in m_in into the phrases and layout blocks that
 * contracts are assembled from. Control enters at generate(), which checks the fonts, asks the
 * subclass for its blocks through buildContent() and renders them to PDF bytes. The static
 * functions work on their arguments alone; the getters read m_in and, where a field is not filled,
 * give a blank or a default. Nothing here changes m_in after construction, so the getters can be
 * called in any order.
 */
#include "core/helpers/generators/contract/contract_document.h"

#include "core/helpers/generators/contract/contract_helpers.h"

#include <stdexcept>

namespace T = ContractTexts;

namespace {

// In points, at 72 to the inch: 2 / 2.54 * 72 = 56.69.
constexpr double kContractMargin = 56.69291338582677; // 2 cm
constexpr double kClauseIndent = 15;
constexpr double kItemIndent = 20;

Pdf::Style contractStyle(double size, bool bold)
{
    return Pdf::Style {size, bold, Qt::black};
}

} // namespace

ContractDocument::ContractDocument(ContractInputs inputs)
    : m_in(std::move(inputs))
{
}

// The font check comes first, so an empty font list stops the work before the subclass builds a
// single block.
QByteArray ContractDocument::generate()
{
    if (m_in.fontFamilies.isEmpty())
        throw std::runtime_error("The document fonts are not loaded");
    Pdf::Document document(m_in.fontFamilies, kContractMargin);
    document.add(buildContent());
    return document.render();
}

// The 2 pt gaps are separate spacers in a column because the indented paragraph gets no spacing of
// its own here; signatureLine() and centred() pass theirs straight to Pdf::paragraph.
Pdf::BlockPtr ContractDocument::text(const QString& text, double fontSize, bool bold, double indent)
{
    Pdf::BlockPtr paragraph
        = Pdf::indentedParagraph({Pdf::Span {text, contractStyle(fontSize, bold)}}, indent, Pdf::Align::Justify);
    return Pdf::column({Pdf::spacer(2), paragraph, Pdf::spacer(2)});
}

Pdf::BlockPtr ContractDocument::signatureLine(const QString& text, bool bold)
{
    return Pdf::paragraph({Pdf::Span {text, contractStyle(10, bold)}}, Pdf::Align::Left, 2, 2);
}

Pdf::BlockPtr ContractDocument::section(const QString& text)
{
    return Pdf::paragraph({Pdf::Span {text, contractStyle(12, true)}}, Pdf::Align::Center, 10, 5);
}

Pdf::BlockPtr ContractDocument::centred(const QString& text, double fontSize, bool bold)
{
    return Pdf::paragraph({Pdf::Span {text, contractStyle(fontSize, bold)}}, Pdf::Align::Center, 2, 2);
}

Pdf::BlockPtr ContractDocument::headerRow() const
{
    return headerRow(getContractDateString());
}

Pdf::BlockPtr ContractDocument::headerRow(const QString& date) const
{
    return Pdf::twoEnds(
        {Pdf::Span {getCity(), contractStyle(11, false)}}, {Pdf::Span {date, contractStyle(11, false)}});
}

// Both columns have a flex share of 1, so the side with more lines gets no extra width.
Pdf::BlockPtr ContractDocument::signatureRow(QList<Pdf::BlockPtr> contractor, QList<Pdf::BlockPtr> client)
{
    return Pdf::row(
        {Pdf::FlexColumn {1, std::move(contractor)}, Pdf::FlexColumn {1, std::move(client)}}, Pdf::VAlign::Bottom, 20);
}

QList<Pdf::BlockPtr> ContractDocument::lines(
    const QList<ContractTexts::Line>& lines, const QString& address, const QString& term, const QString& percent)
{
    QList<Pdf::BlockPtr> out;
    for (const ContractTexts::Line& line : lines) {
        QString printed = line.text;
        // The replacements work on a copy, so the text list keeps its placeholders for the next
        // document. A line without placeholders comes through unchanged, which lets callers pass
        // the same three values with each list.
        printed.replace(QStringLiteral("{address}"), address);
        printed.replace(QStringLiteral("{term}"), term);
        printed.replace(QStringLiteral("{percent}"), percent);
        // There is no default branch: a kind without a case here would add nothing to the page.
        switch (line.kind) {
        case T::Kind::Heading:
            out << section(printed);
            break;
        case T::Kind::Clause:
            out << text(printed, 11, false, kClauseIndent);
            break;
        case T::Kind::Item:
            out << text(printed, 11, false, kItemIndent);
            break;
        }
    }
    return out;
}

// Only emptiness is tested, so a text of spaces counts as filled and is printed as it stands.
bool ContractDocument::filled(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

QString ContractDocument::orBlank(const std::optional<QString>& text, const QString& blank)
{
    return filled(text) ? *text : blank;
}

// A stored "0" means no number, just like an absent or empty field, and gives the blank. "17"
// gives kNumberPrefix followed by 17.
QString ContractDocument::getContractNumber() const
{
    const std::optional<QString>& number = m_in.project.contractNum;
    if (!filled(number) || *number == QLatin1String("0"))
        return T::kNumberBlank;
    return T::kNumberPrefix + *number;
}

QString ContractDocument::getCity() const
{
    return filled(m_in.settings.city) ? T::kCityPrefix + *m_in.settings.city : T::kCityBlank;
}

// This date has no blank form: without a stored one it falls back to the creation date or today.
// getContractDate() prints a blank in the same case.
QString ContractDocument::getContractDateString() const
{
    return ContractHelpers::getContractDateString(m_in.project);
}

// Works together with termWithDays(), which adds the day word afterwards. "30" with "working"
// becomes "30 " plus kWorkingWord here, and termWithDays() then sees that ending and appends
// kDaysWord.
QString ContractDocument::withDayKind(const QString& term, const QString& dayType)
{
    // Fragments are matched in lower case so that any inflected form counts: "30 Дней" contains
    // "дн" and is returned as typed.
    const QString lower = term.toLower();
    if (lower.contains(QStringLiteral("дн")) || lower.contains(QStringLiteral("календарн"))
        || lower.contains(QStringLiteral("рабочи")))
        return term;
    bool whole = false;
    // The parsed number is discarded; only the success flag matters. "2 недели" or "10-15" fails
    // the parse and stays as typed.
    term.toLongLong(&whole);
    if (!whole)
        return term;
    // Any day type other than "working", an empty one included, counts as calendar days.
    return term + QLatin1Char(' ') + (dayType == QLatin1String("working") ? T::kWorkingWord : T::kCalendarWord);
}

// The blank goes out without a day kind; termWithDays() recognises it by its exact text.
QString ContractDocument::getWorkingDays() const
{
    if (!filled(m_in.workingDays))
        return T::kTermBlank;
    return withDayKind(*m_in.workingDays, m_in.dayType);
}

QString ContractDocument::termWithDays(const QString& term)
{
    // Trimming serves the ending test alone. The text that is returned, with or without the day
    // word, keeps the spaces it came with.
    const QString trimmed = term.trimmed();
    if (term == T::kTermBlank || term == T::kNewTermBlank || trimmed.endsWith(T::kWorkingWord, Qt::CaseInsensitive)
        || trimmed.endsWith(T::kCalendarWord, Qt::CaseInsensitive))
        return term + T::kDaysWord;
    return term;
}

QString ContractDocument::getPrepaymentPercent() const
{
    return filled(m_in.prepaymentPercent) ? *m_in.prepaymentPercent : T::kDefaultPrepayment;
}

// Parts run from city to flat, and an unfilled one is left out together with its comma. City,
// street and flat alone give "city, street, " and then kFlatPrefix with the flat. The blank
// appears only when all five are unfilled.
QString ContractDocument::getObjectAddress() const
{
    const ProjectEntity& p = m_in.project;
    QStringList parts;
    if (filled(m_in.settings.city))
        parts << *m_in.settings.city;
    if (filled(p.street))
        parts << *p.street;
    if (filled(p.house))
        parts << T::kHousePrefix + *p.house;
    if (filled(p.housing))
        parts << *p.housing;
    if (filled(p.flat))
        parts << T::kFlatPrefix + *p.flat;
    return parts.isEmpty() ? T::kNameBlank : parts.join(QStringLiteral(", "));
}

// One of the two fields is enough. The signature blocks also use this test to decide whether the
// issue, date and code lines are printed at all.
bool ContractDocument::hasPassportDetails() const
{
    return filled(m_in.project.passportSeries) || filled(m_in.project.passportNumber);
}

QString ContractDocument::getPassportLine() const
{
    if (!hasPassportDetails())
        return T::kPassportBlank;
    // The series or the number may still be absent here, so the missing one is joined as an empty
    // string and the separating space stays.
    return T::kPassportPrefix + m_in.project.passportSeries.value_or(QString()) + QLatin1Char(' ')
        + m_in.project.passportNumber.value_or(QString());
}

QString ContractDocument::getPassportIssued() const
{
    return filled(m_in.project.passportIssued) ? T::kPassportIssuedPrefix + *m_in.project.passportIssued
                                               : T::kPassportIssuedBlank;
}

QString ContractDocument::getPassportDate() const
{
    return filled(m_in.project.passportDate) ? T::kPassportDatePrefix + *m_in.project.passportDate
                                             : T::kPassportDateBlank;
}

// The same value as getPassportDate() behind another prefix: the termination agreement prints this
// form, the private-person contract the other.
QString ContractDocument::getPassportDateCapital() const
{
    return filled(m_in.project.passportDate) ? T::kPassportDatePrefixCapital + *m_in.project.passportDate
                                             : T::kPassportDateBlankCapital;
}

QString ContractDocument::getPassportCode() const
{
    return filled(m_in.project.passportCode) ? T::kPassportCodePrefix + *m_in.project.passportCode
                                             : T::kPassportCodeBlank;
}

QString ContractDocument::shortenName(const QString& name)
{
    return ContractHelpers::shortenName(name);
}

// An absent name is passed on as an empty string, for which the helper returns its signature
// blank.
QString ContractDocument::getClientShortName() const
{
    return shortenName(m_in.project.clientName.value_or(QString()));
}

QString ContractDocument::getCompanyShortName() const
{
    return shortenName(m_in.settings.title.value_or(QString()));
}

// Without a responsible person the company title itself is shortened, and an absent title ends as
// the blank.
QString ContractDocument::getCompanyResponsiblePerson() const
{
    if (filled(m_in.settings.responsiblePerson))
        return shortenName(*m_in.settings.responsiblePerson);
    return getCompanyShortName();
}

QString ContractDocument::getContractorOgrnPrefix() const
{
    return ContractHelpers::isOOO(m_in.settings.title) ? T::kOgrnPrefix : T::kOgrnipPrefix;
}

QString ContractDocument::getContractDate() const
{
    const std::optional<QString>& date = m_in.project.contractDate;
    if (!filled(date) || *date == QLatin1String("0"))
        return T::kContractDateBlank;
    return *date;
}

// The limited-company test comes first, so for such a company the `about` text is not read. Any
// other contractor, an unnamed one included, acts on `about` or on the certificate phrase.
QString ContractDocument::getContractorIntro() const
{
    const SettingsEntity& s = m_in.settings;
    const QString name = orBlank(s.title, T::kNameBlank);
    if (ContractHelpers::isOOO(s.title))
        return name + T::kByDirector + orBlank(s.responsiblePerson, T::kNameBlank) + T::kContractorByCharter;
    // An empty basis is no basis: the registration certificate stands in for it.
    const QString basis
        = filled(s.about) ? *s.about : T::kRegistrationByInn + orBlank(s.inn, T::kInnBlank) + QLatin1Char(')');
    return name + T::kActingOn + basis + T::kContractorNamed;
}

// Three forms, tested in this order: a limited company by its name, a private person when there is
// no client INN, and otherwise a registered client with its certificate. Because the name is
// tested first, a limited company gets the director phrase even without an INN.
QString ContractDocument::getAgreementClientIntro() const
{
    const ProjectEntity& p = m_in.project;
    const QString name = orBlank(p.clientName, T::kNameBlank);
    if (ContractHelpers::isOOO(p.clientName))
        return name + T::kByDirector + orBlank(p.clientResponsiblePerson, T::kNameBlank) + T::kClientByCharter;
    if (!ContractHelpers::isClientLegalEntity(p))
        return name + T::kPrivateClientNamed;
    const QString certificate
        = filled(p.clientOgrn) ? T::kRegistrationByOgrn + *p.clientOgrn + QLatin1Char(')') : T::kRegistrationBlank;
    return name + T::kActingOn + certificate + T::kClientNamed;
}

// The responsible person signs only for a client with an INN; in every other case the client's own
// name is shortened.
QString ContractDocument::getAgreementClientSignatureName() const
{
    const ProjectEntity& p = m_in.project;
    if (ContractHelpers::isClientLegalEntity(p) && filled(p.clientResponsiblePerson))
        return ContractHelpers::shortenName(*p.clientResponsiblePerson);
    return getClientShortName();
}

// Title and address always take a line, with a blank when unfilled, while the other requisites are
// skipped when unfilled.
QList<Pdf::BlockPtr> ContractDocument::contractorSignatureColumn() const
{
    const SettingsEntity& s = m_in.settings;
    auto line = [](const QString& value) { return signatureLine(value); };

    QList<Pdf::BlockPtr> contractor {signatureLine(T::kContractorHeading, true), line(orBlank(s.title, T::kNameBlank))};
    if (filled(s.inn))
        contractor << line(T::kInnPrefix + *s.inn);
    if (filled(s.ogrn))
        contractor << line(getContractorOgrnPrefix() + *s.ogrn);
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
    // The signature must stay the last block: signatureRow() aligns the columns at the bottom, so
    // a line added after it would lift it above the client's signature.
    contractor << Pdf::spacer(30) << line(T::kSignature17 + getCompanyResponsiblePerson() + QLatin1Char('/'));
    return contractor;
}
