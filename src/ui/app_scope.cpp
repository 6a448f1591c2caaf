#include "ui/app_scope.h"

#include "constants/constants.h"
#include "core/helpers/dev_log.h"
#include "core/services/preference_store.h"
#include "cubit/preferences/preferences_cubit.h"
#include "data/main_data_provider.h"
#include "l10n/app_localizations.h"
#include "l10n/interface_language.h"
#include "ui/toolkit_translations.h"
#include "ui/themes/theme_notifier.h"
#include "ui/widgets/page.h"

#include <QWidget>

namespace {
constexpr char kScopeProperty[] = "tarvikAppScope";
QPointer<AppScope>& rootSlot()
{
    static QPointer<AppScope> scope;
    return scope;
}
} // namespace

struct AppScope::Translations {
    ToolkitTranslations toolkit;
};

AppScope::AppScope(std::shared_ptr<PreferenceStore> preferences, ThemeNotifier* themeNotifier,
                   InterfaceLanguage& language, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences ? std::move(preferences) : PreferenceStore::instance())
    , m_themeNotifier(themeNotifier)
    , m_language(language)
    , m_translations(std::make_unique<Translations>())
{
    if (!rootSlot())
        rootSlot() = this;
    provide<PreferencesCubit>([this] { return makeStateHolder<PreferencesCubit>(m_preferences); });
    m_translations->toolkit.install(m_language.code());
    connect(&m_language, &InterfaceLanguage::changed, this, &AppScope::languageChanged);
}

AppScope::~AppScope()
{
    // Dropping the last reference closes each holder and deletes it once its
    // running handlers have ended.
    m_instances.clear();
}

AppScope* AppScope::root()
{
    return rootSlot();
}

AppScope* AppScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kScopeProperty);
        if (value.isValid())
            if (auto* scope = qobject_cast<AppScope*>(value.value<QObject*>()))
                return scope;
    }
    return root();
}

void AppScope::attachTo(QWidget* window)
{
    window->setProperty(kScopeProperty, QVariant::fromValue<QObject*>(this));
}

std::shared_ptr<PreferencesCubit> AppScope::preferencesCubit()
{
    return holder<PreferencesCubit>();
}

MainDataProvider* AppScope::mainDataProvider()
{
    if (!m_mainDataProvider)
        m_mainDataProvider = new MainDataProvider(nullptr, this);
    return m_mainDataProvider;
}

std::shared_ptr<AppLocalizations> AppScope::localizations() const
{
    return m_language.localizations();
}

QString AppScope::localeCode() const
{
    return m_language.code();
}

void AppScope::setLocale(const QString& languageCode)
{
    m_language.setLanguage(languageCode);
}

void AppScope::languageChanged(const QString& languageCode)
{
    m_translations->toolkit.install(languageCode);
    announceLanguageChange();
    Q_EMIT localeChanged(languageCode);
}
