#pragma once

#include "domain/entities/setting_work_entity.h"

#include <memory>

struct SyncSettingWorkGroupEntity;
struct SettingWorkGroupModel;

// The stored values of a group work's membership link; every one may be absent.
struct SettingWorkGroupFields {
    std::optional<qint64> id;
    std::optional<qint64> groupId; // row id of the group work
    std::optional<qint64> settingWork; // row id of the member work
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const SettingWorkGroupFields&) const = default;
    // Table "SettingWorkGroup"; its "materialCount" is never written.
    static const RecordDefinition<SettingWorkGroupFields>& definition();
};
extern template class RecordDefinition<SettingWorkGroupFields>;

// One member of a group work. The works it names may be held in memory as well;
// several links may share one work object.
class SettingWorkGroupEntity : public SettingWorkGroupFields {
public:
    using Fields = SettingWorkGroupFields;
    explicit SettingWorkGroupEntity(SettingWorkGroupFields fields = {},
        std::shared_ptr<SettingWorkEntity> groupObj = nullptr,
        std::shared_ptr<SettingWorkEntity> settingWorkObj = nullptr)
        : SettingWorkGroupFields(std::move(fields))
        , groupObj(std::move(groupObj))
        , settingWorkObj(std::move(settingWorkObj))
    {
    }

    std::shared_ptr<SettingWorkEntity> groupObj; // the group work
    std::shared_ptr<SettingWorkEntity> settingWorkObj; // the member work

    // A uuid when it has none, then the group work's own save (in memory), then
    // updated now.
    void save();
    // The ids and stamps, with the records of the works held.
    SettingWorkGroupModel deMap() const;
    SettingWorkGroupModel deMap(const SettingWorkGroupEntity& entity) const;

    // A new link from the server's record; its ids are 0 until the sync engine
    // resolves them. Throws when dateUpdate is not a date text.
    static SettingWorkGroupEntity createFromSync(const SyncSettingWorkGroupEntity& sync);
    void updateFromSync(const SyncSettingWorkGroupEntity& sync);
};
