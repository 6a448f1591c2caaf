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

    std::optional<QString> value(const PreferenceKey<QString>& key) const override;
    std::optional<bool> value(const PreferenceKey<bool>& key) const override;
    std::optional<double> value(const PreferenceKey<double>& key) const override;
    QCoro::Task<std::optional<QString>> get(PreferenceKey<QString> key) override;
    QCoro::Task<std::optional<bool>> get(PreferenceKey<bool> key) override;
    QCoro::Task<std::optional<double>> get(PreferenceKey<double> key) override;
    QCoro::Task<> set(PreferenceKey<QString> key, QString value) override;
    QCoro::Task<> set(PreferenceKey<bool> key, bool value) override;
    QCoro::Task<> set(PreferenceKey<double> key, double value) override;

    QCoro::Task<std::optional<UserEntity>> getUser() override;
    QCoro::Task<> setUser(std::optional<UserEntity> user) override;
    QCoro::Task<SettingsEntity> getSettings() override;
    QCoro::Task<> setSettings(SettingsEntity settings) override;
    QCoro::Task<std::optional<CityEntity>> getCity() override;
    QCoro::Task<> setCity(std::optional<CityEntity> city) override;
    QCoro::Task<std::optional<BaseStoreResultEntity>> getBaseStore() override;
    QCoro::Task<> setBaseStore(std::optional<BaseStoreResultEntity> store) override;
    QCoro::Task<std::optional<QStringList>> getLanguage() override;
    QCoro::Task<> setLanguage(QStringList list) override;
    QCoro::Task<std::optional<QStringList>> getCurrency() override;
    QCoro::Task<> setCurrency(QStringList list) override;
    QCoro::Task<NightThemeEntity> getNightTheme() override;
    QCoro::Task<> setNightTheme(NightThemeEntity entity) override;

    PreferenceStore& store() const;

    // Writes the default length unit (metres) into the store when it holds none; a
    // stored unit is never changed.
    static void keepLengthUnit(PreferenceStore& store);

private:
    QCoro::Task<> moveClearToken(QString storedUser, QString token);
    // The text under the key, or nothing when it is missing or blank.
    std::optional<QString> nonBlankText(const PreferenceKey<QString>& key) const;

    PreferenceStore* m_store;
    CredentialStore* m_credentials;
    SettingsMapper m_settingsMapper;
    UserMapper m_userMapper;
    CityMapper m_cityMapper;
    BaseStoreResultMapper m_baseStoreResultMapper {CityMapper(), PointMapper()};
};
