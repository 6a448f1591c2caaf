/*
 * Lists the currencies and applies the chosen one: first to the running program, then to the
 * stored preferences, then back to the settings. chosen() lets one choice through and apply()
 * carries it out as a coroutine.
 */
#include "ui/screens/settings/currency_screen.h"

#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"

#include <QPointer>

void CurrencyScreen::retranslate()
{
    QStringList texts;
    for (const CurrencyInfo& currency : currencies())
        texts << currency.code + QStringLiteral(" - ") + currency.name;
    setEntries(l10n()->currency(), texts);
}

void CurrencyScreen::chosen(int index)
{
    // One choice at a time: the page is replaced once the first is stored.
    if (m_busy)
        return;
    m_busy = true;
    apply(index);
}

QCoro::Task<> CurrencyScreen::apply(int index)
{
    QPointer<CurrencyScreen> self(this);
    const QStringList list = currencies().at(index).toPreferenceList();
    applyCurrencyPreferences(list);
    NumberHelper::updateFormat();
    AppScope* scope = AppScope::of(this);
    if (scope) {
        // Held in a local so the storage outlives the wait even if the page does not.
        std::shared_ptr<PreferenceStorage> storage = scope->container().get<PreferenceStorage>();
        try {
            co_await storage->setCurrency(list);
        } catch (const std::exception& e) {
            // A failed store is only logged: the currency is already in use, and the page still
            // goes back.
            devLog(QStringLiteral("CurrencyScreen"),
                QStringLiteral("currency not stored: ") + QString::fromUtf8(e.what()));
        }
    }
    if (self)
        self->backToSettings();
}
