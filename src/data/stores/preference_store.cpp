#include "data/stores/preference_store.h"

#include "ground/dev_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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

} // namespace

PreferenceStore::PreferenceStore(const QString& filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    if (m_settings->status() != QSettings::FormatError)
        return;
    // A damaged file is neither read in part nor written over: it is kept for the
    // user, and the store starts from the defaults.
    m_settings.reset();
    const QString copy = damagedCopyPath(filePath);
    if (QFile::rename(filePath, copy)) {
        m_damagedCopy = copy;
        devLog(QStringLiteral("PreferenceStore"), QStringLiteral("damaged %1 kept as %2").arg(filePath, copy));
    } else {
        devLog(QStringLiteral("PreferenceStore"), QStringLiteral("damaged %1 could not be kept").arg(filePath));
    }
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
    return m_settings->allKeys();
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

bool PreferenceStore::flush()
{
    m_settings->sync();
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
