/*
 * Describes the columns of a stage record, whose table name differs from the struct's.
 */
#include "data/models/setting_step_model.h"

const RecordDescription<SettingStepModel>& SettingStepModel::description()
{
    using M = SettingStepModel;
    // "sort" is an integer and drops any fraction; "workSum" is a real and keeps it.
    static const RecordDescription<M> d(QStringLiteral("Steps"),
        {{QStringLiteral("id"), &M::id, 0},
         {QStringLiteral("sort"), &M::sort, 0},
         {QStringLiteral("title"), &M::title, QStringLiteral("")},
         {QStringLiteral("workSum"), &M::workSum, 0.0},
         {QStringLiteral("uuid"), &M::uuid, QStringLiteral("")},
         {QStringLiteral("dateUpdate"), &M::dateUpdate, {}, true}});
    return d;
}
