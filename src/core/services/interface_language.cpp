/*
 * Switches the interface language and keeps what depends on it in step. choose() goes through
 * setLanguage(), which goes through load(); load() replaces the catalogue, the process-wide code
 * and the number formats before changed() is emitted, so a listener reads the new state.
 */
#include "core/services/interface_language.h"

#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

namespace {

// The parameters are taken by value because choose() does not await this: the coroutine may
// outlive the caller's variables.
QCoro::Task<> storeLanguage(std::shared_ptr<PreferenceStorage> storage, QStringList list)
{
    try {
        // A failure has to be caught here, since nobody awaits the task to receive it.
        co_await storage->setLanguage(list);
    } catch (const std::exception& e) {
        devLog(
            QStringLiteral("InterfaceLanguage"), QStringLiteral("language not stored: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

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
        // A failure to load English as well goes to the caller.
        m_localizations = loadAppLocalizations(QStringLiteral("en"));
    }
    // Taken from the catalogue actually loaded, so after a fallback the code is the English one
    // and not the one asked for.
    setLanguageShortening(m_localizations->localeName());
    // The shared formats are built for the interface language.
    NumberHelper::updateFormat();
}

void InterfaceLanguage::setLanguage(const QString& code, const QString& title)
{
    load(code);
    // An empty title leaves the earlier one in place.
    if (!title.isEmpty())
        setLanguageTitle(title);
    Q_EMIT changed(languageShortening());
}

void InterfaceLanguage::choose(const QString& code, const QString& title, std::shared_ptr<PreferenceStorage> storage)
{
    const QStringList list {code, title};
    setLanguage(code, title);
    applyLanguagePreferences(list);
    if (storage)
        storeLanguage(std::move(storage), list);
}
