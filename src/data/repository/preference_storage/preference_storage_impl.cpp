/*
 * Reads and writes preferences in a key-value store, with the user's access token kept apart in a
 * credential store. Simple settings pass through value, get and set, while user, company, city and
 * shop records are stored as JSON text that models parse and mappers turn into entities. getUser
 * joins the user record with its token, and getSettings joins the company record with the city and
 * specialization stored under their own keys. Failures are handled differently: setSettings alone
 * turns a refused write into an exception, while setCity and setBaseStore log it.
 */
#include "data/repository/preference_storage/preference_storage_impl.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "constants/stored_settings.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"
#include "ground/dev_log.h"
#include "ground/json_keys.h"

namespace {
const QString kPreferenceStorageTag = QStringLiteral("PreferenceStorage");

} // namespace

PreferenceStorageImpl::PreferenceStorageImpl(PreferenceStore& store, CredentialStore& credentials)
    : m_store(&store)
    , m_credentials(&credentials)
{
}

PreferenceStore& PreferenceStorageImpl::store() const
{
    return *m_store;
}

// Only the blank test trims: text of spaces gives nothing, but " a " comes back with its spaces.
// The key's fallback is not used here.
std::optional<QString> PreferenceStorageImpl::nonBlankText(const PreferenceKey<QString>& key) const
{
    std::optional<QString> text = m_store->getString(key.storedName());
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// ---- Rows of the preference table -------------------------------------------------------

std::optional<QString> PreferenceStorageImpl::value(const PreferenceKey<QString>& key) const
{
    std::optional<QString> stored = m_store->getString(key.storedName());
    // An empty string that was stored still counts as stored and wins over the fallback. The
    // result is empty only when both are absent.
    return stored ? stored : key.fallback;
}

std::optional<bool> PreferenceStorageImpl::value(const PreferenceKey<bool>& key) const
{
    const std::optional<bool> stored = m_store->getBool(key.storedName());
    // Tests presence, not the value: a stored false is returned even when the fallback is true.
    return stored ? stored : key.fallback;
}

std::optional<double> PreferenceStorageImpl::value(const PreferenceKey<double>& key) const
{
    const std::optional<double> stored = m_store->getDouble(key.storedName());
    // As with bool, a stored 0.0 is kept and does not give way to the fallback.
    return stored ? stored : key.fallback;
}

// The key is taken by value so that the coroutine frame holds its own copy; a reference could
// dangle if the task outlived the caller's key. The read itself is done by value, without
// suspending.
QCoro::Task<std::optional<QString>> PreferenceStorageImpl::get(PreferenceKey<QString> key)
{
    std::optional<QString> found = value(key);
    co_return found;
}

QCoro::Task<std::optional<bool>> PreferenceStorageImpl::get(PreferenceKey<bool> key)
{
    const std::optional<bool> found = value(key);
    co_return found;
}

QCoro::Task<std::optional<double>> PreferenceStorageImpl::get(PreferenceKey<double> key)
{
    const std::optional<double> found = value(key);
    co_return found;
}

void PreferenceStorageImpl::keepLengthUnit(PreferenceStore& store)
{
    const QString name = PreferenceKeys::unit.storedName();
    // Looks only at whether an entry exists, so a stored text that is no known unit is kept too.
    if (!store.containsKey(name))
        store.writeString(name, unitText(defaultLengthUnit()));
}

QCoro::Task<> PreferenceStorageImpl::set(PreferenceKey<QString> key, QString value)
{
    co_await m_store->setString(key.storedName(), value);
}

QCoro::Task<> PreferenceStorageImpl::set(PreferenceKey<bool> key, bool value)
{
    co_await m_store->setBool(key.storedName(), value);
}

QCoro::Task<> PreferenceStorageImpl::set(PreferenceKey<double> key, double value)
{
    co_await m_store->setDouble(key.storedName(), value);
}

// ---- User ---------------------------------------------------------------------------

QCoro::Task<std::optional<UserEntity>> PreferenceStorageImpl::getUser()
{
    const std::optional<QString> text = nonBlankText(PreferenceKeys::user);
    if (!text)
        co_return std::nullopt;
    UserModel model = UserModel::fromJson(StoredJson::parse(*text, "UserModel"));
    // Three cases: a record without a token gets it from the credential store, a record with a
    // non-empty token has it moved there, and an empty token is returned as it is without asking
    // the credential store.
    if (!model.api_token) {
        auto credentials = m_credentials;
        model.api_token = co_await credentials->read(kUserTokenEntry);
    } else if (!model.api_token->isEmpty()) {
        // The model keeps its token whether or not the credential store accepts it, so this call
        // returns the user with the token either way.
        co_await moveClearToken(*text, *model.api_token);
    }
    co_return m_userMapper.map(model);
}

QCoro::Task<> PreferenceStorageImpl::moveClearToken(QString storedUser, QString token)
{
    // A record written by an older build holds the token in the clear: the token
    // goes to the credential store and the record is rewritten without it. Should
    // the store refuse, the record stays as it is, so the user stays signed in.
    auto credentials = m_credentials;
    // Set only once the write has finished, so an exception leaves it false and the record is not
    // rewritten.
    bool moved = false;
    try {
        // The credential is written before the record is changed. If the program stops in between,
        // the token is in both places and the next getUser repeats the move; the reverse order
        // could lose it.
        co_await credentials->write(kUserTokenEntry, token);
        moved = true;
    } catch (const std::exception&) {
    }
    if (!moved) {
        devLog(kPreferenceStorageTag,
            QStringLiteral("the credential store refused the access token; the user record keeps it"));
        co_return;
    }
    // Starts from the stored text rather than from a UserModel, so fields the model does not know
    // survive the rewrite.
    nlohmann::ordered_json json = StoredJson::parse(storedUser, "UserModel");
    json.erase("api_token");
    co_await m_store->setString(PreferenceKeys::user.storedName(), StoredJson::dump(json));
}

QCoro::Task<> PreferenceStorageImpl::setUser(std::optional<UserEntity> user)
{
    auto credentials = m_credentials;
    if (!user) {
        // The record goes first: getUser returns nothing without it, so a credential left behind
        // by an interruption here does not bring the user back.
        co_await m_store->remove(PreferenceKeys::user.storedName());
        co_await credentials->remove(kUserTokenEntry);
        co_return;
    }
    UserModel model = user->deMap();
    const QString token = model.api_token.value_or(QString());
    // A missing token and an empty one are treated alike. The old credential has to go, because
    // getUser would otherwise read it back and attach it to this user.
    if (token.isEmpty())
        co_await credentials->remove(kUserTokenEntry);
    else
        co_await credentials->write(kUserTokenEntry, token);
    // Reached only when the credential step did not throw, so a refused token leaves the earlier
    // user record in place.
    nlohmann::ordered_json json = model.toJson();
    // Without the key in the record, getUser takes the token from the credential store.
    json.erase("api_token");
    co_await m_store->setString(PreferenceKeys::user.storedName(), StoredJson::dump(json));
}

// ---- Company details ------------------------------------------------------------------

QCoro::Task<SettingsEntity> PreferenceStorageImpl::getSettings()
{
    const std::optional<QString> text = nonBlankText(PreferenceKeys::settings);
    // getCity does not catch parse errors, so an unreadable city record makes this call fail as
    // well.
    const std::optional<CityEntity> city = co_await getCity();
    const std::optional<QString> specialization = m_store->getString(PreferenceKeys::specialization.storedName());

    const std::optional<QString> cityName = city ? std::optional<QString>(city->name) : std::nullopt;
    if (!text) {
        // With no company record, an empty model supplies the values, and the specialization is
        // taken over even when it is an empty string, unlike below.
        SettingsEntity entity = *m_settingsMapper.map(SettingsModel {});
        entity.city = cityName;
        entity.specialization = specialization;
        co_return entity;
    }
    nlohmann::ordered_json json = StoredJson::parse(*text, "SettingsModel");
    // Has to come before the assignments by key: in nlohmann::json these would silently turn a
    // null into an object, and throw on an array.
    StoredJson::requireObject(json, "SettingsModel");
    // Replaces whatever city the record holds, even when no city is stored. A city changed only
    // through setSettings is therefore not seen here; it has to go through setCity.
    json["city"] = StoredJson::write(cityName);
    // An empty or missing specialization leaves the record's own value. With "A" in the record, a
    // stored "" gives "A" and a stored "B" gives "B".
    if (specialization && !specialization->isEmpty())
        json["specialization"] = StoredJson::write(specialization);
    co_return *m_settingsMapper.map(SettingsModel::fromJson(json));
}

QCoro::Task<> PreferenceStorageImpl::setSettings(SettingsEntity settings)
{
    const QString text = StoredJson::dump(settings.deMap().toJson());
    // The company pages ask for a settings upload only after this succeeds, so a
    // failed write must reach them instead of passing for a save.
    if (!co_await m_store->setString(PreferenceKeys::settings.storedName(), text))
        throw std::runtime_error("the company settings could not be written to the preferences file");
}

// ---- City and store --------------------------------------------------------------------

QCoro::Task<std::optional<CityEntity>> PreferenceStorageImpl::getCity()
{
    const std::optional<QString> text = nonBlankText(PreferenceKeys::city);
    if (!text)
        co_return std::nullopt;
    const nlohmann::ordered_json json = StoredJson::parse(*text, "CityModel");
    // setCity stores the word null for no city. That text is not blank, so it gets past the first
    // check and is caught here.
    if (json.is_null())
        co_return std::nullopt;
    co_return m_cityMapper.map(CityModel::fromJson(json));
}

QCoro::Task<> PreferenceStorageImpl::setCity(std::optional<CityEntity> city)
{
    // The caller cannot tell from the finished task whether the city was stored, as both a refused
    // write and an exception end in the log.
    try {
        const QString text = city ? StoredJson::dump(city->deMap().toJson()) : QStringLiteral("null");
        if (!co_await m_store->setString(PreferenceKeys::city.storedName(), text))
            devLog(kPreferenceStorageTag, QStringLiteral("setCity: the store could not be written"));
    } catch (const std::exception& e) {
        devLog(kPreferenceStorageTag, QStringLiteral("setCity error: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<std::optional<BaseStoreResultEntity>> PreferenceStorageImpl::getBaseStore()
{
    const std::optional<QString> text = nonBlankText(PreferenceKeys::point);
    if (!text)
        co_return std::nullopt;
    // Unlike in getCity, a record that cannot be read is logged and counts as no store chosen, so
    // callers do not see the exception.
    try {
        const nlohmann::ordered_json json = StoredJson::parse(*text, "BaseStoreResultModel");
        co_return m_baseStoreResultMapper.map(BaseStoreResultModel::fromJson(json));
    } catch (const std::exception& e) {
        devLog(kPreferenceStorageTag, QStringLiteral("getBaseStore error: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<> PreferenceStorageImpl::setBaseStore(std::optional<BaseStoreResultEntity> store)
{
    try {
        const QString text = store ? StoredJson::dump(store->deMap().toJson()) : QStringLiteral("null");
        if (!co_await m_store->setString(PreferenceKeys::point.storedName(), text))
            devLog(kPreferenceStorageTag, QStringLiteral("setBaseStore: the store could not be written"));
    } catch (const std::exception& e) {
        devLog(kPreferenceStorageTag, QStringLiteral("setBaseStore error: ") + QString::fromUtf8(e.what()));
    }
}

// ---- Doubly encoded lists ----------------------------------------------------------------

namespace {
// Bad text and blank text both decode to no list, and only the error text tells them apart. The
// name goes into the exception to show which preference failed.
std::optional<QStringList> readStoredList(const std::optional<QString>& text, const char* name)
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
    // Passes the raw text, since readStoredList deals with missing and blank text itself. The
    // key's fallback plays no part.
    co_return readStoredList(
        m_store->getString(PreferenceKeys::languageList.storedName()), PreferenceKeys::languageList.name);
}

QCoro::Task<> PreferenceStorageImpl::setLanguage(QStringList list)
{
    co_await m_store->setString(PreferenceKeys::languageList.storedName(), encodeStoredList(list));
}

QCoro::Task<std::optional<QStringList>> PreferenceStorageImpl::getCurrency()
{
    co_return readStoredList(
        m_store->getString(PreferenceKeys::currencyList.storedName()), PreferenceKeys::currencyList.name);
}

QCoro::Task<> PreferenceStorageImpl::setCurrency(QStringList list)
{
    co_await m_store->setString(PreferenceKeys::currencyList.storedName(), encodeStoredList(list));
}

// ---- Night theme ------------------------------------------------------------------

QCoro::Task<NightThemeEntity> PreferenceStorageImpl::getNightTheme()
{
    const std::optional<QString> text = nonBlankText(PreferenceKeys::nightTheme);
    if (!text)
        co_return NightThemeEntity::defaults();
    // Only missing or blank text gives the defaults; a parse error goes to the caller.
    co_return NightThemeEntity::fromJson(StoredJson::parse(*text, "NightThemeEntity"));
}

QCoro::Task<> PreferenceStorageImpl::setNightTheme(NightThemeEntity entity)
{
    co_await m_store->setString(PreferenceKeys::nightTheme.storedName(), StoredJson::dump(entity.toJson()));
}
