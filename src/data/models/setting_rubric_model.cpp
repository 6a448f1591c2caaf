/*
 * Describes the columns of a catalogue rubric for reading and writing rows.
 */
#include "data/models/setting_rubric_model.h"

const RecordDescription<SettingRubricModel>& SettingRubricModel::description()
{
    using M = SettingRubricModel;
    // withDefaults turns an absent "parentId" into 0, whereas fromRow alone leaves it absent.
    static const RecordDescription<M> d(QStringLiteral("SettingRubric"),
        {{QStringLiteral("id"), &M::id, 0},
         {QStringLiteral("parentId"), &M::parentId, 0},
         {QStringLiteral("title"), &M::title, QStringLiteral("")},
         {QStringLiteral("uri"), &M::uri, QStringLiteral("")},
         {QStringLiteral("uuid"), &M::uuid, QStringLiteral("")},
         {QStringLiteral("dateUpdate"), &M::dateUpdate, {}, true}});
    return d;
}
