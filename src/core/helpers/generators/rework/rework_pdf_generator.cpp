/*
 * Builds the supplementary agreement on extra works as a PDF. The constructor orders the works and
 * fixes the amount to pay; generate() loads the unit names, then buildContent() puts the title,
 * parties, numbered sections, works table and signatures together in print order. The clause on
 * the cost and the table's last row reach the amount separately, so their tax rules must stay the
 * same. Amounts and the deadline are also written in Russian words, by a recursive speller whose
 * noun forms follow the last digits of the count.
 */
#include "core/helpers/generators/rework/rework_pdf_generator.h"

#include "constants/constants_localized.h"
#include "core/helpers/currency_words_helper.h"
#include "core/helpers/generators/contract/contract_helpers.h"
#include "core/helpers/generators/document_tax.h"
#include "core/helpers/generators/rework/rework_agreement_texts.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/numbers_to_words_russian.h"
#include "ground/rounding.h"
#include "ground/string_extension.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ReworkTexts = ReworkAgreementTexts;

namespace {

// In points, 72 to the inch: 2 / 2.54 * 72.
constexpr double kReworkMargin = 56.69291338582677; // 2 cm
constexpr double kTextSize = 11;
constexpr double kCellSize = 10;
// The upper bound for amounts in words, taken from the shared speller so that both accept the same
// range.
constexpr qint64 kLargestInWords = NumbersToWordsRussian::kLargest;
// Used when no deadline was given or its text is not a whole number of zero or more.
constexpr qint64 kDefaultDeadline = 7;

// Indexed by the digit itself; the empty first entry keeps 1 at index 1.
const std::array<const char16_t*, 10> kOnes
    = {u"", u"один", u"два", u"три", u"четыре", u"пять", u"шесть", u"семь", u"восемь", u"девять"};
// Indexed by n - 10, so 13 is found at index 3.
const std::array<const char16_t*, 10> kTeens = {u"десять", u"одиннадцать", u"двенадцать", u"тринадцать",
    u"четырнадцать", u"пятнадцать", u"шестнадцать", u"семнадцать", u"восемнадцать", u"девятнадцать"};
// Indexed by the tens digit. The first two entries are fillers, as numbers below 20 are spelled
// from the tables above.
const std::array<const char16_t*, 10> kTens = {u"", u"", u"двадцать", u"тридцать", u"сорок", u"пятьдесят",
    u"шестьдесят", u"семьдесят", u"восемьдесят", u"девяносто"};
const std::array<const char16_t*, 10> kHundreds = {
    u"", u"сто", u"двести", u"триста", u"четыреста", u"пятьсот", u"шестьсот", u"семьсот", u"восемьсот", u"девятьсот"};
// Genitive forms, as they follow a day: "«05» марта". January is at index 0, so callers subtract
// one from the month.
const std::array<const char16_t*, 12> kReworkMonths = {u"января", u"февраля", u"марта", u"апреля", u"мая", u"июня",
    u"июля", u"августа", u"сентября", u"октября", u"ноября", u"декабря"};

QString word(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Tells a usable value from a missing or empty one. Text of spaces alone counts as filled.
bool filled(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// One, few or many by the count's last digits.
QString nounForm(qint64 n, const QString& one, const QString& few, const QString& many)
{
    // A negative count is cut to its last two digits before the sign is turned, because negating
    // the smallest qint64 would overflow; -121 becomes 21.
    const qint64 size = n < 0 ? -(n % 100) : n;
    const qint64 d = size % 10;
    const qint64 t = size % 100;
    // 1, 21 and 101 take the first form; 11 is excluded here and ends in the next test as many.
    if (d == 1 && t != 11)
        return one;
    // Catches last digits 0 and 5 to 9, and the 11 left over from above.
    if (d < 2 || d > 4)
        return many;
    // 12, 13 and 14 end like 2, 3 and 4 but take the many form: 22 is few, 12 and 112 are many.
    if (t >= 12 && t <= 14)
        return many;
    return few;
}

// The words above the hundreds, largest first: the scale and its one, few and many
// forms. "тысяча" is feminine, so its count takes "одна"/"две".
struct Scale {
    // The divisor that splits a number into the count before this word and the remainder after it.
    qint64 size;
    const char16_t* one;
    const char16_t* few;
    const char16_t* many;
};
// Must stay sorted from the largest down, since words() takes the first scale that fits. In
// another order 2'000'000 could be spelled as two thousand thousands.
const std::array<Scale, 6> kScales = {{
    {1'000'000'000'000'000'000, u"квинтиллион", u"квинтиллиона", u"квинтиллионов"},
    {1'000'000'000'000'000, u"квадриллион", u"квадриллиона", u"квадриллионов"},
    {1'000'000'000'000, u"триллион", u"триллиона", u"триллионов"},
    {1'000'000'000, u"миллиард", u"миллиарда", u"миллиардов"},
    {1'000'000, u"миллион", u"миллиона", u"миллионов"},
    {1'000, u"тысяча", u"тысячи", u"тысяч"},
}};

// n from 1 to the largest qint64; `feminine`: "одна"/"две" for a last 1 or 2 below a
// thousand, the forms that go before "тысяча".
QString words(qint64 n, bool feminine)
{
    // Gender shows just in a final 1 or 2, so the flag is passed down through tens and hundreds
    // until a single digit is left, as in "двадцать одна".
    if (n < 10) {
        if (feminine && n == 1)
            return QStringLiteral("одна");
        if (feminine && n == 2)
            return QStringLiteral("две");
        return word(kOnes[n]);
    }
    if (n < 20)
        return word(kTeens[n - 10]);
    // Adds the remainder by calling words() again. A zero remainder adds nothing, which avoids a
    // trailing space and keeps n at 1 or more as required.
    auto withRest = [](QString head, qint64 rest, bool fem) {
        if (rest > 0)
            head += QLatin1Char(' ') + words(rest, fem);
        return head;
    };
    if (n < 100)
        return withRest(word(kTens[n / 10]), n % 10, feminine);
    if (n < 1000)
        return withRest(word(kHundreds[n / 100]), n % 100, feminine);
    // 21'002 skips the larger scales and splits at 1'000 into count 21 and rest 2. The count gives
    // "двадцать одна", nounForm gives "тысяча", the rest gives "два": "двадцать одна тысяча два".
    for (const Scale& scale : kScales) {
        if (n < scale.size)
            continue;
        const qint64 count = n / scale.size;
        const QString form = nounForm(count, word(scale.one), word(scale.few), word(scale.many));
        // The feminine flag is set for the count of thousands alone; the remainder starts again in
        // the masculine. Each count is below 1000, so the recursion on it does not come back to
        // this loop.
        return withRest(words(count, scale.size == 1000) + QLatin1Char(' ') + form, n % scale.size, false);
    }
    return QString(); // not reached: n is at least 1000 here
}

// An amount or a quantity of the table: two decimals in the number locale's format.
QString plain(double value)
{
    return NumberHelper::formatter().format(value);
}

Pdf::Style reworkStyle(double size, bool bold = false)
{
    return Pdf::Style {size, bold, Qt::black};
}

// The default for the agreement's running text: one justified paragraph, with an indent where a
// list point needs it.
Pdf::BlockPtr textBlock(const QString& text, double size = kTextSize, bool bold = false, double indent = 0)
{
    return Pdf::indentedParagraph({Pdf::Span {text, reworkStyle(size, bold)}}, indent, Pdf::Align::Justify);
}

Pdf::BlockPtr heading(const QString& text)
{
    return textBlock(text, kTextSize, true);
}

Pdf::BlockPtr centred(const QString& text, double size)
{
    return Pdf::text(text, reworkStyle(size, true), Pdf::Align::Center);
}

Pdf::TableCell cellText(const QString& text, bool bold = false)
{
    return Pdf::cell(text, reworkStyle(kCellSize, bold));
}

// Six cells to match the table's columns: the label stands under the names and the amount under
// the sums.
Pdf::TableRow totalRow(const QString& label, double amount)
{
    return {
        {cellText({}), cellText(label, true), cellText({}), cellText({}), cellText({}), cellText(plain(amount), true)}};
}

} // namespace

ReworkPdfGenerator::ReworkPdfGenerator(ProjectEntity project, QList<RoomEntity> rooms, QList<WorkEntity> works,
    ReworkEntity rework, const QList<SettingApplicabilityEntity>& sections, Options options, DocumentInputs inputs)
    : m_project(std::move(project))
    , m_rooms(std::move(rooms))
    , m_works(std::move(works))
    , m_rework(std::move(rework))
    , m_options(std::move(options))
    , m_inputs(std::move(inputs))
{
    for (const auto& section : sections)
        if (section.uuid)
            APPLICABILITY_LIST.insert(*section.uuid, section.title.value_or(QString()));
    // Stable, so works with equal section numbers keep their given order; a missing number sorts
    // as 0. The table relies on this order both for its rooms and for the works in them.
    std::stable_sort(m_works.begin(), m_works.end(), [](const WorkEntity& a, const WorkEntity& b) {
        return a.applicability.value_or(0) < b.applicability.value_or(0);
    });
    double sum = 0;
    for (const WorkEntity& work : m_works)
        sum += work.price.value_or(0) * work.count.value_or(0);
    // taxCharged() reads m_options, which is already initialized here. A sum of 1000 at 20% on top
    // gives 1200; with the tax included or not charged it stays 1000.
    m_total = taxCharged() && !m_options.taxIncludedInPrice ? sum * (1 + m_options.taxPercent / 100.0) : sum;
}

bool ReworkPdfGenerator::taxCharged() const
{
    // Both conditions are needed: the switch alone with a rate of 0 would print tax rows of zero.
    return m_options.includeTax && m_options.taxPercent > 0;
}

QByteArray ReworkPdfGenerator::generate()
{
    // Stops before any content is built, as the document cannot be set without its font families.
    if (m_inputs.fontFamilies.isEmpty())
        throw std::runtime_error("The document fonts are not loaded");
    // The unit names are needed before buildContent(), because the works table looks them up by
    // index. They follow the document language, while the clauses are fixed Russian text.
    m_units = getMeasurementWork(*loadAppLocalizations(m_inputs.languageCode));
    Pdf::Document document(m_inputs.fontFamilies, kReworkMargin);
    document.add(buildContent());
    return document.render();
}

QString ReworkPdfGenerator::contractReference() const
{
    return QStringLiteral("№ ") + getContractNumber() + QStringLiteral(" от ") + getContractDate();
}

QList<Pdf::BlockPtr> ReworkPdfGenerator::buildContent()
{
    // Made once and reused by the title and the clauses, so the contract is named the same way
    // throughout.
    const QString reference = contractReference();
    auto gap = [](double h) { return Pdf::spacer(h); };
    QList<Pdf::BlockPtr> out;
    // The city and the date share one line, pushed to its two ends; the parties sentence follows
    // as a normal paragraph.
    out << centred(ReworkTexts::kTitle, 14)
        << centred(ReworkTexts::kNumberSign + QString::number(m_rework.number) + ReworkTexts::kSubject, 14)
        << centred(ReworkTexts::kContractLine.arg(reference), 12) << gap(15)
        << Pdf::twoEnds({Pdf::Span {getCity(), reworkStyle(kTextSize)}},
               {Pdf::Span {getCurrentDate() + ReworkTexts::kYearMark, reworkStyle(kTextSize)}})
        << gap(10) << textBlock(buildParties());
    out << gap(15) << heading(ReworkTexts::kSection1) << gap(5) << textBlock(ReworkTexts::kClause11.arg(reference))
        << gap(5) << textBlock(ReworkTexts::kClause12)
        << textBlock(ReworkTexts::kClause12Necessary, kTextSize, false, 10)
        << textBlock(ReworkTexts::kClause12Informed, kTextSize, false, 10)
        << textBlock(ReworkTexts::kClause12Voluntary, kTextSize, false, 10);
    // The table is built here, in section 2, while the amount in section 3 comes from the total
    // summed in the constructor.
    out << gap(15) << heading(ReworkTexts::kSection2) << gap(10) << getWorksTable();
    out << gap(15) << heading(ReworkTexts::kSection3) << gap(5)
        << textBlock(ReworkTexts::kClause31 + totalClauseAmount()) << gap(5) << textBlock(ReworkTexts::kClause32)
        << gap(5) << textBlock(ReworkTexts::kClause33);
    // Both values go into one arg() call, which replaces them in a single pass. Chained calls
    // would also replace a "%2" that happened to occur in the contract reference.
    out << gap(15) << heading(ReworkTexts::kSection4) << gap(5)
        << textBlock(ReworkTexts::kClause41.arg(reference, getDeadlineText())) << gap(5)
        << textBlock(ReworkTexts::kClause42);
    out << gap(15) << heading(ReworkTexts::kSection5) << gap(5) << textBlock(ReworkTexts::kClause51.arg(reference))
        << gap(5) << textBlock(ReworkTexts::kClause52);
    out << gap(15) << heading(ReworkTexts::kSection6) << gap(5) << textBlock(ReworkTexts::kClause61.arg(reference))
        << gap(5) << textBlock(ReworkTexts::kClause62.arg(reference)) << gap(5) << textBlock(ReworkTexts::kClause63);
    out << gap(20) << heading(ReworkTexts::kSection7) << gap(15) << buildSignatures();
    return out;
}

QString ReworkPdfGenerator::buildParties() const
{
    return getContractorIntro() + ReworkTexts::kOneSide + getClientIntro() + ReworkTexts::kOtherSide;
}

QString ReworkPdfGenerator::getContractorIntro() const
{
    const SettingsEntity& s = m_inputs.settings;
    // A contractor without a name gets the blank line to fill in by hand.
    const QString name = ContractHelpers::partyName(s.title);
    // A company is introduced through its director and charter. The test reads the stored title,
    // while the sentence prints the name or its blank.
    if (ContractHelpers::isOOO(s.title))
        return name + ReworkTexts::kByDirector
            + (filled(s.responsiblePerson) ? *s.responsiblePerson : ReworkTexts::kDirectorBlank)
            + ReworkTexts::kContractorByCharter;
    // The first source that is filled wins: the contractor's own text in `about`, then the
    // registration with the INN, then the same phrase with a blank for the number.
    const QString basis = filled(s.about)
        ? *s.about
        : ReworkTexts::kRegistrationByInn + (filled(s.inn) ? *s.inn : ReworkTexts::kInnBlank) + QLatin1Char(')');
    return name + ReworkTexts::kActingOn + basis + ReworkTexts::kContractorNamed;
}

QString ReworkPdfGenerator::getClientIntro() const
{
    const ProjectEntity& p = m_project;
    // Without a name the role word takes its place, so the sentence still has a subject.
    const QString name = filled(p.clientName) ? *p.clientName : ReworkTexts::kClientWord;
    if (ContractHelpers::isOOO(p.clientName))
        return name + ReworkTexts::kByDirector
            + (filled(p.clientResponsiblePerson) ? *p.clientResponsiblePerson : ReworkTexts::kDirectorBlank)
            + ReworkTexts::kClientByCharter;
    // Reached only when the name did not mark a company: a legal entity that acts on its
    // registration, by OGRN if it is known.
    if (ContractHelpers::isClientLegalEntity(p)) {
        const QString basis = filled(p.clientOgrn) ? ReworkTexts::kRegistrationByOgrn + *p.clientOgrn + QLatin1Char(')')
                                                   : ReworkTexts::kRegistrationBlank;
        return name + ReworkTexts::kActingOn + basis + ReworkTexts::kClientNamed;
    }
    return name + ReworkTexts::kPrivateClientNamed;
}

QString ReworkPdfGenerator::getCity() const
{
    // Reads the city from the settings and adds the prefix; the blank already includes it.
    return filled(m_inputs.settings.city) ? ReworkTexts::kCityPrefix + *m_inputs.settings.city
                                          : ReworkTexts::kCityBlank;
}

QString ReworkPdfGenerator::getCurrentDate() const
{
    // Converted to local time before the day is taken, so a moment close to midnight falls on the
    // local date. Without a creation date the day from the inputs is used.
    const QDate date = m_rework.dateCreate ? m_rework.dateCreate->toQDateTime().toLocalTime().date() : m_inputs.today;
    return QLocale(QLocale::Russian, QLocale::Russia).toString(date, QStringLiteral("dd.MM.yyyy"));
}

QString ReworkPdfGenerator::getContractNumber() const
{
    const QString number = m_project.contractNum.value_or(QString());
    // A number stored as "0" counts as not filled in and is printed as a blank, like an empty one.
    return number.isEmpty() || number == QLatin1String("0") ? ReworkTexts::kContractNumberBlank : number;
}

QString ReworkPdfGenerator::getContractDate() const
{
    const QString date = m_project.contractDate.value_or(QString());
    if (date.isEmpty() || date == QLatin1String("0"))
        return ReworkTexts::kContractDateBlank;
    // Only a text of three parts with dots is rewritten: "05.03.2024" becomes "«05» марта 2024
    // г.". Other forms are returned unchanged, so no typed date is lost.
    const QStringList parts = date.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return date;
    bool ok = false;
    // The month is checked because it indexes kReworkMonths; 0 or 13 would read outside the array.
    // Day and year are copied as typed.
    const int month = parts[1].toInt(&ok);
    if (!ok || month < 1 || month > 12)
        return date;
    return QStringLiteral("«") + parts[0] + QStringLiteral("» ") + word(kReworkMonths[month - 1]) + QLatin1Char(' ')
        + parts[2] + ReworkTexts::kYearMark;
}

std::optional<qint64> ReworkPdfGenerator::readDeadlineDays(const QString& text)
{
    bool ok = false;
    // " 14 " gives 14 and "0" is accepted. An empty text, "7 days", "-1" or a number too large for
    // qint64 gives no value.
    const qint64 days = text.trimmed().toLongLong(&ok);
    if (!ok || days < 0)
        return std::nullopt;
    return days;
}

QString ReworkPdfGenerator::getDeadlineText() const
{
    // A deadline in the options takes precedence over the stored one even if it cannot be read; in
    // that case the default applies, not the stored text.
    const std::optional<QString> typed = m_options.deadline ? m_options.deadline : m_rework.deadline;
    const qint64 days = readDeadlineDays(typed.value_or(QString())).value_or(kDefaultDeadline);
    // 21 gives "21 (двадцать один) рабочий день", and 3 gives "3 (три) рабочих дня".
    return QString::number(days) + QStringLiteral(" (") + convertNumberToWords(days) + QStringLiteral(") ")
        + getDaysWord(days);
}

std::shared_ptr<Pdf::Table> ReworkPdfGenerator::getWorksTable() const
{
    using Pdf::Align;
    auto table = std::make_shared<Pdf::Table>(
        // The number and the figures widen, out of the name's width, for an amount that
        // would not fit on one line.
        QList<Pdf::TableColumn> {{1, Align::Center, 30, true}, {1, Align::Left}, {1, Align::Center, 50},
            {1, Align::Center, 50, true}, {1, Align::Center, 60, true}, {1, Align::Center, 60, true}},
        Pdf::TableStyle {Qt::black, 4, true, 0.5});
    table->setHeaderRow({{cellText(ReworkTexts::kColumnNumber, true), cellText(ReworkTexts::kColumnName, true),
        cellText(ReworkTexts::kColumnUnit, true), cellText(ReworkTexts::kColumnCount, true),
        cellText(ReworkTexts::kColumnPrice, true), cellText(ReworkTexts::kColumnSum, true)}});

    // Rooms in the order they first occur, works in their order inside a room.
    QList<std::optional<qint64>> roomOrder;
    // An empty room counts as a value of its own here, so all works without a room form one group,
    // placed where the first of them occurs.
    for (const WorkEntity& work : m_works)
        if (!roomOrder.contains(work.room))
            roomOrder << work.room;
    double sum = 0;
    int number = 1;
    for (const std::optional<qint64>& roomId : roomOrder) {
        QString title = ReworkTexts::kNoRoom;
        // The check on `roomId` keeps works without a room from matching a room that has no id,
        // since two empty optionals are equal. A room with no title leaves the default heading in
        // place.
        for (const RoomEntity& room : m_rooms)
            if (roomId && room.id == roomId) {
                if (room.title)
                    title = *room.title;
                break;
            }
        // The room's heading is an ordinary row with its title in the name column and five empty
        // cells.
        table->addRow({{cellText({}), cellText(title, true), cellText({}), cellText({}), cellText({}), cellText({})}});
        for (const WorkEntity& work : m_works) {
            // Compares optionals, so for the group without a room it picks exactly the works whose
            // room is empty.
            if (work.room != roomId)
                continue;
            const double count = work.count.value_or(0);
            const double price = work.price.value_or(0);
            sum += count * price;
            // `number` runs on across the rooms. A missing unit is looked up as index 0, and an
            // index outside the list gives an empty text rather than an error.
            table->addRow(
                {{cellText(QString::number(number++)), cellText(DocumentTexts::workName(APPLICABILITY_LIST, work)),
                    cellText(m_units.value(int(work.measurement.value_or(0)))), cellText(plain(count)),
                    cellText(plain(price)), cellText(plain(count * price))}});
        }
    }
    const double p = m_options.taxPercent;
    // With the tax inside the prices the sum is already the amount to pay, and the second row just
    // states the share in it.
    if (taxCharged() && m_options.taxIncludedInPrice) {
        table->addRow(totalRow(ReworkTexts::kTotalWithTax, sum));
        table->addRow(
            totalRow(ReworkTexts::kTaxIncluded.arg(DocumentTexts::taxRate(p)), DocumentTax::amount(sum, p, true)));
    } else if (taxCharged()) {
        // For 1000 at 20% the rows show 1000, 200 and 1200. The last one must equal m_total, which
        // clause 3.1 prints.
        table->addRow(totalRow(ReworkTexts::kTotalWithoutTax, sum));
        table->addRow(totalRow(ReworkTexts::kTax.arg(DocumentTexts::taxRate(p)), p / 100 * sum));
        table->addRow(totalRow(ReworkTexts::kToPay, sum + p / 100 * sum));
    } else {
        table->addRow(totalRow(ReworkTexts::kTotal, sum));
    }
    return table;
}

Pdf::BlockPtr ReworkPdfGenerator::buildSignatures() const
{
    const SettingsEntity& s = m_inputs.settings;
    // The contractor's responsible person signs whenever one is filled in; otherwise the title is
    // shortened.
    const QString contractorShort = ContractHelpers::shortenName(
        filled(s.responsiblePerson) ? *s.responsiblePerson : s.title.value_or(QString()));
    const bool legal = m_project.contractType.value_or(QString()) == QLatin1String("legal");
    // For the client the responsible person signs under a legal contract only; a private client
    // signs in their own name.
    const QString clientShort = ContractHelpers::shortenName(legal && filled(m_project.clientResponsiblePerson)
            ? *m_project.clientResponsiblePerson
            : m_project.clientName.value_or(QString()));
    // Builds one side's stack: role, full name, space for signing, then the line, slash and short
    // name in a row with the caption below. An empty name leaves its place blank.
    auto party = [](const QString& role, const QString& fullName, const QString& shortName) {
        return QList<Pdf::BlockPtr> {Pdf::text(role, reworkStyle(kTextSize, true)), Pdf::spacer(5),
            Pdf::text(fullName, reworkStyle(kTextSize)), Pdf::spacer(30),
            Pdf::line({{Pdf::Span {ReworkTexts::kSignatureLine, reworkStyle(kTextSize)}, 0},
                {Pdf::Span {ReworkTexts::kSignatureSlash, reworkStyle(kTextSize)}, 5},
                {Pdf::Span {shortName, reworkStyle(kTextSize)}, 5}}),
            Pdf::spacer(5), Pdf::text(ReworkTexts::kSignatureCaption, reworkStyle(8))};
    };
    return Pdf::row(
        {Pdf::FlexColumn {1, party(ReworkTexts::kContractorWord, s.title.value_or(QString()), contractorShort)},
            Pdf::FlexColumn {
                1, party(ReworkTexts::kClientWord, m_project.clientName.value_or(QString()), clientShort)}},
        Pdf::VAlign::Top, 20);
}

QString ReworkPdfGenerator::formatSum(double value)
{
    return NumberHelper::formatter().format(value);
}

QString ReworkPdfGenerator::sumInWords(double value)
{
    // Infinity and NaN have no words and cannot be converted to an integer, so they are returned
    // as number text.
    if (!std::isfinite(value))
        return QString::number(value);
    // Rounded before the fraction is cut, so that the words agree with the printed figures: 99.999
    // is shown as 100.00 and must read as one hundred, not ninety-nine.
    const double whole = std::trunc(Rounding::roundKopecks(value));
    // Compared as a double, before the cast below, because converting a value outside the range of
    // qint64 is undefined. Larger amounts are returned in digits.
    if (std::abs(whole) > double(kLargestInWords))
        return QString::number(whole, 'f', 0);
    return convertNumberToWords(qint64(whole));
}

QString ReworkPdfGenerator::totalClauseAmount() const
{
    const double rounded = Rounding::roundKopecks(m_total);
    // Throws std::range_error with a Russian message naming the amount and the limit, so
    // generate() fails instead of producing an agreement whose amount is not in words.
    if (!std::isfinite(rounded) || std::abs(std::trunc(rounded)) > double(kLargestInWords)) {
        // The same range as every document's amounts in words.
        const auto ru = loadAppLocalizations(QStringLiteral("ru"));
        throw std::range_error(
            ru->numbersAmountTooLarge(formatSum(m_total), formatSum(double(kLargestInWords))).toStdString());
    }
    qint64 whole = 0;
    qint64 kopecks = 0;
    if (std::isfinite(rounded)) {
        const double fraction = std::abs(rounded - std::trunc(rounded));
        // Rounded to the nearest, not cut: 0.29 * 100 can come out just under 29 in binary and
        // would lose a kopeck. The remainder keeps the result between 0 and 99.
        kopecks = qint64(std::llround(fraction * 100)) % 100;
        const double truncated = std::trunc(rounded);
        whole = std::abs(truncated) > double(kLargestInWords) ? qint64(std::fmod(truncated, 100.0)) : qint64(truncated);
    }
    const auto ru = loadAppLocalizations(QStringLiteral("ru"));
    // The whole part is given in digits and words, the kopecks in digits alone, padded to two
    // places: 5 is printed as "05". Each currency word takes the form for its own number.
    return formatSum(m_total) + QStringLiteral(" (") + sumInWords(m_total) + QStringLiteral(") ")
        + CurrencyWordsHelper::mainUnitWord(*ru, ReworkTexts::kCurrencyCode, whole) + QLatin1Char(' ')
        + QStringLiteral("%1").arg(kopecks, 2, 10, QLatin1Char('0')) + QLatin1Char(' ')
        + CurrencyWordsHelper::fractionWord(*ru, ReworkTexts::kCurrencyCode, kopecks) + QLatin1Char('.');
}

QString ReworkPdfGenerator::convertNumberToWords(qint64 n)
{
    if (n == std::numeric_limits<qint64>::min()) // its magnitude is no qint64
        return QString::number(n);
    // The sign becomes a word and the magnitude is spelled as usual: -21 gives "минус двадцать
    // один".
    if (n < 0)
        return QStringLiteral("минус ") + convertNumberToWords(-n);
    // Handled here because words() starts at 1 and would return an empty text for zero.
    if (n == 0)
        return QStringLiteral("ноль");
    // Spelled in the masculine, which fits the nouns it is used with here, such as "рабочий день".
    return words(n, false);
}

QString ReworkPdfGenerator::getThousandsWord(qint64 n)
{
    // 1 and 21 give "тысяча", 2 gives "тысячи", 5 and 11 give "тысяч".
    return nounForm(n, QStringLiteral("тысяча"), QStringLiteral("тысячи"), QStringLiteral("тысяч"));
}

QString ReworkPdfGenerator::getMillionsWord(qint64 n)
{
    return nounForm(n, QStringLiteral("миллион"), QStringLiteral("миллиона"), QStringLiteral("миллионов"));
}

QString ReworkPdfGenerator::getDaysWord(qint64 n)
{
    // The adjective changes together with the noun, so whole phrases are passed as the three
    // forms: 1 "рабочий день", 2 "рабочих дня", 11 "рабочих дней".
    return nounForm(n, QStringLiteral("рабочий день"), QStringLiteral("рабочих дня"), QStringLiteral("рабочих дней"));
}
