#pragma once

#include <QString>

class QLocale;

// A locale as the message catalogue sees it: a language code with an optional
// script and country. The language code is kept as given (case included), except
// that a deprecated language subtag is replaced by its preferred value ("mo" ->
// "ro", "iw" -> "he", "in" -> "id", "ji" -> "yi", "jw" -> "jv").
class AppLocale {
public:
    AppLocale() = default;
    explicit AppLocale(const QString& languageCode, const QString& scriptCode = {}, const QString& countryCode = {});

    // "sr", "sr_Cyrl_RS", "ru-RU", "en_US.UTF-8": the subtags of a locale name (an
    // encoding or modifier after "." or "@" is ignored). A subtag of four letters is
    // the script; one of two letters or three digits is the country.
    static AppLocale fromName(const QString& name);
    // The text before the first subtag separator ("_" or "-") of a locale name, as
    // given (the whole text when it has none): "en_US" -> "en", "_x" -> "".
    static QString leadingSubtag(const QString& name);
    // The language, script and country of a QLocale (its name without a script).
    static AppLocale fromQLocale(const QLocale& locale);

    const QString& languageCode() const { return m_languageCode; }
    const QString& scriptCode() const { return m_scriptCode; }
    const QString& countryCode() const { return m_countryCode; }

    // The language code, then the script and country codes where present, each
    // after "_": "de", "sr_Latn", "zh_Hans_CN".
    QString toString() const;

    bool operator==(const AppLocale& other) const = default;

private:
    QString m_languageCode;
    QString m_scriptCode;
    QString m_countryCode;
};
