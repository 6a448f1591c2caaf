/*
 * Chooses the language of a document and writes a money amount as figures followed by words.
 * Language codes are cut to their leading subtag before they are checked against the supported
 * list, and currency codes are normalised before the catalogue is asked for a word.
 * formatAmountInWords joins the parts: it rounds, checks the range, then puts together the
 * figures, the spelled number and the unit words.
 */
#include "core/helpers/currency_words_helper.h"

#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/numbers_to_words_russian.h"
#include "ground/rounding.h"
#include "ground/string_extension.h"
#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Capitalised by the rules of the document's language where Qt knows them.
QString capitalizeIn(const QString& text, const QString& languageCode)
{
    // QLocale falls back to the C locale for a code it does not know, so such a language takes the
    // capitalize overload without a locale.
    const QLocale locale(languageCode);
    return isKnownLanguage(locale, languageCode) ? capitalize(text, locale) : capitalize(text);
}

// The count handed to the catalogue: every plural rule of the catalogue reads a
// large number only by its last two digits, so one above a billion keeps those.
int pluralCount(qint64 count)
{
    // The smallest qint64 has no positive counterpart and negating it would overflow, so it is
    // replaced by the largest value.
    const qint64 size = count == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max()
        : count < 0                                                 ? -count
                                                                    : count;
    // 5 000 000 021 becomes 1 000 000 021: the ending 21 still picks the plural form, and the
    // result fits an int.
    return static_cast<int>(size > 1000000000 ? 1000000000 + size % 100 : size);
}

} // namespace

QString CurrencyWordsHelper::normalizeLangCode(const std::optional<QString>& code)
{
    if (!code)
        return QString();
    // Only the language subtag; deprecated codes are not mapped here.
    return AppLocale::leadingSubtag(code->trimmed().toLower());
}

bool CurrencyWordsHelper::isSupported(const QString& code)
{
    return !code.isEmpty() && supportedLanguageCodes().contains(code);
}

QString CurrencyWordsHelper::resolveDocumentLangCode(const std::optional<QString>& settingsLanguage)
{
    return resolveDocumentLangCode(settingsLanguage, languageShortening());
}

QString CurrencyWordsHelper::resolveDocumentLangCode(
    const std::optional<QString>& settingsLanguage, const QString& interfaceLanguage)
{
    const QString app = normalizeLangCode(interfaceLanguage);
    // The interface language wins whenever it is supported; the settings are looked at only after
    // it fails.
    if (isSupported(app))
        return app;
    const QString settings = normalizeLangCode(settingsLanguage);
    if (isSupported(settings))
        return settings;
    return QStringLiteral("ru");
}

QString CurrencyWordsHelper::normalizeCurrencyCode(const QString& code)
{
    const QString upper = code.toUpper();
    if (upper == QLatin1String("RUB"))
        return QStringLiteral("RUR");
    if (upper == QLatin1String("MDL"))
        return QStringLiteral("LEU");
    return upper;
}

QString CurrencyWordsHelper::mainUnitWord(const AppLocalizations& l10n, const QString& code, qint64 count)
{
    const QString word = l10n.currency_main(normalizeCurrencyCode(code), pluralCount(count));
    // An empty answer means the catalogue has no word for the code. The fallback ignores the
    // count, so it does not change with the number.
    return word.isEmpty() ? currencyToEstimateMain() : word;
}

QString CurrencyWordsHelper::fractionWord(const AppLocalizations& l10n, const QString& code, qint64 count)
{
    const QString word = l10n.currency_fraction(normalizeCurrencyCode(code), pluralCount(count));
    return word.isEmpty() ? currencyToEstimateComponent() : word;
}

QString CurrencyWordsHelper::currencyMain(const AppLocalizations& l10n, qint64 count)
{
    return mainUnitWord(l10n, currencyShortening(), count);
}

QString CurrencyWordsHelper::currencyFraction(const AppLocalizations& l10n, qint64 count)
{
    return fractionWord(l10n, currencyShortening(), count);
}

QString CurrencyWordsHelper::formatAmountInWords(const AppLocalizations& l10n, double amount)
{
    const double whole = Rounding::ceilWhole(amount);
    const auto limit = static_cast<double>(NumbersToWordsRussian::kLargest);
    // The finite test is needed beside the limit because a comparison with NaN is false. Both must
    // come before the cast below, since converting a double outside the qint64 range is undefined.
    if (!std::isfinite(whole) || std::abs(whole) > limit) {
        const NumberFormat figures = NumberHelper::formatter();
        // The message shows the amount as it was given, not the rounded one.
        throw std::range_error(l10n.numbersAmountTooLarge(figures.format(amount), figures.format(limit)).toStdString());
    }
    const auto n = static_cast<qint64>(whole);
    // Rounding to a whole number leaves no fraction, so "00" is fixed and its word takes the form
    // for 0. An amount of 1499.2 is written as 1 500. The main unit's word follows the rounded
    // number, so it agrees with the figures printed before it.
    return NumberHelper::formatter().format(static_cast<double>(n)) + QStringLiteral(" (")
        + capitalizeIn(NumbersToWordsRussian::convert(n, l10n), l10n.localeName()) + QStringLiteral(") ")
        + currencyMain(l10n, n) + QStringLiteral(" 00 ") + currencyFraction(l10n, 0);
}
