#include "cubit/wizard/wizard_numbers.h"

#include "core/helpers/number_helper.h"

#include <QLocale>

#include <cmath>

namespace {

const QLocale& russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

} // namespace

double WizardNumbers::parse(const QString& text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.isSpace())
            continue;
        cleaned.append(ch == QLatin1Char(',') ? QLatin1Char('.') : ch);
    }
    if (cleaned.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(cleaned, &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString WizardNumbers::quantity(double value)
{
    static const NumberFormat format = NumberFormat::decimal(russian(), 3);
    return format.format(value);
}

QString WizardNumbers::money(double value)
{
    static const NumberFormat format
        = NumberFormat::currency(russian(), russian().currencySymbol(QLocale::CurrencySymbol), 2);
    return format.format(value);
}
