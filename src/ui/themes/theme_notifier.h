#pragma once

#include "domain/entities/night_theme_entity.h"
#include "ui/themes/theme.h"

#include <QObject>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class PreferenceStorage;

// Holds the two themes and the one in force, following the night-theme record:
// dark by hand, or automatically within a window of hours. The record is applied at
// start-up and on every saveSettings; no timer applies it again, so the theme does
// not change by itself while the program runs.
class ThemeNotifier : public QObject {
    Q_OBJECT
public:
    // Builds both themes and starts reading the stored record (without waiting);
    // `currentHour` gives the local hour 0..23 (the container's clock; tests pin it).
    // Both are required (std::invalid_argument otherwise).
    ThemeNotifier(
        std::shared_ptr<PreferenceStorage> storage, std::function<int()> currentHour, QObject* parent = nullptr);
    ~ThemeNotifier() override;

    // None until the stored record has been read.
    const std::optional<Theme>& currentTheme() const { return m_current; }
    // The current theme, or the light theme while none is chosen yet.
    const Theme& effectiveTheme() const { return m_current ? *m_current : m_light; }
    bool isDark() const { return m_current && m_current->dark; }
    const Theme& lightTheme() const { return m_light; }
    const Theme& darkTheme() const { return m_dark; }
    const NightThemeEntity& record() const { return m_record; }

    // Applies the record and notifies, then stores it without waiting for the write.
    void saveSettings(const NightThemeEntity& record);

    // Whether `hour` lies in the window from `from` to `to`, both inclusive; a window
    // whose start is after its end runs over midnight (22..6 holds 23 and 3).
    static bool isWithinNightWindow(int hour, int from, int to);
    // The theme a record gives at the hour (a missing field reads as its default).
    static bool recordWantsDark(const NightThemeEntity& record, int hour);

    // Completes once the stored record has been read (tests).
    QCoro::Task<> ready();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load();
    void apply(const NightThemeEntity& record);

    std::shared_ptr<PreferenceStorage> m_storage;
    std::function<int()> m_currentHour;
    Theme m_light;
    Theme m_dark;
    std::optional<Theme> m_current;
    NightThemeEntity m_record = NightThemeEntity::defaults();
    bool m_loaded = false;
};
