#pragma once

#include "domain/entities/night_theme_entity.h"
#include "ui/widgets/page.h"
#include "ui/widgets/tour_overlay.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

class AppBar;
class CityBloc;
class DrawerWidget;
class LoaderWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class EntryRow;
class TourOverlay;

// The settings hub ("settings"): the company and account pages, the city,
// currency, language and unit choices with their current values, the surveyor
// switch and the theme card. Every time it is shown it refreshes the user and asks
// the engine to reconcile the company details.
class SettingsScreen : public Page {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);

    void retranslate() override;

    void showSettings(const QString& id);
    // Rebuilds the shown values (city, currency, language, unit).
    void refreshValues();

    EntryRow* entry(const QString& id) const;
    QCheckBox* surveyorSwitch() const { return m_surveyor; }
    QCheckBox* darkSwitch() const { return m_dark; }
    QCheckBox* autoSwitch() const { return m_auto; }
    QComboBox* fromField() const { return m_from; }
    QComboBox* toField() const { return m_to; }
    bool themeLoaded() const { return m_night.has_value(); }
    TourOverlay* tour() const { return m_tour; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSurveyorCard(QWidget* content);
    QWidget* buildThemeCard(QWidget* content);
    QCoro::Task<> load();
    QCoro::Task<> openUnits();
    void maybeShowTutorial();
    void showTutorial();
    void saveTheme();
    void showTheme();
    void onCityState();

    AppBar* m_bar = nullptr;
    DrawerWidget* m_drawer = nullptr;
    QLabel* m_profileHeading = nullptr;
    QLabel* m_appHeading = nullptr;
    QLabel* m_themeHeading = nullptr;
    EntryRow* m_company = nullptr;
    EntryRow* m_details = nullptr;
    EntryRow* m_account = nullptr;
    EntryRow* m_city = nullptr;
    EntryRow* m_currency = nullptr;
    EntryRow* m_language = nullptr;
    EntryRow* m_units = nullptr;
    QWidget* m_surveyorCard = nullptr;
    QLabel* m_surveyorTitle = nullptr;
    QLabel* m_surveyorDesc = nullptr;
    QCheckBox* m_surveyor = nullptr;
    QWidget* m_themeCard = nullptr;
    LoaderWidget* m_themeLoader = nullptr;
    QWidget* m_themeControls = nullptr;
    QLabel* m_darkTitle = nullptr;
    QCheckBox* m_dark = nullptr;
    QLabel* m_autoTitle = nullptr;
    QLabel* m_autoDesc = nullptr;
    QCheckBox* m_auto = nullptr;
    QLabel* m_fromLabel = nullptr;
    QLabel* m_toLabel = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;

    std::shared_ptr<CityBloc> m_cityBloc;
    QString m_cityName;
    std::optional<NightThemeEntity> m_night;
    bool m_created = false;
    bool m_tutorialStarted = false;
    QPointer<TourOverlay> m_tour;
};
