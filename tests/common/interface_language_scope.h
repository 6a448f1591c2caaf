#pragma once

#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "l10n/system_locale.h"

#include <QString>
#include <QStringList>

#include <optional>

// Sets the process-wide interface language for the life of one test (state holders
// take their messages from it) and puts the earlier one back at the end.
class InterfaceLanguageScope {
public:
    explicit InterfaceLanguageScope(const QString& code)
        : m_previous(languageShortening())
    {
        setLanguageShortening(code);
    }
    ~InterfaceLanguageScope() { setLanguageShortening(m_previous); }
    InterfaceLanguageScope(const InterfaceLanguageScope&) = delete;
    InterfaceLanguageScope& operator=(const InterfaceLanguageScope&) = delete;

private:
    QString m_previous;
};

// The interface language and the system's preferred locale pinned together, with the
// shared number formats rebuilt for them, for the life of one test; the earlier
// language, the system's own locales and the formats built for them come back at the end.
class NumberLanguageScope {
public:
    NumberLanguageScope(const QString& code, const QString& systemLocale)
        : m_language(code)
    {
        setSystemPreferredLocales(QStringList {systemLocale});
        NumberHelper::updateFormat();
    }
    ~NumberLanguageScope()
    {
        setSystemPreferredLocales(std::nullopt);
        m_language.reset();
        NumberHelper::updateFormat();
    }
    NumberLanguageScope(const NumberLanguageScope&) = delete;
    NumberLanguageScope& operator=(const NumberLanguageScope&) = delete;

private:
    std::optional<InterfaceLanguageScope> m_language;
};
