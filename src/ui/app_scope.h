#pragma once

#include "injection/service_locator.h"
#include "ui/themes/theme_notifier.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class AppContainer;
class AppLocalizations;
class CalculatorService;
class InterfaceLanguage;
class MainDataProvider;
class PreferenceStore;
class PreferencesCubit;
struct Timings;
class WebViewEnvironment;
class QWidget;

// The root scope that every screen reaches with AppScope::of(this): a lifetime of
// the container in which each feature state holder is made on its first lookup and
// then shared by all screens, together with the theme notifier, the company-details
// provider and the catalogue of the interface language.
class AppScope : public QObject {
    Q_OBJECT
public:
    AppScope(AppContainer& container, ThemeNotifier& themeNotifier, QObject* parent = nullptr);
    ~AppScope() override;

    // The scope attached to the widget's window (or one of its parents); null for a
    // widget outside every window the scope was attached to.
    static AppScope* of(const QWidget* widget);
    // The waits of the widget's scope; the program's own values outside every scope.
    static const Timings& timingsOf(const QWidget* widget);
    // Attaches the scope to a window so that of() finds it from every child.
    void attachTo(QWidget* window);

    // The shared holder of type T, made by the container on the first call; closed
    // when the scope ends.
    template <typename T>
    std::shared_ptr<T> holder()
    {
        return m_lifetime.get<T>();
    }

    AppContainer& container() const { return m_container; }
    std::shared_ptr<PreferencesCubit> preferencesCubit();
    ThemeNotifier* themeNotifier() const { return m_themeNotifier; }
    // Made on its first lookup; lives as long as the scope.
    MainDataProvider* mainDataProvider();
    PreferenceStore& preferences() const;
    // The web-view environment, prepared on its first use.
    WebViewEnvironment& webView() const { return *m_webView; }
    // The pop-up calculator of the measure fields and the room editor.
    CalculatorService& calculator() const { return *m_calculator; }

    // The catalogue of the current locale (the interface language's).
    std::shared_ptr<AppLocalizations> localizations() const;
    QString localeCode() const;
    InterfaceLanguage& language() const;
    // Switches the interface language: the catalogue, the number formats and the
    // toolkit's own texts change at once and every page sets its texts again.
    void setLocale(const QString& languageCode);

Q_SIGNALS:
    void localeChanged(const QString& languageCode);

private:
    void languageChanged(const QString& languageCode);

    AppContainer& m_container;
    QPointer<ThemeNotifier> m_themeNotifier;
    MainDataProvider* m_mainDataProvider = nullptr;
    ServiceLocator::Scope m_lifetime;
    struct Translations;
    std::unique_ptr<Translations> m_translations;
    std::unique_ptr<WebViewEnvironment> m_webView;
    std::unique_ptr<CalculatorService> m_calculator;
};
