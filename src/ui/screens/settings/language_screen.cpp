/*
 * Lists the interface languages and, on the first choice, hands the code and title to the language
 * service with the preference storage, then returns to the settings.
 */
#include "ui/screens/settings/language_screen.h"

#include "constants/constants_localized.h"
#include "core/services/interface_language.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"

void LanguageScreen::retranslate()
{
    QStringList texts;
    for (const auto& [code, title] : getLanguages(*l10n()))
        texts << code + QStringLiteral(" - ") + title;
    setEntries(l10n()->language(), texts);
}

void LanguageScreen::chosen(int index)
{
    if (m_done)
        return;
    m_done = true;
    // The title as shown now, in the language being left.
    const auto [code, title] = getLanguages(*l10n()).at(index);
    // Without an AppScope the language stays as it is and the page still goes back.
    if (AppScope* scope = AppScope::of(this))
        scope->language().choose(code, title, scope->container().get<PreferenceStorage>());
    backToSettings();
}
