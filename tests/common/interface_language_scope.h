#pragma once

#include "constants/constants.h"

#include <QString>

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
