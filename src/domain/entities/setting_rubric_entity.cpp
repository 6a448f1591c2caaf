#include "domain/entities/setting_rubric_entity.h"

template class RecordDefinition<SettingRubricEntity>;

const RecordDefinition<SettingRubricEntity>& SettingRubricEntity::definition()
{
    using F = SettingRubricEntity;
    static const RecordDefinition<F> definition(QStringLiteral("SettingRubric"), {
        {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), &F::id, 0},
        {QStringLiteral("parentId"), QStringLiteral("INTEGER"), &F::parentId, 0},
        {QStringLiteral("title"), QStringLiteral("TEXT"), &F::title, QStringLiteral("")},
        {QStringLiteral("uri"), QStringLiteral("TEXT"), &F::uri, QStringLiteral("")},
        {QStringLiteral("uuid"), QStringLiteral("TEXT"), &F::uuid, QStringLiteral("")},
        {QStringLiteral("dateUpdate"), QStringLiteral("DATE"), &F::dateUpdate, {}, kAbsentIsNow},
    });
    return definition;
}
