#include "domain/entities/settings_entity.h"

#include "data/models/settings_model.h"
#include "domain/entities/http_entities/sync_settings_entity.h"

SettingsModel SettingsEntity::deMap() const
{
    SettingsModel model;
    static_cast<SettingsFields&>(model) = *this;
    return model;
}

void SettingsEntity::updateFromSync(const SyncSettingsEntity& sync)
{
    for (const auto& [key, member] : fields()) {
        if (member == &SettingsFields::logo)
            continue;
        const std::optional<QString>& incoming = sync.*member;
        if (member == &SettingsFields::specialization || member == &SettingsFields::responsiblePerson) {
            if (incoming && !incoming->isEmpty())
                this->*member = incoming;
            continue;
        }
        this->*member = incoming;
    }
}

QString SettingsEntity::getLogoShortName() const
{
    if (!logo)
        return {};
    const int slash = logo->lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? *logo : logo->mid(slash + 1);
}

QString SettingsEntity::getLogoPath(const QString& folder) const
{
    const QString shortName = getLogoShortName();
    if (shortName.isEmpty())
        return {};
    return folder + QLatin1Char('/') + shortName;
}
