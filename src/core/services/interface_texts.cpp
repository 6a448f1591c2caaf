/*
 * Loads the catalogue for the current language code on each call, falling back to English; if
 * English fails too, the exception goes to the caller.
 */
#include "core/services/interface_texts.h"

#include "constants/constants.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

std::shared_ptr<AppLocalizations> interfaceTexts()
{
    try {
        return loadAppLocalizations(languageShortening());
    } catch (const AppLocalizationsError& e) {
        devLog(QStringLiteral("InterfaceTexts"), e.message());
        return loadAppLocalizations(QStringLiteral("en"));
    }
}
