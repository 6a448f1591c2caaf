/*
 * Lays numbers out for a locale and reads typed text back into numbers. The five shared formats
 * are built together from one composed locale name and kept in a single slot behind a mutex; the
 * getters hand out copies, and updateFormat replaces the whole set. In the other direction,
 * TypedNumber::read removes the locale's grouping and turns its decimal sign into a point, then
 * leaves the strict check of the number to stringToDouble.
 */
#include "core/helpers/number_helper.h"

#include "core/helpers/typed_number.h"

#include "constants/constants.h"
#include "ground/string_extension.h"
#include "l10n/system_locale.h"

#include <QMutex>
#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace {

// Stands in for the currency sign while the locale lays the number out.
const QChar kSignMarker(0xE000);

// The blanks that can stand between a number and its currency sign: plain, no-break, narrow
// no-break and thin space.
bool isSeparatorBlank(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

struct Formats {
    NumberFormat decimal;
    NumberFormat plain;
    NumberFormat currency;
    NumberFormat square;
    NumberFormat perimeter;
};

// A local static is built at the first call, so a format asked for while other globals are still
// being set up already finds its mutex.
QMutex& formatsMutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<Formats>& formatsSlot()
{
    static std::unique_ptr<Formats> formats;
    return formats;
}

// Runs under the formats mutex when called from current(). Nothing called from here may ask for a
// shared format, as the mutex is not recursive and the thread would wait for itself.
std::unique_ptr<Formats> buildFormats()
{
    const QLocale locale = NumberHelper::localeFor(NumberHelper::composeLocaleName());
    return std::make_unique<Formats>(Formats {
        NumberFormat::decimal(locale, 3),
        NumberFormat::currency(locale, QString(), 2),
        NumberFormat::currency(locale, currencySymbol(), 2),
        NumberFormat::unit(locale, QStringLiteral("m²"), 2),
        NumberFormat::unit(locale, QStringLiteral("m"), 2),
    });
}

// A copy of one of the current formats (cheap: the locale data is shared).
NumberFormat current(NumberFormat Formats::*member)
{
    QMutexLocker lock(&formatsMutex());
    std::unique_ptr<Formats>& slot = formatsSlot();
    if (!slot)
        slot = buildFormats();
    return (*slot).*member;
}

} // namespace

NumberFormat::NumberFormat(Style style, const QLocale& locale, const QString& symbol, int decimals)
    : m_style(style)
    , m_locale(locale)
    , m_symbol(symbol)
    , m_decimals(decimals)
{
    // Drops options the given locale may carry, such as left-out group separators, which would
    // change the layout.
    m_locale.setNumberOptions(QLocale::DefaultNumberOptions);
}

// Here and in the two makers below, a negative count of decimals counts as 0.
NumberFormat NumberFormat::decimal(const QLocale& locale, int maxDecimals)
{
    return NumberFormat(Style::Decimal, locale, QString(), std::max(0, maxDecimals));
}

NumberFormat NumberFormat::currency(const QLocale& locale, const QString& symbol, int decimals)
{
    return NumberFormat(Style::Currency, locale, symbol, std::max(0, decimals));
}

NumberFormat NumberFormat::unit(const QLocale& locale, const QString& unit, int decimals)
{
    return NumberFormat(Style::Unit, locale, unit, std::max(0, decimals));
}

QString NumberFormat::format(double value) const
{
    if (!std::isfinite(value))
        return m_locale.toString(value);

    if (m_style == Style::Decimal) {
        QString text = m_locale.toString(value, 'f', m_decimals);
        const QString point = m_locale.decimalPoint();
        const qsizetype pointAt = text.lastIndexOf(point);
        // Cuts the end zeros, and the decimal sign too when nothing is left behind it: "2,500"
        // becomes "2,5" and "3,000" becomes "3".
        if (m_decimals > 0 && pointAt >= 0) {
            qsizetype end = text.size();
            while (end > pointAt + point.size() && text.at(end - 1) == m_locale.zeroDigit().at(0))
                --end;
            if (end == pointAt + point.size())
                end = pointAt;
            text.truncate(end);
        }
        // A value that rounds to zero shows no minus sign.
        const QString negativeZero = m_locale.negativeSign() + m_locale.zeroDigit();
        if (text == negativeZero)
            text = m_locale.zeroDigit();
        return text;
    }

    // The locale's own money layout for the magnitude, with the marker where the sign
    // goes. Negative amounts carry the locale's minus sign in front (not the
    // accounting brackets some locales use). A measure is the sign-less number with
    // its unit after it: a unit is no currency sign that some locales put first.
    const double magnitude = std::fabs(value);
    QString text = m_locale.toCurrencyString(magnitude, QString(kSignMarker), m_decimals);
    const qsizetype at = text.indexOf(kSignMarker);
    if (at >= 0) {
        // With no sign to show, the marker goes together with the blanks on both sides of it,
        // wherever the locale put it; otherwise a stray blank would stay beside the number.
        if (m_symbol.isEmpty() || m_style == Style::Unit) {
            qsizetype from = at;
            qsizetype to = at + 1;
            while (from > 0 && isSeparatorBlank(text.at(from - 1)))
                --from;
            while (to < text.size() && isSeparatorBlank(text.at(to)))
                ++to;
            text.remove(from, to - from);
        } else {
            text.replace(at, 1, m_symbol);
        }
    }
    const double scale = std::pow(10.0, m_decimals);
    // Tells whether any digit other than zero is printed: -0.004 at 2 decimals gives round(0.4) =
    // 0, so it shows as zero without a minus sign.
    const bool showsNonZero = std::round(magnitude * scale) != 0.0;
    if (value < 0 && showsNonZero)
        text.prepend(m_locale.negativeSign());
    if (m_style == Style::Unit && !m_symbol.isEmpty())
        text += QChar(0x00A0) + m_symbol;
    return text;
}

NumberFormat NumberHelper::formatterDecimal()
{
    return current(&Formats::decimal);
}

QString NumberHelper::amountFieldText(double value)
{
    // Written with the C locale's digits and point, then the point becomes the
    // language's decimal sign.
    QString text = QString::number(value, 'f', 2);
    if (text.contains(QLatin1Char('.'))) {
        // The loop stops at the point at the latest, so zeros of the whole part stay: "1200.00"
        // becomes "1200." and then "1200".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative amount gets here as "-0": -0.001 prints as "-0.00" and loses its decimals
    // above.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), formatterDecimal().locale().decimalPoint());
}

NumberFormat NumberHelper::formatter()
{
    return current(&Formats::plain);
}

NumberFormat NumberHelper::formatterCurrency()
{
    return current(&Formats::currency);
}

NumberFormat NumberHelper::formatterSquare()
{
    return current(&Formats::square);
}

NumberFormat NumberHelper::formatterPerimeter()
{
    return current(&Formats::perimeter);
}

// Takes the locale from a shared format, so it follows updateFormat like the others.
NumberFormat NumberHelper::formatterMeasure(const QString& unit)
{
    return NumberFormat::unit(current(&Formats::plain).locale(), unit, 2);
}

void NumberHelper::updateFormat()
{
    // Built before the lock is taken, so readers wait only for the swap. Formats already handed
    // out are copies and keep the old locale and currency.
    std::unique_ptr<Formats> rebuilt = buildFormats();
    QMutexLocker lock(&formatsMutex());
    formatsSlot() = std::move(rebuilt);
}

QString NumberHelper::composeLocaleName()
{
    return composeLocaleName(languageShortening(), systemPreferredLocales(), systemLocaleName());
}

QString NumberHelper::composeLocaleName(
    const QString& language, const QStringList& preferredLocales, const QString& systemLocale)
{
    const QString lang = language.isEmpty() ? QStringLiteral("ru") : language;
    return lang + u'-' + systemCountryCode(preferredLocales, systemLocale);
}

QLocale NumberHelper::localeFor(const QString& localeName)
{
    const qsizetype dash = localeName.indexOf(u'-');
    // Without a dash, left(-1) gives the whole name, which then counts as the language.
    const QString language = localeName.left(dash).toLower();
    const QString country = dash >= 0 ? localeName.mid(dash + 1) : QString();
    const QLocale locale(localeName);
    if (isKnownLanguage(locale, language))
        return locale;
    // Unknown language: Russian keeps the grouping and decimal comma common to the
    // region the interface languages come from.
    return QLocale(QStringLiteral("ru-") + country);
}

QString NumberHelper::systemCountryCode(const QStringList& preferredLocales, const QString& systemLocale)
{
    // Only the first preferred locale is looked at: if it names no country the result is "RU",
    // even when a later one has a country.
    const QString name = preferredLocales.isEmpty() ? systemLocale : preferredLocales.first();
    const QString country = localeCountryCode(name);
    return country.isEmpty() ? QStringLiteral("RU") : country;
}

double NumberHelper::stringToDouble(const QString& text)
{
    // Only the truly empty text is 0 here; a text of blanks is empty after the cleaning, fails the
    // pattern and throws.
    if (text.isEmpty())
        return 0;
    QString cleaned = text;
    // Every comma becomes a point, so "1 234,5" reads as 1234.5, while "1,234.5" turns into
    // "1.234.5" and is refused. Grouping marks must be removed before the call, as
    // TypedNumber::read does.
    cleaned.replace(u',', u'.');
    cleaned.remove(u' ');
    cleaned.remove(QChar(0x00A0));
    cleaned = cleaned.trimmed();
    static const QRegularExpression number(
        QStringLiteral(R"(^[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$)"));
    if (!number.match(cleaned).hasMatch())
        throw NumberFormatError("Invalid double: " + text.toStdString());
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    // A text can fit the pattern and still be too large for a double, such as "1e999".
    if (!ok || !std::isfinite(value))
        throw NumberFormatError("Invalid double: " + text.toStdString());
    return value;
}

// Gives nullopt for a text that is no number or breaks the rule. All white space is dropped first,
// so a text of blanks only reads as 0, like the empty text.
std::optional<double> TypedNumber::read(const QString& text, const QLocale& locale, TypedNumberRule rule)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar ch : text) {
        if (!ch.isSpace())
            cleaned.append(ch);
    }
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    // Group marks are removed only from a text grouped in threes throughout. With English signs
    // "1,234.5" gives 1234.5, but "1,5" does not match, keeps its comma and is read as 1.5. Blank
    // group marks are already gone at this point.
    if (group.size() == 1 && !group.front().isSpace() && group != decimal) {
        const QRegularExpression grouped(
            QStringLiteral("^[+-]?[0-9]{1,3}(?:%1[0-9]{3})+(?:%2[0-9]*)?$")
                .arg(QRegularExpression::escape(group), QRegularExpression::escape(decimal)));
        if (grouped.match(cleaned).hasMatch())
            cleaned.remove(group);
    }
    if (decimal != QLatin1String("."))
        cleaned.replace(decimal, QStringLiteral("."));
    double value = 0;
    try {
        value = NumberHelper::stringToDouble(cleaned);
    } catch (const NumberFormatError&) {
        return std::nullopt;
    }
    // Checked on the cleaned text, so grouping is allowed, while a sign, a decimal point or an
    // exponent is refused even if the value is whole.
    if (rule.digitsOnly) {
        for (const QChar ch : cleaned) {
            if (ch < u'0' || ch > u'9')
                return std::nullopt;
        }
    }
    if (rule.maximum && value > *rule.maximum)
        return std::nullopt;
    return value;
}

std::optional<double> TypedNumber::read(const QString& text, TypedNumberRule rule)
{
    return read(text, NumberHelper::formatter().locale(), rule);
}

// Digits are gathered in 64 bits and checked against the int range after each one, so the sum
// cannot overflow however long the text is: 2147483647 passes and 2147483648 throws.
int NumberHelper::stringToInt(const QString& text)
{
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            throw NumberFormatError("Invalid radix-10 number: " + text.toStdString());
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            throw NumberFormatError("Number out of range: " + text.toStdString());
    }
    return static_cast<int>(value);
}

QString NumberHelper::intToStringEmpty(int value)
{
    return value == 0 ? QString() : QString::number(value);
}
