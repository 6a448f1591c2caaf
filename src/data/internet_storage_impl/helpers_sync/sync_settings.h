#pragma once

#include "domain/entities/http_entities/sync_settings_entity.h"
#include "domain/entities/settings_entity.h"

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class MainDataProvider;
class PreferenceStorage;

// The company details against the server's copy. The logo lives in the documents
// folder under the name the details hold; it travels as base64 text.
class SyncSettings {
public:
    // Makes its own company-details provider over the storage.
    SyncSettings(
        std::shared_ptr<PreferenceStorage> storage, std::optional<SyncSettingsEntity> record, QString documentsFolder);
    ~SyncSettings();

    // Applies the held record, when there is one.
    QCoro::Task<> sync();
    // The server's record over the stored details, field by field. A new logo picture
    // is written under a new "company_logo_" name before the old file is removed; the
    // old one stays when the new one cannot be typed or written. A file that cannot be
    // written fails the call, and nothing is stored then.
    QCoro::Task<> syncSettings(SyncSettingsEntity record);
    QCoro::Task<SettingsEntity> getSettings();

    // The stored details as they go up, with the full path of the logo file in
    // `logo` (empty when there is none) for the caller to encode.
    QCoro::Task<SyncSettingsEntity> uploadRecord();

private:
    std::shared_ptr<PreferenceStorage> m_storage;
    std::unique_ptr<MainDataProvider> m_provider;
    std::optional<SyncSettingsEntity> m_record;
    QString m_folder;
};
