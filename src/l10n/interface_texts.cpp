/*
 * Reads the process-wide code afresh on each call, and falls back to English without changing that
 * code.
 */
#include "l10n/interface_texts.h"

#include "constants/constants.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

std::shared_ptr<AppLocalizations> interfaceTexts()
{
    try {
        return loadAppLocalizations(languageShortening());
    } catch (const AppLocalizationsError&) {
        return loadAppLocalizations(QStringLiteral("en"));
    }
}
