/*
 * Converts locale names and QLocale values into a language, script and country, and writes them
 * back as text. fromName drops the encoding and modifier, splits the rest and sorts the parts by
 * their shape; fromQLocale takes the codes from Qt. Both end in the constructor, which passes the
 * language through preferredLanguageSubtag.
 */
#include "l10n/app_locale.h"

#include "l10n/system_locale.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The separators between the subtags of a locale name.
const QRegularExpression& subtagSeparator()
{
    static const QRegularExpression re(QStringLiteral("[_-]"));
    return re;
}

// Four letters, such as Hant.
bool isScript(const QString& subtag)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z]{4}$"));
    return re.match(subtag).hasMatch();
}

// Two letters or three digits, such as TW or 419.
bool isCountry(const QString& subtag)
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]{2}|[0-9]{3})$"));
    return re.match(subtag).hasMatch();
}

} // namespace

// Script and country are stored as given, without a check or a change of case.
AppLocale::AppLocale(const QString& languageCode, const QString& scriptCode, const QString& countryCode)
    : m_languageCode(preferredLanguageSubtag(languageCode))
    , m_scriptCode(scriptCode)
    , m_countryCode(countryCode)
{
}

AppLocale AppLocale::fromName(const QString& name)
{
    QString plain = name;
    // The cut must come before the split: in de_DE.UTF-8 the hyphen of the encoding would
    // otherwise act as a separator and leave the part DE.UTF, which is no country.
    const auto cut = plain.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        plain.truncate(cut);
    const auto parts = plain.split(subtagSeparator(), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return AppLocale();
    QString script;
    QString country;
    // Part 0 is the language. In zh-Hant-TW, Hant becomes the script and TW the country; a script
    // is accepted only before the country, and unmatched parts are skipped.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (script.isEmpty() && country.isEmpty() && isScript(parts[i]))
            script = parts[i];
        else if (country.isEmpty() && isCountry(parts[i]))
            country = parts[i];
    }
    return AppLocale(parts.first(), script, country);
}

QString AppLocale::leadingSubtag(const QString& name)
{
    // A name that starts with a separator gives an empty result, since empty parts are not skipped
    // here.
    const auto cut = name.indexOf(subtagSeparator());
    return cut >= 0 ? name.left(cut) : name;
}

AppLocale AppLocale::fromQLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return AppLocale(QStringLiteral("C"));
    // An unspecified territory becomes an empty country, which toString leaves out.
    const QString country
        = locale.territory() == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(locale.territory());
    return AppLocale(QLocale::languageToCode(locale.language()), QString(), country);
}

QString AppLocale::toString() const
{
    // The separator is always an underscore, even if the name was read with hyphens.
    QString text = m_languageCode;
    if (!m_scriptCode.isEmpty())
        text += QLatin1Char('_') + m_scriptCode;
    if (!m_countryCode.isEmpty())
        text += QLatin1Char('_') + m_countryCode;
    return text;
}
