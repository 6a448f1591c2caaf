#include "data/stores/preference_store.h"

#include "constants/stored_settings.h"
#include "data/models/base_store_result_model.h"
#include "data/models/city_model.h"
#include "data/models/settings_model.h"
#include "data/models/user_model.h"
#include "domain/entities/night_theme_entity.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "ground/dev_log.h"
#include "ground/outside_json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// "preferences.ini" → "preferences.damaged-2024-03-09-120000.ini", beside it; a
// counter keeps an earlier copy of the same second.
QString damagedCopyPath(const QString& filePath)
{
    const QFileInfo file(filePath);
    const QString stem = file.completeBaseName() + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    QString path = file.dir().filePath(stem + suffix);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = file.dir().filePath(stem + QLatin1Char('-') + QString::number(n) + suffix);
    return path;
}

// How many "key=value" lines the bytes hold when they are INI text as the store
// writes it: UTF-8 without control characters, each line blank, a comment, a
// "[section]", a "key=value" or the continuation of a value. None (no value) for
// random bytes, a binary file or another program's data, even where the toolkit's
// lenient reader would take them.
std::optional<int> iniKeyLines(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t'))
            return std::nullopt;
    }
    int keys = 0;
    bool continued = false;
    for (const QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView line = raw.trimmed();
        const bool continuation = continued;
        continued = line.endsWith(QLatin1Char('\\'));
        if (continuation || line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) ? !line.endsWith(QLatin1Char(']')) : line.indexOf(QLatin1Char('=')) <= 0)
            return std::nullopt;
        if (!line.startsWith(QLatin1Char('[')))
            ++keys;
    }
    return keys;
}

using Json = nlohmann::ordered_json;

// What a stored value of the preference table must read as.
enum class StoredKind {
    Text,
    Record, // a JSON record read by its own reader (or blank: no record)
    List, // a doubly encoded list of texts (or blank)
    Flag, // "true" or "false"
    Number,
};
// Reads a stored record as the program does; throws when it does not read.
using RecordReader = void (*)(const Json&);
struct StoredPreference {
    const char* name;
    StoredKind kind;
    RecordReader read = nullptr;
};
StoredPreference stored(const PreferenceKey<QString>& key, StoredKind kind = StoredKind::Text)
{
    return {key.name, kind};
}
StoredPreference stored(const PreferenceKey<bool>& key)
{
    return {key.name, StoredKind::Flag};
}
StoredPreference stored(const PreferenceKey<double>& key)
{
    return {key.name, StoredKind::Number};
}
template <typename Model>
StoredPreference storedRecord(const PreferenceKey<QString>& key, bool nullable = false)
{
    StoredPreference p {key.name, StoredKind::Record};
    if (nullable)
        p.read = [](const Json& json) {
            if (!json.is_null())
                (void)Model::fromJson(json);
        };
    else
        p.read = [](const Json& json) { (void)Model::fromJson(json); };
    return p;
}

// Every key of the preference table with its kind (a new row there adds its line here).
const std::vector<StoredPreference>& storedPreferences()
{
    using namespace PreferenceKeys;
    static const std::vector<StoredPreference> all {
        storedRecord<UserModel>(user),
        storedRecord<SettingsModel>(settings),
        storedRecord<CityModel>(city, true),
        storedRecord<BaseStoreResultModel>(point, true),
        storedRecord<NightThemeEntity>(nightTheme),
        stored(languageList, StoredKind::List),
        stored(currencyList, StoredKind::List),
        stored(unit),
        stored(specialization),
        stored(userPhone),
        stored(deviceToken),
        stored(complexScale),
        stored(vibrationEnabled),
        stored(surveyorMode),
        stored(settingsUploadPending),
        stored(sectionsMergedAccounts),
        stored(stagesMergedAccounts),
        stored(wizardShown),
        stored(welcome),
        stored(tutorialDrawerShown),
        stored(tutorialProjectsShown),
        stored(tutorialMaterialsShown),
        stored(tutorialApplicabilitiesShown),
        stored(tutorialStepsShown),
        stored(tutorialWorksShown),
        stored(tutorialSettingsShown),
        stored(tutorialAccountShown),
        stored(tutorialRoomsShown),
        stored(complex2GestureCoachShown),
        stored(lastIncludeTax),
        stored(lastTaxPercent),
        stored(lastTaxIncludedInPrice),
    };
    return all;
}

// Keys of the store's other users whose names carry a varying part (the restore
// upload keeps its progress per account under this prefix).
const QString kVaryingKeysPrefix = QStringLiteral("restore.upload.v1.");

// Whether the program writes a key of this name: a key of the preference table or of
// a family with a varying part.
bool isOwnKey(const QString& name)
{
    if (name == PreferenceStore::kWrittenKeys || name.startsWith(kVaryingKeysPrefix))
        return true;
    for (const StoredPreference& key : storedPreferences())
        if (name == QLatin1String(key.name))
            return true;
    return false;
}

// Why a stored record does not read whole; empty when it does.
QString recordProblem(const StoredPreference& key, const QString& text)
{
    // A record is always written as JSON ("null" for none); a missing one is removed.
    if (text.trimmed().isEmpty())
        return QStringLiteral("blank, where a record is always written");
    const Json json = OutsideJson::tryParse(text);
    if (json.is_discarded())
        return QStringLiteral("not JSON");
    try {
        key.read(json);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Why a value of the preference table does not read as its kind; empty when it does.
QString valueProblem(const StoredPreference& key, const QVariant& value)
{
    // A text as getString reads it: the toolkit makes a list of an unquoted text with
    // commas. A value of another type (the toolkit's "@" forms) is none the store writes.
    const bool isText = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QStringList;
    const QString text
        = value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(',')) : value.toString();
    switch (key.kind) {
    case StoredKind::Text:
        return isText ? QString() : QStringLiteral("not a text");
    case StoredKind::Record:
        return isText ? recordProblem(key, text) : QStringLiteral("not a text");
    case StoredKind::List: {
        QString error;
        if (!isText)
            return QStringLiteral("not a text");
        // A list is always written encoded, an empty one too.
        if (text.trimmed().isEmpty())
            return QStringLiteral("blank, where a list is always written");
        if (!decodeStoredList(text, &error) && !error.isEmpty())
            return error;
        return {};
    }
    case StoredKind::Flag:
        if (value.typeId() == QMetaType::Bool || text == QLatin1String("true") || text == QLatin1String("false"))
            return {};
        return QStringLiteral("not true or false");
    case StoredKind::Number: {
        bool ok = false;
        value.toDouble(&ok);
        return ok ? QString() : QStringLiteral("not a number");
    }
    }
    return {};
}

// Whether every key of the preference table that the file holds reads whole as its
// kind, and every key lies outside any section: the store writes none, so a key in
// one is a key whose section line damage changed, lost to the program under its own
// name. Keys the table does not know are kept (a later build may have written them).
bool valuesOfTheirKinds(const QSettings& settings)
{
    QHash<QString, const StoredPreference*> table;
    for (const StoredPreference& key : storedPreferences())
        table.insert(QString::fromLatin1(key.name), &key);
    for (const QString& name : settings.allKeys()) {
        if (name == PreferenceStore::kWrittenKeys)
            continue; // read by keysAsWritten
        QString problem;
        if (name.contains(QLatin1Char('/')))
            problem = QStringLiteral("in a section the program does not write");
        else if (const StoredPreference* key = table.value(name))
            problem = valueProblem(*key, settings.value(name));
        if (!problem.isEmpty()) {
            devLog(QStringLiteral("PreferenceStore"), QStringLiteral("the key %1: %2").arg(name, problem));
            return false;
        }
    }
    return true;
}

// The other keys of the file, in order, as the store lists them under kWrittenKeys.
QStringList keysBesideTheList(const QSettings& settings)
{
    QStringList keys = settings.allKeys();
    keys.removeAll(PreferenceStore::kWrittenKeys);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The list kept under kWrittenKeys: a JSON array of texts; none when it does not read.
std::optional<QStringList> writtenKeys(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const Json json = OutsideJson::tryParse(value.toString());
    if (!json.is_array())
        return std::nullopt;
    QStringList keys;
    for (const Json& entry : json) {
        if (!entry.is_string())
            return std::nullopt;
        keys << QString::fromStdString(entry.get<std::string>());
    }
    return keys;
}

// Whether the file holds the keys the store wrote to it. With every change the store
// writes the list of the keys it holds (kWrittenKeys, a name that sorts before every
// other, so a file cut short loses the other lines first): a file that lacks a key the
// list names, or holds one it does not name (a name changed by damage), lost lines. A
// file without the list was written by an earlier version, which wrote only keys that
// this one knows: a key of another name there is a damaged one.
bool keysAsWritten(const QSettings& settings)
{
    const QStringList present = keysBesideTheList(settings);
    const auto damaged = [](const QString& why) {
        devLog(QStringLiteral("PreferenceStore"), why);
        return false;
    };
    if (!settings.contains(PreferenceStore::kWrittenKeys)) {
        for (const QString& name : present)
            if (!isOwnKey(name))
                return damaged(QStringLiteral("the key %1 is none the program writes").arg(name));
        return true;
    }
    std::optional<QStringList> written = writtenKeys(settings.value(PreferenceStore::kWrittenKeys));
    if (!written)
        return damaged(QStringLiteral("the list of written keys does not read"));
    std::sort(written->begin(), written->end());
    if (*written == present)
        return true;
    QStringList missing;
    QStringList unknown;
    for (const QString& name : *written)
        if (!present.contains(name))
            missing << name;
    for (const QString& name : present)
        if (!written->contains(name))
            unknown << name;
    return damaged(QStringLiteral("keys written but missing: %1; keys present but never written: %2")
                       .arg(missing.join(QStringLiteral(", ")), unknown.join(QStringLiteral(", "))));
}

// Whether the file (read by `settings`) holds what the store writes; a missing or
// unreadable file is left to the toolkit's own status.
bool holdsPreferences(const QString& filePath, const QSettings& settings)
{
    QFile file(filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray bytes = file.readAll();
    const std::optional<int> keyLines = iniKeyLines(bytes);
    if (!keyLines)
        return false;
    // The store always writes its list of keys: a file without a key is one cut short
    // (a section line left alone). Only the empty file is a first start.
    if (*keyLines == 0 && !bytes.isEmpty()) {
        devLog(QStringLiteral("PreferenceStore"), QStringLiteral("a file of %1 bytes without a key").arg(bytes.size()));
        return false;
    }
    // Each line a key of its own: a damaged quote makes the toolkit's reader take the
    // lines after it into one value (or drop them), and the store never writes a key twice.
    if (*keyLines != settings.allKeys().size()) {
        devLog(QStringLiteral("PreferenceStore"),
            QStringLiteral("%1 key lines read as %2 keys").arg(*keyLines).arg(settings.allKeys().size()));
        return false;
    }
    return valuesOfTheirKinds(settings) && keysAsWritten(settings);
}

// The file holds the user's account and the company's details: only its owner reads
// it. The folder is made (or mended) to the owner's alone, and the file too; a file
// made here first has that mode, which the toolkit keeps when it rewrites the file.
void keepSettingsPrivate(const QString& filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(filePath);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.close();
    QFile::setPermissions(filePath, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

PreferenceStore::PreferenceStore(const QString& filePath)
{
    keepSettingsPrivate(filePath);
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    if (m_settings->status() != QSettings::FormatError && holdsPreferences(filePath, *m_settings)) {
        // A file of an earlier version gets its list of keys now, so that from here
        // on a line it loses is seen.
        if (!m_settings->contains(kWrittenKeys) && !m_settings->allKeys().isEmpty())
            flush();
        return;
    }
    // A damaged file is neither read in part nor written over: it is kept for the
    // user, and the store starts from the defaults.
    m_settings.reset();
    const QString copy = damagedCopyPath(filePath);
    if (QFile::rename(filePath, copy)) {
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        m_damagedCopy = copy;
        devLog(QStringLiteral("PreferenceStore"), QStringLiteral("damaged %1 kept as %2").arg(filePath, copy));
    } else {
        devLog(QStringLiteral("PreferenceStore"), QStringLiteral("damaged %1 could not be kept").arg(filePath));
    }
    keepSettingsPrivate(filePath);
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

PreferenceStore::~PreferenceStore()
{
    if (m_settings)
        m_settings->sync();
}

QString PreferenceStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.ini");
}

QString PreferenceStore::filePath() const
{
    return m_settings->fileName();
}

bool PreferenceStore::containsKey(const QString& key) const
{
    return m_settings->contains(key);
}

QStringList PreferenceStore::keys() const
{
    QStringList keys = m_settings->allKeys();
    keys.removeAll(kWrittenKeys);
    return keys;
}

std::optional<QString> PreferenceStore::getString(const QString& key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant value = m_settings->value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant value = m_settings->value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<double> PreferenceStore::getDouble(const QString& key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    bool ok = false;
    const double value = m_settings->value(key).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

void PreferenceStore::listWrittenKeys()
{
    Json keys = Json::array();
    for (const QString& name : keysBesideTheList(*m_settings))
        keys.push_back(name.toStdString());
    m_settings->setValue(kWrittenKeys, QString::fromStdString(keys.dump()));
}

bool PreferenceStore::flush()
{
    listWrittenKeys();
    m_settings->sync();
    // The toolkit writes its changes into the file as it finds it: another writer
    // (or a removal) since the last read shows in the keys it now holds, and the list
    // follows them.
    if (m_settings->status() == QSettings::NoError
        && writtenKeys(m_settings->value(kWrittenKeys)) != keysBesideTheList(*m_settings)) {
        listWrittenKeys();
        m_settings->sync();
    }
    return m_settings->status() == QSettings::NoError;
}

bool PreferenceStore::alreadyStored(bool same) const
{
    // A value the file already holds is not written again (the welcome screen sets its
    // flag on every start); after a failed write the next one always goes to the file.
    return same && m_settings->status() == QSettings::NoError;
}

bool PreferenceStore::writeString(const QString& key, const QString& value)
{
    if (alreadyStored(getString(key) == value))
        return true;
    m_settings->setValue(key, value);
    return flush();
}

bool PreferenceStore::writeBool(const QString& key, bool value)
{
    if (alreadyStored(getBool(key) == value))
        return true;
    m_settings->setValue(key, value);
    return flush();
}

bool PreferenceStore::writeDouble(const QString& key, double value)
{
    if (alreadyStored(getDouble(key) == value))
        return true;
    m_settings->setValue(key, value);
    return flush();
}

bool PreferenceStore::removeKey(const QString& key)
{
    m_settings->remove(key);
    return flush();
}

QCoro::Task<bool> PreferenceStore::setString(QString key, QString value)
{
    co_return writeString(key, value);
}

QCoro::Task<bool> PreferenceStore::setBool(QString key, bool value)
{
    co_return writeBool(key, value);
}

QCoro::Task<bool> PreferenceStore::setDouble(QString key, double value)
{
    co_return writeDouble(key, value);
}

QCoro::Task<bool> PreferenceStore::remove(QString key)
{
    co_return removeKey(key);
}
