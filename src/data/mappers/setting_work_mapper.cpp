/*
 * Converts catalogue entities back into records by assigning the field struct that entity and
 * record share. Group and material links also convert the objects they point to, going through the
 * deMap of each.
 */
#include "data/mappers/setting_work_mapper.h"

// The catalogue entities' storage and exchange records. The entities declare these
// conversions; storage defines them, so that entities include nothing from it.

SettingWorkModel SettingWorkEntity::deMap() const
{
    SettingWorkModel model;
    // Copies the shared part in one assignment, so a field added to SettingWorkFields needs no
    // line here.
    static_cast<SettingWorkFields&>(model) = *this;
    // The exchange record carries no change mark.
    model.version = 0;
    model.isEdited = 0;
    return model;
}

// Converts the argument; the object it is called on plays no part.
SettingWorkModel SettingWorkEntity::deMap(const SettingWorkEntity& entity) const
{
    return entity.deMap();
}

SettingWorkModelDB SettingWorkEntity::deMapDB() const
{
    SettingWorkModelDB row;
    static_cast<SettingWorkFields&>(row) = *this;
    return row;
}

SettingWorkGroupModel SettingWorkGroupEntity::deMap() const
{
    SettingWorkGroupModel model;
    static_cast<SettingWorkGroupFields&>(model) = *this;
    // Without a nested work the pointer keeps its initial value. Otherwise the model gets its own
    // new record, with version and isEdited 0 as set by SettingWorkEntity::deMap.
    if (groupObj)
        model.groupObj = std::make_shared<SettingWorkModel>(groupObj->deMap());
    if (settingWorkObj)
        model.settingWorkObj = std::make_shared<SettingWorkModel>(settingWorkObj->deMap());
    return model;
}

SettingWorkGroupModel SettingWorkGroupEntity::deMap(const SettingWorkGroupEntity& entity) const
{
    return entity.deMap();
}

SettingWorkMaterialModel SettingWorkMaterialEntity::deMap() const
{
    SettingWorkMaterialModel model;
    static_cast<SettingWorkMaterialFields&>(model) = *this;
    if (settingMaterialObject)
        model.settingMaterialObject = settingMaterialObject->deMap(*settingMaterialObject);
    if (settingWorkObject)
        model.settingWorkObject = std::make_shared<SettingWorkModel>(settingWorkObject->deMap());
    return model;
}

SettingWorkMaterialModel SettingWorkMaterialEntity::deMap(const SettingWorkMaterialEntity& entity) const
{
    return entity.deMap();
}
