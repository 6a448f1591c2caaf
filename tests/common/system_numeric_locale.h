#pragma once

#include <clocale>
#include <string>

// The process's numeric locale (setlocale(LC_NUMERIC)) set for a test, as the
// application object sets it from the system at start-up, and put back when the
// test ends. Every thread that holds no locale of its own prints and reads numbers
// through the C library in it.
class SystemNumericLocale {
public:
    // The Russian system locale: a decimal comma. scripts/install-deps.sh generates it.
    static constexpr const char* kRussian = "ru_RU.UTF-8";

    explicit SystemNumericLocale(const char* name)
    {
        if (const char* now = std::setlocale(LC_NUMERIC, nullptr))
            m_before = now;
        m_set = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~SystemNumericLocale() { std::setlocale(LC_NUMERIC, m_before.c_str()); }
    SystemNumericLocale(const SystemNumericLocale&) = delete;
    SystemNumericLocale& operator=(const SystemNumericLocale&) = delete;

    // False when this machine lacks the locale (the process's stays as it was).
    bool isSet() const { return m_set; }
    // The decimal sign the C library prints now.
    static std::string decimalSign() { return std::localeconv()->decimal_point; }

    // Why a test that needs the locale is skipped.
    static std::string missing(const char* name)
    {
        return std::string("the locale ") + name
            + " is not generated on this machine (scripts/install-deps.sh generates it)";
    }

private:
    std::string m_before = "C";
    bool m_set = false;
};
