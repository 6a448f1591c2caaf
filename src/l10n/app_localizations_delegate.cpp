#include "l10n/app_localizations_delegate.h"

#include "constants/system_locale.h"
#include "core/helpers/dev_log.h"
#include "l10n/app_localizations.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

using Factory = std::function<std::shared_ptr<AppLocalizations>(const QString&)>;

template <typename T>
Factory factory() {
    return [](const QString& code) { return std::make_shared<T>(code); };
}

const std::vector<std::pair<QString, Factory>>& languageClasses() {
    static const std::vector<std::pair<QString, Factory>> classes = {
        {QStringLiteral("az"), factory<AppLocalizationsAz>()}, {QStringLiteral("be"), factory<AppLocalizationsBe>()},
        {QStringLiteral("bg"), factory<AppLocalizationsBg>()}, {QStringLiteral("cs"), factory<AppLocalizationsCs>()},
        {QStringLiteral("en"), factory<AppLocalizationsEn>()}, {QStringLiteral("et"), factory<AppLocalizationsEt>()},
        {QStringLiteral("hu"), factory<AppLocalizationsHu>()}, {QStringLiteral("hy"), factory<AppLocalizationsHy>()},
        {QStringLiteral("ka"), factory<AppLocalizationsKa>()}, {QStringLiteral("kk"), factory<AppLocalizationsKk>()},
        {QStringLiteral("ky"), factory<AppLocalizationsKy>()}, {QStringLiteral("lt"), factory<AppLocalizationsLt>()},
        {QStringLiteral("lv"), factory<AppLocalizationsLv>()}, {QStringLiteral("pl"), factory<AppLocalizationsPl>()},
        {QStringLiteral("ro"), factory<AppLocalizationsRo>()}, {QStringLiteral("ru"), factory<AppLocalizationsRu>()},
        {QStringLiteral("sk"), factory<AppLocalizationsSk>()}, {QStringLiteral("sr"), factory<AppLocalizationsSr>()},
        {QStringLiteral("tg"), factory<AppLocalizationsTg>()}, {QStringLiteral("uk"), factory<AppLocalizationsUk>()},
        {QStringLiteral("uz"), factory<AppLocalizationsUz>()},
    };
    return classes;
}

const Factory* findClass(const QString& code) {
    for (const auto& [c, make] : languageClasses())
        if (c == code) return &make;
    return nullptr;
}

}  // namespace

const AppLocalizationsDelegate AppLocalizations::delegate{};

AppLocalizationsError::AppLocalizationsError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

const QStringList& appLocalizationsLanguageCodes() {
    static const QStringList codes = [] {
        QStringList list;
        for (const auto& entry : languageClasses()) list << entry.first;
        return list;
    }();
    return codes;
}

std::shared_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale) {
    if (const Factory* make = findClass(locale.languageCode())) return (*make)(locale.languageCode());
    throw AppLocalizationsError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                       "This is likely a fault of the message catalogue; please report it together with "
                       "the catalogue generator's configuration and the locale that was asked for.")
            .arg(locale.toString()));
}

bool AppLocalizationsDelegate::isSupported(const AppLocale& locale) const {
    return findClass(locale.languageCode()) != nullptr;
}

std::shared_ptr<AppLocalizations> AppLocalizationsDelegate::load(const AppLocale& locale) const {
    return lookupAppLocalizations(locale);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate&) const { return false; }

std::shared_ptr<AppLocalizations> loadAppLocalizations(const QString& languageCode) {
    return AppLocalizations::delegate.load(AppLocale::fromName(languageCode));
}

std::shared_ptr<AppLocalizations> loadSystemAppLocalizations() {
    const QStringList preferred = systemPreferredLocales();
    const QString name = preferred.isEmpty() ? systemLocaleName() : preferred.first();
    const AppLocale locale(localeLanguageCode(name));
    if (AppLocalizations::delegate.isSupported(locale)) return AppLocalizations::delegate.load(locale);
    devLog(QStringLiteral("AppLocalizations"),
           QStringLiteral("system language \"%1\" has no catalogue; using English").arg(name));
    return std::make_shared<AppLocalizationsEn>();
}
