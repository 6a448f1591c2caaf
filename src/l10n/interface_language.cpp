/*
 * Keeps the loaded catalogue, the process-wide language code and the number formats in step.
 * Construction and setLanguage both go through load, and the change signal comes last, when all
 * three are already updated.
 */
#include "l10n/interface_language.h"

#include "constants/constants.h"
#include "core/helpers/dev_log.h"
#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"

InterfaceLanguage::InterfaceLanguage(QObject* parent)
    : QObject(parent)
{
    load(languageShortening());
}

InterfaceLanguage::~InterfaceLanguage() = default;

QString InterfaceLanguage::code() const
{
    return languageShortening();
}

void InterfaceLanguage::load(const QString& code)
{
    try {
        m_localizations = loadAppLocalizations(code);
    } catch (const AppLocalizationsError& e) {
        devLog(QStringLiteral("Main"), e.message());
        m_localizations = loadAppLocalizations(QStringLiteral("en"));
    }
    // Stores the name of the catalogue actually loaded, so that after the fallback the unsupported
    // code does not remain.
    setLanguageShortening(m_localizations->localeName());
    // The shared formats are built for the interface language.
    NumberHelper::updateFormat();
}

void InterfaceLanguage::setLanguage(const QString& code, const QString& title)
{
    load(code);
    if (!title.isEmpty())
        setLanguageTitle(title);
    Q_EMIT changed(languageShortening());
}
