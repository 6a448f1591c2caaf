#pragma once

#include <locale.h>

// Holds the C numeric locale ("." as the decimal sign, no grouping) for the calling
// thread while it lives; the thread's other locale categories stay as they were.
//
// The C library prints and reads numbers (printf's %g, strtod) in the numeric
// locale, and the application object sets that from the system: a decimal comma
// under ru_RU. Numbers in files and on the wire never depend on it, so a library
// that writes its numbers through the C library runs inside one of these: every
// libxlsxwriter caller holds it around the calls that write the workbook out. Only
// the calling thread is affected (uselocale), so other threads keep printing for
// the user in the system's locale, and whatever sets the process's locale
// meanwhile changes nothing here. Destroy it on the thread that made it.
class CNumericLocale {
public:
    // Throws std::runtime_error when the locale cannot be made (out of memory).
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_held;
    locale_t m_previous;
};
