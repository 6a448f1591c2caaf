/*
 * Merges downloaded company details into the local ones and derives the logo's file name and path.
 */
#include "domain/entities/settings_entity.h"

#include "domain/entities/http_entities/sync_settings_entity.h"
#include "ground/photo_file.h"

void SettingsEntity::updateFromSync(const SyncSettingsEntity& sync)
{
    for (const auto& [key, member] : fields()) {
        // The logo is skipped, so the local value survives each download.
        if (member == &SettingsFields::logo)
            continue;
        const std::optional<QString>& incoming = sync.*member;
        if (member == &SettingsFields::specialization || member == &SettingsFields::responsiblePerson) {
            // An absent or empty incoming text leaves the stored one standing; for the remaining
            // fields it would overwrite it.
            if (incoming && !incoming->isEmpty())
                this->*member = incoming;
            continue;
        }
        this->*member = incoming;
    }
}

QString SettingsEntity::getLogoShortName() const
{
    return logo ? PhotoFile::shortName(*logo) : QString();
}

QString SettingsEntity::getLogoPath(const QString& folder) const
{
    // The logo name arrives with the synced company details: it must stay a plain
    // file name inside the folder.
    const QString shortName = logo ? PhotoFile::safeShortName(*logo) : QString();
    // Without this check the result would be the bare folder with a trailing "/".
    if (shortName.isEmpty())
        return {};
    return folder + QLatin1Char('/') + shortName;
}
