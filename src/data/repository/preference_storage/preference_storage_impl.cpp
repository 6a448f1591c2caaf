#include "data/repository/preference_storage/preference_storage_impl.h"

#include "constants/stored_settings.h"
#include "core/helpers/dev_log.h"
#include "core/services/credential_store.h"
#include "core/services/preference_store.h"
#include "core/helpers/json_keys.h"

namespace {
const QString kTag = QStringLiteral("PreferenceStorage");

QString key(const char* name)
{
    return QString::fromLatin1(name);
}
} // namespace

PreferenceStorageImpl::PreferenceStorageImpl(std::shared_ptr<PreferenceStore> store,
                                             std::shared_ptr<CredentialStore> credentials)
    : m_store(store ? std::move(store) : PreferenceStore::instance())
    , m_credentials(credentials ? std::move(credentials) : CredentialStore::instance())
{
}

PreferenceStore& PreferenceStorageImpl::store() const
{
    return *m_store;
}

std::optional<QString> PreferenceStorageImpl::nonBlankText(const char* name) const
{
    std::optional<QString> text = m_store->getString(key(name));
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

QCoro::Task<std::optional<bool>> PreferenceStorageImpl::flag(const char* name)
{
    co_return m_store->getBool(key(name));
}

QCoro::Task<> PreferenceStorageImpl::setFlag(const char* name)
{
    co_await m_store->setBool(key(name), true);
}

// ---- User ---------------------------------------------------------------------------

QCoro::Task<std::optional<UserEntity>> PreferenceStorageImpl::getUser()
{
    const std::optional<QString> text = nonBlankText(PreferenceKeys::user);
    if (!text)
        co_return std::nullopt;
    UserModel model = UserModel::fromJson(StoredJson::parse(*text, "UserModel"));
    if (!model.api_token) {
        auto credentials = m_credentials;
        model.api_token = co_await credentials->read(kUserTokenEntry);
    }
    co_return m_userMapper.map(model);
}

QCoro::Task<> PreferenceStorageImpl::setUser(std::optional<UserEntity> user)
{
    auto credentials = m_credentials;
    if (!user) {
        co_await m_store->remove(key(PreferenceKeys::user));
        co_await credentials->remove(kUserTokenEntry);
        co_return;
    }
    UserModel model = user->deMap();
    const QString token = model.api_token.value_or(QString());
    if (token.isEmpty())
        co_await credentials->remove(kUserTokenEntry);
    else
        co_await credentials->write(kUserTokenEntry, token);
    nlohmann::ordered_json json = model.toJson();
    json.erase("api_token");
    co_await m_store->setString(key(PreferenceKeys::user), StoredJson::dump(json));
}

// ---- Company details ------------------------------------------------------------------

QCoro::Task<SettingsEntity> PreferenceStorageImpl::getSettings()
{
    const std::optional<QString> text = nonBlankText(PreferenceKeys::settings);
    const std::optional<CityEntity> city = co_await getCity();
    const std::optional<QString> specialization = m_store->getString(key(PreferenceKeys::specialization));

    const std::optional<QString> cityName = city ? std::optional<QString>(city->name) : std::nullopt;
    if (!text) {
        SettingsEntity entity = *m_settingsMapper.map(SettingsModel{});
        entity.city = cityName;
        entity.specialization = specialization;
        co_return entity;
    }
    nlohmann::ordered_json json = StoredJson::parse(*text, "SettingsModel");
    StoredJson::requireObject(json, "SettingsModel");
    json["city"] = StoredJson::write(cityName);
    if (specialization && !specialization->isEmpty())
        json["specialization"] = StoredJson::write(specialization);
    co_return *m_settingsMapper.map(SettingsModel::fromJson(json));
}

QCoro::Task<> PreferenceStorageImpl::setSettings(SettingsEntity settings)
{
    const QString text = StoredJson::dump(settings.deMap().toJson());
    co_await m_store->setString(key(PreferenceKeys::settings), text);
}

// ---- City and store --------------------------------------------------------------------

QCoro::Task<std::optional<CityEntity>> PreferenceStorageImpl::getCity()
{
    const std::optional<QString> text = nonBlankText(PreferenceKeys::city);
    if (!text)
        co_return std::nullopt;
    const nlohmann::ordered_json json = StoredJson::parse(*text, "CityModel");
    if (json.is_null())
        co_return std::nullopt;
    co_return m_cityMapper.map(CityModel::fromJson(json));
}

QCoro::Task<> PreferenceStorageImpl::setCity(std::optional<CityEntity> city)
{
    try {
        const QString text = city ? StoredJson::dump(city->deMap().toJson()) : QStringLiteral("null");
        if (!co_await m_store->setString(key(PreferenceKeys::city), text))
            devLog(kTag, QStringLiteral("setCity: the store could not be written"));
    } catch (const std::exception& e) {
        devLog(kTag, QStringLiteral("setCity error: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<std::optional<BaseStoreResultEntity>> PreferenceStorageImpl::getBaseStore()
{
    const std::optional<QString> text = nonBlankText(PreferenceKeys::point);
    if (!text)
        co_return std::nullopt;
    try {
        const nlohmann::ordered_json json = StoredJson::parse(*text, "BaseStoreResultModel");
        co_return m_baseStoreResultMapper.map(BaseStoreResultModel::fromJson(json));
    } catch (const std::exception& e) {
        devLog(kTag, QStringLiteral("getBaseStore error: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<> PreferenceStorageImpl::setBaseStore(std::optional<BaseStoreResultEntity> store)
{
    try {
        const QString text = store ? StoredJson::dump(store->deMap().toJson()) : QStringLiteral("null");
        if (!co_await m_store->setString(key(PreferenceKeys::point), text))
            devLog(kTag, QStringLiteral("setBaseStore: the store could not be written"));
    } catch (const std::exception& e) {
        devLog(kTag, QStringLiteral("setBaseStore error: ") + QString::fromUtf8(e.what()));
    }
}

// ---- Plain values ----------------------------------------------------------------------

QCoro::Task<std::optional<QString>> PreferenceStorageImpl::getSpecialization()
{
    co_return m_store->getString(key(PreferenceKeys::specialization));
}

QCoro::Task<> PreferenceStorageImpl::setSpecialization(QString specialization)
{
    co_await m_store->setString(key(PreferenceKeys::specialization), specialization);
}

QCoro::Task<> PreferenceStorageImpl::setUserPhone(QString phone)
{
    co_await m_store->setString(key(PreferenceKeys::userPhone), phone);
}

QCoro::Task<std::optional<QString>> PreferenceStorageImpl::getToken()
{
    co_return m_store->getString(key(PreferenceKeys::deviceToken));
}

QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getVibrationEnabled()
{
    co_return m_store->getBool(key(PreferenceKeys::vibrationEnabled));
}

// ---- Doubly encoded lists ----------------------------------------------------------------

namespace {
std::optional<QStringList> readList(const std::optional<QString>& text, const char* name)
{
    if (!text)
        return std::nullopt;
    QString error;
    std::optional<QStringList> list = decodeStoredList(*text, &error);
    if (!list && !error.isEmpty()) // blank text: no list, no error
        throw StoredRecordError(std::string(name) + ": " + error.toStdString());
    return list;
}
} // namespace

QCoro::Task<std::optional<QStringList>> PreferenceStorageImpl::getLanguage()
{
    co_return readList(m_store->getString(key(PreferenceKeys::languageList)), PreferenceKeys::languageList);
}

QCoro::Task<> PreferenceStorageImpl::setLanguage(QStringList list)
{
    co_await m_store->setString(key(PreferenceKeys::languageList), encodeStoredList(list));
}

QCoro::Task<std::optional<QStringList>> PreferenceStorageImpl::getCurrency()
{
    co_return readList(m_store->getString(key(PreferenceKeys::currencyList)), PreferenceKeys::currencyList);
}

QCoro::Task<> PreferenceStorageImpl::setCurrency(QStringList list)
{
    co_await m_store->setString(key(PreferenceKeys::currencyList), encodeStoredList(list));
}

// ---- Night theme, scale ------------------------------------------------------------------

QCoro::Task<NightThemeEntity> PreferenceStorageImpl::getNightTheme()
{
    const std::optional<QString> text = nonBlankText(PreferenceKeys::nightThemeKey);
    if (!text)
        co_return NightThemeEntity::defaults();
    co_return NightThemeEntity::fromJson(StoredJson::parse(*text, "NightThemeEntity"));
}

QCoro::Task<> PreferenceStorageImpl::setNightTheme(NightThemeEntity entity)
{
    co_await m_store->setString(key(PreferenceKeys::nightThemeKey), StoredJson::dump(entity.toJson()));
}

QCoro::Task<std::optional<double>> PreferenceStorageImpl::getScale()
{
    co_return m_store->getDouble(key(PreferenceKeys::complexScale));
}

QCoro::Task<> PreferenceStorageImpl::setScale(double scale)
{
    co_await m_store->setDouble(key(PreferenceKeys::complexScale), scale);
}

// ---- Flags --------------------------------------------------------------------------------

QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getWizardShown() { return flag(PreferenceKeys::wizardShown); }
QCoro::Task<> PreferenceStorageImpl::setWizardShown() { return setFlag(PreferenceKeys::wizardShown); }
QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getWelcome() { return flag(PreferenceKeys::welcome); }
QCoro::Task<> PreferenceStorageImpl::setWelcome() { return setFlag(PreferenceKeys::welcome); }
QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getSurveyorMode() { return flag(PreferenceKeys::surveyorMode); }

QCoro::Task<> PreferenceStorageImpl::setSurveyorMode(bool on)
{
    co_await m_store->setBool(key(PreferenceKeys::surveyorMode), on);
}

QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getTutorialDrawerShown() { return flag(PreferenceKeys::tutorialDrawerShown); }
QCoro::Task<> PreferenceStorageImpl::setTutorialDrawerShown() { return setFlag(PreferenceKeys::tutorialDrawerShown); }
QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getTutorialProjectsShown() { return flag(PreferenceKeys::tutorialProjectsShown); }
QCoro::Task<> PreferenceStorageImpl::setTutorialProjectsShown() { return setFlag(PreferenceKeys::tutorialProjectsShown); }
QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getTutorialMaterialsShown() { return flag(PreferenceKeys::tutorialMaterialsShown); }
QCoro::Task<> PreferenceStorageImpl::setTutorialMaterialsShown() { return setFlag(PreferenceKeys::tutorialMaterialsShown); }
QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getTutorialApplicabilitiesShown() { return flag(PreferenceKeys::tutorialApplicabilitiesShown); }
QCoro::Task<> PreferenceStorageImpl::setTutorialApplicabilitiesShown() { return setFlag(PreferenceKeys::tutorialApplicabilitiesShown); }
QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getTutorialStepsShown() { return flag(PreferenceKeys::tutorialStepsShown); }
QCoro::Task<> PreferenceStorageImpl::setTutorialStepsShown() { return setFlag(PreferenceKeys::tutorialStepsShown); }
QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getTutorialWorksShown() { return flag(PreferenceKeys::tutorialWorksShown); }
QCoro::Task<> PreferenceStorageImpl::setTutorialWorksShown() { return setFlag(PreferenceKeys::tutorialWorksShown); }
QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getTutorialSettingsShown() { return flag(PreferenceKeys::tutorialSettingsShown); }
QCoro::Task<> PreferenceStorageImpl::setTutorialSettingsShown() { return setFlag(PreferenceKeys::tutorialSettingsShown); }
QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getTutorialAccountShown() { return flag(PreferenceKeys::tutorialAccountShown); }
QCoro::Task<> PreferenceStorageImpl::setTutorialAccountShown() { return setFlag(PreferenceKeys::tutorialAccountShown); }
QCoro::Task<std::optional<bool>> PreferenceStorageImpl::getTutorialRoomsShown() { return flag(PreferenceKeys::tutorialRoomsShown); }
QCoro::Task<> PreferenceStorageImpl::setTutorialRoomsShown() { return setFlag(PreferenceKeys::tutorialRoomsShown); }
