/*
 * Maps section headings to their table and takes over the server's values for them. One column
 * list serves both purposes: columns with a Wire entry are filled from the server's record, while
 * id, room and dateUpdate have none and remain local.
 */
#include "domain/entities/applicability_entity.h"

#include "domain/entities/http_entities/sync_work_applicability_entity.h"

// Pairs with the extern template in the header, which stops other sources from instantiating the
// class themselves.
template class RecordDefinition<ApplicabilityFields>;

const RecordDefinition<ApplicabilityFields>& ApplicabilityFields::definition()
{
    using F = ApplicabilityFields;
    // Built once, on the first call. The Wire numbers 0 to 7 each occur once and do not follow the
    // column order, so moving a row must not renumber it.
    static const RecordDefinition<F> definition(QStringLiteral("WorkApplicability"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"room", "INTEGER", &F::room},
            {"applicability", "INTEGER", &F::applicability, 0, Wire {1}},
            {"count", "INTEGER", &F::count, 0, Wire {3}},
            {"title", "TEXT", &F::title, "", Wire {0}},
            {"comment", "TEXT", &F::comment, "", Wire {5}},
            {"sum", "REAL", &F::sum, 0.0, Wire {4}},
            {"uuid", "TEXT", &F::uuid, "", Wire {6}},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"roomUUID", "TEXT", &F::roomUUID, "", Wire {7}},
            {"applicability_uuid", "TEXT", &F::applicability_uuid, "", Wire {2}},
        });
    return definition;
}

ApplicabilityEntity ApplicabilityEntity::createFromSync(const SyncWorkApplicabilityEntity& sync)
{
    ApplicabilityEntity heading;
    heading.updateFromSync(sync);
    // The copy leaves dateUpdate alone, so a new heading would have none without this stamp.
    heading.dateUpdate = DateTimeValue::now();
    return heading;
}

void ApplicabilityEntity::updateFromSync(const SyncWorkApplicabilityEntity& sync)
{
    definition().copyWire(*this, sync);
}
