/*
 * Gives widgets one object through which they reach the shared services, and keeps the toolkit's
 * translations in step with the interface language. attachTo() stores the scope on a window and
 * of() finds it by climbing from a widget. A language change, whether asked for through
 * setLocale() or made on InterfaceLanguage itself, comes back through its changed signal to
 * languageChanged().
 */
#include "ui/app_scope.h"

#include "core/services/interface_language.h"
#include "cubit/preferences/preferences_cubit.h"
#include "domain/repositories/main_data_provider.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/services/web_view_environment.h"
#include "ui/themes/theme_notifier.h"
#include "ui/toolkit_translations.h"
#include "ui/widgets/calculator_widget.h"
#include "ui/widgets/page.h"

#include <QWidget>

namespace {
constexpr char kScopeProperty[] = "tarvikAppScope";
} // namespace

struct AppScope::Translations {
    ToolkitTranslations toolkit;
};

AppScope::AppScope(AppContainer& container, ThemeNotifier& themeNotifier, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_themeNotifier(&themeNotifier)
    , m_lifetime(container.locator())
    , m_translations(std::make_unique<Translations>())
    , m_webView(std::make_unique<WebViewEnvironment>())
    , m_calculator(std::make_unique<CalculatorService>())
{
    // The connection below hears later changes alone, so the language already in force is
    // installed by hand.
    m_translations->toolkit.install(language().code());
    connect(&language(), &InterfaceLanguage::changed, this, &AppScope::languageChanged);
}

AppScope::~AppScope()
{
    // Ending the lifetime closes each holder and deletes it once its running
    // handlers have ended.
    m_lifetime.clear();
}

AppScope* AppScope::of(const QWidget* widget)
{
    // The climb starts at the widget itself and crosses window borders, so a dialog with a parent
    // widget finds the scope of its parent's window.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kScopeProperty);
        if (value.isValid())
            if (auto* scope = qobject_cast<AppScope*>(value.value<QObject*>()))
                return scope;
    }
    return nullptr;
}

const Timings& AppScope::timingsOf(const QWidget* widget)
{
    // Static, because the function returns a reference that must outlive the call.
    static const Timings programValues;
    if (AppScope* scope = of(widget))
        return scope->container().timings();
    return programValues;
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
        m_mainDataProvider = new MainDataProvider(m_container.get<PreferenceStorage>(), this);
    return m_mainDataProvider;
}

PreferenceStore& AppScope::preferences() const
{
    return m_container.preferences();
}

InterfaceLanguage& AppScope::language() const
{
    return m_container.language();
}

std::shared_ptr<AppLocalizations> AppScope::localizations() const
{
    return language().localizations();
}

QString AppScope::localeCode() const
{
    return language().code();
}

void AppScope::setLocale(const QString& languageCode)
{
    language().setLanguage(languageCode);
}

void AppScope::languageChanged(const QString& languageCode)
{
    // The toolkit's texts are replaced first, so whatever reacts to the two announcements below
    // already finds the new ones.
    m_translations->toolkit.install(languageCode);
    announceLanguageChange();
    Q_EMIT localeChanged(languageCode);
}
