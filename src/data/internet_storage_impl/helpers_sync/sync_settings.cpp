/*
 * Merges a server record into the stored settings and builds the record that goes the other way.
 * sync() hands the record held since construction to syncSettings, which reads the stored
 * settings, writes a changed logo to a new file, saves the settings and only then removes the old
 * file. The `logo` field differs by direction: an incoming record carries base64 text there, while
 * uploadRecord puts a file path in it.
 */
#include "data/internet_storage_impl/helpers_sync/sync_settings.h"

#include "data/internet_storage_impl/helpers_sync/sync_picture.h"
#include "domain/repositories/main_data_provider.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace {
const QString kSyncSettingsTag = QStringLiteral("SyncSettings");

// Gives empty text for an empty path or a file that cannot be opened; the server text it is
// compared with is non-empty, so such a file counts as different.
QString fileBase64(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll().toBase64());
}
} // namespace

SyncSettings::SyncSettings(
    std::shared_ptr<PreferenceStorage> storage, std::optional<SyncSettingsEntity> record, QString documentsFolder)
    : m_storage(std::move(storage))
    , m_provider(std::make_unique<MainDataProvider>(m_storage))
    , m_record(std::move(record))
    , m_folder(std::move(documentsFolder))
{
}

SyncSettings::~SyncSettings() = default;

QCoro::Task<SettingsEntity> SyncSettings::getSettings()
{
    SettingsEntity settings = co_await m_provider->getSettings();
    co_return settings;
}

QCoro::Task<> SyncSettings::sync()
{
    if (m_record) {
        // Works on a copy, so the held record stays and a second call applies it again.
        SyncSettingsEntity record = *m_record;
        co_await syncSettings(std::move(record));
    }
}

QCoro::Task<> SyncSettings::syncSettings(SyncSettingsEntity record)
{
    SettingsEntity settings = co_await getSettings();
    const QString oldPath = settings.getLogoPath(m_folder);
    QString replaced;
    const QString serverLogo = record.logo.value_or(QString());
    if (!serverLogo.isEmpty() && !m_folder.isEmpty()) {
        // A path whose file is gone counts as no logo, so the server's picture is written anew and
        // there is nothing to remove afterwards.
        const QString current = oldPath.isEmpty() || !QFile::exists(oldPath) ? QString() : oldPath;
        const bool same = !current.isEmpty() && fileBase64(current) == serverLogo;
        const std::optional<SyncPicture::Incoming> incoming
            = same ? std::nullopt : SyncPicture::incoming(serverLogo, current);
        if (incoming) {
            const QString name = QStringLiteral("company_logo_%1.%2")
                                     .arg(QDateTime::currentMSecsSinceEpoch())
                                     .arg(incoming->extension);
            QDir().mkpath(m_folder);
            // QSaveFile puts the file under its final name only on commit, so a failed write
            // leaves no partial logo there.
            QSaveFile file(QDir(m_folder).filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(incoming->bytes) != incoming->bytes.size()
                || !file.commit())
                throw std::runtime_error(("the company logo cannot be written: " + file.errorString()).toStdString());
            settings.logo = name;
            replaced = current;
        } else if (!same) {
            devLog(kSyncSettingsTag, QStringLiteral("the server's logo is no picture of a known type; the logo stays"));
        }
    }
    settings.updateFromSync(record);
    co_await m_provider->saveSettings(settings);
    // Removed after the save: if saving throws, the stored settings still name the old file and it
    // still exists.
    if (!replaced.isEmpty())
        QFile::remove(replaced);
    const std::optional<QString> specialization = co_await m_storage->getSpecialization();
    // Only fills a gap: a specialization already stored here is not overwritten by the server's.
    if ((!specialization || specialization->isEmpty()) && record.specialization && !record.specialization->isEmpty())
        co_await m_storage->setSpecialization(*record.specialization);
}

QCoro::Task<SyncSettingsEntity> SyncSettings::uploadRecord()
{
    const SettingsEntity settings = co_await getSettings();
    SyncSettingsEntity record;
    static_cast<SettingsFields&>(record) = settings;
    const QString path = settings.getLogoPath(m_folder);
    record.logo = path.isEmpty() || !QFile::exists(path) ? QString() : path;
    co_return record;
}
