/*
 * Describes how the columns of the table pair with the members of the record; the record's
 * conversions from and to rows all go through this one description.
 */
#include "data/models/applicability_model.h"

const RecordDescription<ApplicabilityModel>& ApplicabilityModel::description()
{
    using M = ApplicabilityModel;
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The text defaults are empty but not null strings.
    static const RecordDescription<M> d(QStringLiteral("WorkApplicability"),
        {{QStringLiteral("id"), &M::id, 0},
         {QStringLiteral("room"), &M::room}, // stays absent: catalogue-level rows have no room
         {QStringLiteral("roomUUID"), &M::roomUUID, QStringLiteral("")},
         {QStringLiteral("title"), &M::title, QStringLiteral("")},
         {QStringLiteral("applicability"), &M::applicability, 0},
         {QStringLiteral("applicability_uuid"), &M::applicability_uuid, QStringLiteral("")},
         {QStringLiteral("count"), &M::count, 0},
         {QStringLiteral("sum"), &M::sum, 0.0},
         {QStringLiteral("comment"), &M::comment, QStringLiteral("")},
         {QStringLiteral("uuid"), &M::uuid, QStringLiteral("")},
         {QStringLiteral("dateUpdate"), &M::dateUpdate, {}, true}});
    return d;
}
