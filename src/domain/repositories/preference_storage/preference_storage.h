#pragma once

#include "constants/stored_settings.h"
#include "domain/entities/base_store_result_entity.h"
#include "domain/entities/city_entity.h"
#include "domain/entities/night_theme_entity.h"
#include "domain/entities/settings_entity.h"
#include "domain/entities/user_entity.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// Preference keys of the store (the texts are the stored names).
namespace PreferenceKeys {
inline constexpr char user[] = "user";
inline constexpr char settings[] = "settings";
inline constexpr char city[] = "city";
inline constexpr char point[] = "point";
inline constexpr char specialization[] = "specialization";
inline constexpr char userPhone[] = "userPhone";
inline constexpr char deviceToken[] = "deviceToken";
inline constexpr char vibrationEnabled[] = "vibrationEnabled";
inline constexpr const char* languageList = kLanguageListKey;
inline constexpr const char* currencyList = kCurrencyListKey;
inline constexpr char nightThemeKey[] = "nightThemeKey";
inline constexpr char complexScale[] = "complexScale";
inline constexpr char wizardShown[] = "wizardShown";
inline constexpr char welcome[] = "welcome";
inline constexpr char surveyorMode[] = "surveyorMode";
inline constexpr char tutorialDrawerShown[] = "tutorialDrawerShown";
inline constexpr char tutorialProjectsShown[] = "tutorialProjectsShown";
inline constexpr char tutorialMaterialsShown[] = "tutorialMaterialsShown";
inline constexpr char tutorialApplicabilitiesShown[] = "tutorialApplicabilitiesShown";
inline constexpr char tutorialStepsShown[] = "tutorialStepsShown";
inline constexpr char tutorialWorksShown[] = "tutorialWorksShown";
inline constexpr char tutorialSettingsShown[] = "tutorialSettingsShown";
inline constexpr char tutorialAccountShown[] = "tutorialAccountShown";
inline constexpr char tutorialRoomsShown[] = "tutorialRoomsShown";
} // namespace PreferenceKeys

// The settings and session data kept outside the database. Every operation is a
// task; setters complete once the store has accepted the write. Getters read the
// store afresh every time.
class PreferenceStorage {
public:
    virtual ~PreferenceStorage() = default;

    virtual QCoro::Task<std::optional<UserEntity>> getUser() = 0;
    // With a user: its access token goes to the protected credential store and the
    // rest of its JSON under "user"; without one, both are removed.
    virtual QCoro::Task<> setUser(std::optional<UserEntity> user) = 0;

    virtual QCoro::Task<SettingsEntity> getSettings() = 0;
    virtual QCoro::Task<> setSettings(SettingsEntity settings) = 0;

    virtual QCoro::Task<std::optional<CityEntity>> getCity() = 0;
    virtual QCoro::Task<> setCity(std::optional<CityEntity> city) = 0;
    virtual QCoro::Task<std::optional<BaseStoreResultEntity>> getBaseStore() = 0;
    virtual QCoro::Task<> setBaseStore(std::optional<BaseStoreResultEntity> store) = 0;

    virtual QCoro::Task<std::optional<QString>> getSpecialization() = 0;
    virtual QCoro::Task<> setSpecialization(QString specialization) = 0;
    virtual QCoro::Task<> setUserPhone(QString phone) = 0;
    virtual QCoro::Task<std::optional<QString>> getToken() = 0;
    virtual QCoro::Task<std::optional<bool>> getVibrationEnabled() = 0;

    virtual QCoro::Task<std::optional<QStringList>> getLanguage() = 0;
    virtual QCoro::Task<> setLanguage(QStringList list) = 0;
    virtual QCoro::Task<std::optional<QStringList>> getCurrency() = 0;
    virtual QCoro::Task<> setCurrency(QStringList list) = 0;

    virtual QCoro::Task<NightThemeEntity> getNightTheme() = 0;
    virtual QCoro::Task<> setNightTheme(NightThemeEntity entity) = 0;

    virtual QCoro::Task<std::optional<double>> getScale() = 0;
    virtual QCoro::Task<> setScale(double scale) = 0;

    virtual QCoro::Task<std::optional<bool>> getWizardShown() = 0;
    virtual QCoro::Task<> setWizardShown() = 0;
    virtual QCoro::Task<std::optional<bool>> getWelcome() = 0;
    virtual QCoro::Task<> setWelcome() = 0;
    virtual QCoro::Task<std::optional<bool>> getSurveyorMode() = 0;
    virtual QCoro::Task<> setSurveyorMode(bool on) = 0;

    virtual QCoro::Task<std::optional<bool>> getTutorialDrawerShown() = 0;
    virtual QCoro::Task<> setTutorialDrawerShown() = 0;
    virtual QCoro::Task<std::optional<bool>> getTutorialProjectsShown() = 0;
    virtual QCoro::Task<> setTutorialProjectsShown() = 0;
    virtual QCoro::Task<std::optional<bool>> getTutorialMaterialsShown() = 0;
    virtual QCoro::Task<> setTutorialMaterialsShown() = 0;
    virtual QCoro::Task<std::optional<bool>> getTutorialApplicabilitiesShown() = 0;
    virtual QCoro::Task<> setTutorialApplicabilitiesShown() = 0;
    virtual QCoro::Task<std::optional<bool>> getTutorialStepsShown() = 0;
    virtual QCoro::Task<> setTutorialStepsShown() = 0;
    virtual QCoro::Task<std::optional<bool>> getTutorialWorksShown() = 0;
    virtual QCoro::Task<> setTutorialWorksShown() = 0;
    virtual QCoro::Task<std::optional<bool>> getTutorialSettingsShown() = 0;
    virtual QCoro::Task<> setTutorialSettingsShown() = 0;
    virtual QCoro::Task<std::optional<bool>> getTutorialAccountShown() = 0;
    virtual QCoro::Task<> setTutorialAccountShown() = 0;
    virtual QCoro::Task<std::optional<bool>> getTutorialRoomsShown() = 0;
    virtual QCoro::Task<> setTutorialRoomsShown() = 0;
};
