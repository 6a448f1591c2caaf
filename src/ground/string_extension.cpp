/*
 * Builds text independent of the system's locale unless the caller passes one: capitalized words,
 * a check of a language code, and numbers in decimal form.
 */
#include "ground/string_extension.h"

#include <QLocale>

#include <cmath>

namespace {
// The first character is a whole code point, so a letter outside the basic plane
// is not split.
qsizetype firstLength(const QString& text)
{
    // Expects non-empty text, since at(0) needs a character; both callers return early on empty
    // text.
    return text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
}
} // namespace

QString capitalize(const QString& text)
{
    if (text.isEmpty())
        return text;
    const qsizetype first = firstLength(text);
    return text.left(first).toUpper() + text.mid(first).toLower();
}

QString capitalize(const QString& text, const QLocale& locale)
{
    if (text.isEmpty())
        return text;
    const qsizetype first = firstLength(text);
    return locale.toUpper(text.left(first)) + locale.toLower(text.mid(first));
}

bool isKnownLanguage(const QLocale& locale, const QString& languageCode)
{
    // The match is exact, so a code with a territory such as "en_US" does not equal "en".
    return locale.language() != QLocale::C && QLocale::languageToCode(locale.language()) == languageCode;
}

QString decimalText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Text with an exponent, such as "1e+20", stays without the ending, as "1e+20.0" would not be
    // a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
