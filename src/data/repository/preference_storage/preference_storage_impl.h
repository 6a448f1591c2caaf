#pragma once

#include "data/mappers/base_store_result_mapper.h"
#include "data/mappers/city_mapper.h"
#include "data/mappers/settings_mapper.h"
#include "data/mappers/user_mapper.h"
#include "domain/repositories/preference_storage/preference_storage.h"

#include <memory>

class CredentialStore;
class PreferenceStore;

// The preference storage over the container's key-value store and credential
// store; instances are cheap and interchangeable, since all of them read and write
// the same stores, which outlive them.
class PreferenceStorageImpl : public PreferenceStorage {
public:
    PreferenceStorageImpl(PreferenceStore& store, CredentialStore& credentials);

    // The credential entry that holds the signed-in user's access token.
    static inline const QString kUserTokenEntry = QStringLiteral("user.api_token");

    QCoro::Task<std::optional<UserEntity>> getUser() override;
    QCoro::Task<> setUser(std::optional<UserEntity> user) override;
    QCoro::Task<SettingsEntity> getSettings() override;
    QCoro::Task<> setSettings(SettingsEntity settings) override;
    QCoro::Task<std::optional<CityEntity>> getCity() override;
    QCoro::Task<> setCity(std::optional<CityEntity> city) override;
    QCoro::Task<std::optional<BaseStoreResultEntity>> getBaseStore() override;
    QCoro::Task<> setBaseStore(std::optional<BaseStoreResultEntity> store) override;
    QCoro::Task<std::optional<QString>> getSpecialization() override;
    QCoro::Task<> setSpecialization(QString specialization) override;
    QCoro::Task<> setUserPhone(QString phone) override;
    QCoro::Task<std::optional<QString>> getToken() override;
    QCoro::Task<std::optional<bool>> getVibrationEnabled() override;
    QCoro::Task<std::optional<QStringList>> getLanguage() override;
    QCoro::Task<> setLanguage(QStringList list) override;
    QCoro::Task<std::optional<QStringList>> getCurrency() override;
    QCoro::Task<> setCurrency(QStringList list) override;
    QCoro::Task<NightThemeEntity> getNightTheme() override;
    QCoro::Task<> setNightTheme(NightThemeEntity entity) override;
    QCoro::Task<std::optional<double>> getScale() override;
    QCoro::Task<> setScale(double scale) override;
    QCoro::Task<std::optional<bool>> getWizardShown() override;
    QCoro::Task<> setWizardShown() override;
    QCoro::Task<std::optional<bool>> getWelcome() override;
    QCoro::Task<> setWelcome() override;
    QCoro::Task<std::optional<bool>> getSurveyorMode() override;
    QCoro::Task<> setSurveyorMode(bool on) override;
    QCoro::Task<std::optional<bool>> getTutorialDrawerShown() override;
    QCoro::Task<> setTutorialDrawerShown() override;
    QCoro::Task<std::optional<bool>> getTutorialProjectsShown() override;
    QCoro::Task<> setTutorialProjectsShown() override;
    QCoro::Task<std::optional<bool>> getTutorialMaterialsShown() override;
    QCoro::Task<> setTutorialMaterialsShown() override;
    QCoro::Task<std::optional<bool>> getTutorialApplicabilitiesShown() override;
    QCoro::Task<> setTutorialApplicabilitiesShown() override;
    QCoro::Task<std::optional<bool>> getTutorialStepsShown() override;
    QCoro::Task<> setTutorialStepsShown() override;
    QCoro::Task<std::optional<bool>> getTutorialWorksShown() override;
    QCoro::Task<> setTutorialWorksShown() override;
    QCoro::Task<std::optional<bool>> getTutorialSettingsShown() override;
    QCoro::Task<> setTutorialSettingsShown() override;
    QCoro::Task<std::optional<bool>> getTutorialAccountShown() override;
    QCoro::Task<> setTutorialAccountShown() override;
    QCoro::Task<std::optional<bool>> getTutorialRoomsShown() override;
    QCoro::Task<> setTutorialRoomsShown() override;

    PreferenceStore& store() const;

private:
    // The text under the key, or nothing when it is missing or blank.
    std::optional<QString> nonBlankText(const char* key) const;
    QCoro::Task<std::optional<bool>> flag(const char* key);
    QCoro::Task<> setFlag(const char* key);

    PreferenceStore* m_store;
    CredentialStore* m_credentials;
    SettingsMapper m_settingsMapper;
    UserMapper m_userMapper;
    CityMapper m_cityMapper;
    BaseStoreResultMapper m_baseStoreResultMapper{CityMapper(), PointMapper()};
};
