#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

class AppLocalizations;
class InterfaceLanguage;
class MainDataProvider;
class PreferenceStore;
class PreferencesCubit;
class QWidget;
class ThemeNotifier;

// The root scope that every screen reaches with AppScope::of(this): the feature
// state holders (each created on its first lookup and then shared by all screens),
// the theme notifier, the company-details provider, the preferences holder and the
// catalogue of the current locale.
class AppScope : public QObject {
    Q_OBJECT
public:
    AppScope(std::shared_ptr<PreferenceStore> preferences, ThemeNotifier* themeNotifier, InterfaceLanguage& language,
             QObject* parent = nullptr);
    ~AppScope() override;

    // The scope attached to the widget's window (or one of its parents), else the
    // root scope of the process.
    static AppScope* of(const QWidget* widget);
    static AppScope* root();
    // Attaches the scope to a window so that of() finds it from every child.
    void attachTo(QWidget* window);

    // The shared holder of type T: made on the first call by the provider given with
    // provide<T>(), or else by the container's lookup; closed when the scope ends.
    template <typename T>
    std::shared_ptr<T> holder()
    {
        const std::type_index key(typeid(T));
        auto it = m_instances.find(key);
        if (it != m_instances.end())
            return std::static_pointer_cast<T>(it->second);
        std::shared_ptr<void> made;
        auto provider = m_providers.find(key);
        if (provider != m_providers.end())
            made = provider->second();
        else
            made = lookUp<T>();
        m_instances.emplace(key, made);
        return std::static_pointer_cast<T>(made);
    }

    // Sets how the holder of type T is made (before its first lookup).
    template <typename T>
    void provide(std::function<std::shared_ptr<T>()> make)
    {
        m_providers[std::type_index(typeid(T))] = [make = std::move(make)]() -> std::shared_ptr<void> { return make(); };
    }

    std::shared_ptr<PreferencesCubit> preferencesCubit();
    ThemeNotifier* themeNotifier() const { return m_themeNotifier; }
    // Made on its first lookup; lives as long as the scope.
    MainDataProvider* mainDataProvider();
    std::shared_ptr<PreferenceStore> preferences() const { return m_preferences; }

    // The catalogue of the current locale (the interface language's).
    std::shared_ptr<AppLocalizations> localizations() const;
    QString localeCode() const;
    InterfaceLanguage& language() const { return m_language; }
    // Switches the interface language: the catalogue, the number formats and the
    // toolkit's own texts change at once and every page sets its texts again.
    void setLocale(const QString& languageCode);

Q_SIGNALS:
    void localeChanged(const QString& languageCode);

private:
    template <typename T>
    static std::shared_ptr<T> lookUp();

    void languageChanged(const QString& languageCode);

    std::shared_ptr<PreferenceStore> m_preferences;
    QPointer<ThemeNotifier> m_themeNotifier;
    MainDataProvider* m_mainDataProvider = nullptr;
    InterfaceLanguage& m_language;
    std::unordered_map<std::type_index, std::function<std::shared_ptr<void>()>> m_providers;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_instances;
    struct Translations;
    std::unique_ptr<Translations> m_translations;
};

#include "injection/injection.h"

template <typename T>
std::shared_ptr<T> AppScope::lookUp()
{
    return locator.get<T>();
}
