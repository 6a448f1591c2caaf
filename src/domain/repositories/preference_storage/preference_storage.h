#pragma once

#include "domain/entities/base_store_result_entity.h"
#include "domain/entities/city_entity.h"
#include "domain/entities/night_theme_entity.h"
#include "domain/entities/settings_entity.h"
#include "domain/entities/user_entity.h"
#include "domain/repositories/preference_storage/preference_keys.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// The settings and session data kept outside the database. Every operation is a
// task; setters complete once the store has accepted the write. Getters read the
// store afresh every time.
//
// Plain values go through get / set on a row of the preference table; the named
// methods below are thin calls onto them. Records (user, company settings, city,
// store point, night theme) and the encoded lists keep methods of their own.
class PreferenceStorage {
public:
    virtual ~PreferenceStorage() = default;

    // The stored value read at once (the store reads in place); when the key is
    // missing (or holds another kind) the key row's fallback, which may be nothing.
    virtual std::optional<QString> value(const PreferenceKey<QString>& key) const = 0;
    virtual std::optional<bool> value(const PreferenceKey<bool>& key) const = 0;
    virtual std::optional<double> value(const PreferenceKey<double>& key) const = 0;
    // The same as a task.
    virtual QCoro::Task<std::optional<QString>> get(PreferenceKey<QString> key) = 0;
    virtual QCoro::Task<std::optional<bool>> get(PreferenceKey<bool> key) = 0;
    virtual QCoro::Task<std::optional<double>> get(PreferenceKey<double> key) = 0;
    virtual QCoro::Task<> set(PreferenceKey<QString> key, QString value) = 0;
    virtual QCoro::Task<> set(PreferenceKey<bool> key, bool value) = 0;
    virtual QCoro::Task<> set(PreferenceKey<double> key, double value) = 0;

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

    virtual QCoro::Task<std::optional<QString>> getSpecialization() { return get(PreferenceKeys::specialization); }
    virtual QCoro::Task<> setSpecialization(QString value) { return set(PreferenceKeys::specialization, value); }
    virtual QCoro::Task<> setUserPhone(QString phone) { return set(PreferenceKeys::userPhone, phone); }
    virtual QCoro::Task<std::optional<QString>> getToken() { return get(PreferenceKeys::deviceToken); }
    virtual QCoro::Task<bool> getVibrationEnabled() { return isOn(PreferenceKeys::vibrationEnabled); }

    virtual QCoro::Task<std::optional<QStringList>> getLanguage() = 0;
    virtual QCoro::Task<> setLanguage(QStringList list) = 0;
    virtual QCoro::Task<std::optional<QStringList>> getCurrency() = 0;
    virtual QCoro::Task<> setCurrency(QStringList list) = 0;

    virtual QCoro::Task<NightThemeEntity> getNightTheme() = 0;
    virtual QCoro::Task<> setNightTheme(NightThemeEntity entity) = 0;

    virtual QCoro::Task<std::optional<double>> getScale() { return get(PreferenceKeys::complexScale); }
    virtual QCoro::Task<> setScale(double scale) { return set(PreferenceKeys::complexScale, scale); }

    virtual QCoro::Task<std::optional<bool>> getWizardShown() { return get(PreferenceKeys::wizardShown); }
    virtual QCoro::Task<> setWizardShown() { return set(PreferenceKeys::wizardShown, true); }
    virtual QCoro::Task<std::optional<bool>> getWelcome() { return get(PreferenceKeys::welcome); }
    virtual QCoro::Task<> setWelcome() { return set(PreferenceKeys::welcome, true); }
    virtual QCoro::Task<bool> getSurveyorMode() { return isOn(PreferenceKeys::surveyorMode); }
    virtual QCoro::Task<> setSurveyorMode(bool on) { return set(PreferenceKeys::surveyorMode, on); }

    virtual QCoro::Task<std::optional<bool>> getTutorialDrawerShown()
    {
        return get(PreferenceKeys::tutorialDrawerShown);
    }
    virtual QCoro::Task<> setTutorialDrawerShown() { return set(PreferenceKeys::tutorialDrawerShown, true); }
    virtual QCoro::Task<std::optional<bool>> getTutorialProjectsShown()
    {
        return get(PreferenceKeys::tutorialProjectsShown);
    }
    virtual QCoro::Task<> setTutorialProjectsShown() { return set(PreferenceKeys::tutorialProjectsShown, true); }
    virtual QCoro::Task<std::optional<bool>> getTutorialMaterialsShown()
    {
        return get(PreferenceKeys::tutorialMaterialsShown);
    }
    virtual QCoro::Task<> setTutorialMaterialsShown() { return set(PreferenceKeys::tutorialMaterialsShown, true); }
    virtual QCoro::Task<std::optional<bool>> getTutorialApplicabilitiesShown()
    {
        return get(PreferenceKeys::tutorialApplicabilitiesShown);
    }
    virtual QCoro::Task<> setTutorialApplicabilitiesShown()
    {
        return set(PreferenceKeys::tutorialApplicabilitiesShown, true);
    }
    virtual QCoro::Task<std::optional<bool>> getTutorialStepsShown() { return get(PreferenceKeys::tutorialStepsShown); }
    virtual QCoro::Task<> setTutorialStepsShown() { return set(PreferenceKeys::tutorialStepsShown, true); }
    virtual QCoro::Task<std::optional<bool>> getTutorialWorksShown() { return get(PreferenceKeys::tutorialWorksShown); }
    virtual QCoro::Task<> setTutorialWorksShown() { return set(PreferenceKeys::tutorialWorksShown, true); }
    virtual QCoro::Task<std::optional<bool>> getTutorialSettingsShown()
    {
        return get(PreferenceKeys::tutorialSettingsShown);
    }
    virtual QCoro::Task<> setTutorialSettingsShown() { return set(PreferenceKeys::tutorialSettingsShown, true); }
    virtual QCoro::Task<std::optional<bool>> getTutorialAccountShown()
    {
        return get(PreferenceKeys::tutorialAccountShown);
    }
    virtual QCoro::Task<> setTutorialAccountShown() { return set(PreferenceKeys::tutorialAccountShown, true); }
    virtual QCoro::Task<std::optional<bool>> getTutorialRoomsShown() { return get(PreferenceKeys::tutorialRoomsShown); }
    virtual QCoro::Task<> setTutorialRoomsShown() { return set(PreferenceKeys::tutorialRoomsShown, true); }

private:
    // A switch: its stored value or its row's fallback; off for a row without one.
    QCoro::Task<bool> isOn(PreferenceKey<bool> key)
    {
        const std::optional<bool> on = co_await get(key);
        co_return on.value_or(false);
    }
};
