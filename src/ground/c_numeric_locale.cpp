#include "ground/c_numeric_locale.h"

#include <stdexcept>

CNumericLocale::CNumericLocale()
{
    // The thread's current locale (or the process's, when the thread has none of its
    // own) with only its numeric category replaced.
    const locale_t current = duplocale(uselocale(locale_t(nullptr)));
    if (current == locale_t(nullptr))
        throw std::runtime_error("the C numeric locale cannot be made");
    m_held = newlocale(LC_NUMERIC_MASK, "C", current);
    if (m_held == locale_t(nullptr)) {
        freelocale(current);
        throw std::runtime_error("the C numeric locale cannot be made");
    }
    m_previous = uselocale(m_held);
}

CNumericLocale::~CNumericLocale()
{
    uselocale(m_previous);
    freelocale(m_held);
}
