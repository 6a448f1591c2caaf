/*
 * Ties each member of WorkModel to its column name in one description, which fromRow and toRow in
 * the header both go through. The JSON pair forwards to that row pair, so the stored form and the
 * JSON form share the same keys.
 */
#include "data/models/work_model.h"

// A new member is left out of both directions until it has an entry here. The inherited uuid is
// listed like the struct's own fields.
const RecordDescription<WorkModel>& WorkModel::description()
{
    using M = WorkModel;
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const RecordDescription<M> description(
        QStringLiteral("Work"),
        {
            {QStringLiteral("id"), &M::id, 0},
            {QStringLiteral("room"), &M::room, 0},
            {QStringLiteral("report"), &M::report, 0},
            {QStringLiteral("reportExec"), &M::reportExec, 0},
            {QStringLiteral("reportUUID"), &M::reportUUID, QString()},
            {QStringLiteral("reportUUIDExec"), &M::reportUUIDExec, QString()},
            {QStringLiteral("step"), &M::step, 0},
            {QStringLiteral("settingWork"), &M::settingWork, 0},
            {QStringLiteral("title"), &M::title, QString()},
            {QStringLiteral("type"), &M::type, 0},
            {QStringLiteral("applicability"), &M::applicability, 0},
            {QStringLiteral("applicability_uuid"), &M::applicability_uuid, QString()},
            {QStringLiteral("measurement"), &M::measurement, 0},
            {QStringLiteral("count"), &M::count, 0.0},
            {QStringLiteral("price"), &M::price, 0.0},
            {QStringLiteral("priceExec"), &M::priceExec, 0.0},
            {QStringLiteral("uuid"), &M::uuid, QString()},
            {QStringLiteral("roomUUID"), &M::roomUUID, QString()},
            {QStringLiteral("projectUUID"), &M::projectUUID, QString()},
            {QStringLiteral("dateUpdate"), &M::dateUpdate, {}, true},
        });
    return description;
}
