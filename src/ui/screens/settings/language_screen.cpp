#include "ui/screens/settings/language_screen.h"

#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "core/helpers/dev_log.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "l10n/interface_language.h"
#include "ui/app_scope.h"

namespace {

QCoro::Task<> storeLanguage(std::shared_ptr<PreferenceStorage> storage, QStringList list)
{
    try {
        co_await storage->setLanguage(list);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("LanguageScreen"), QStringLiteral("language not stored: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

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
    const QStringList list {code, title};
    setLanguageShortening(code);
    setLanguageTitle(title);
    if (AppScope* scope = AppScope::of(this)) {
        scope->language().setLanguage(code, title);
        applyLanguagePreferences(list);
        // Not awaited: the page moves on while the list is written.
        storeLanguage(scope->container().get<PreferenceStorage>(), list);
    } else {
        applyLanguagePreferences(list);
    }
    backToSettings();
}
