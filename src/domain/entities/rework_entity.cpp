/*
 * Describes how a rework agreement is laid out in table "Rework" and stamps it before storage. No
 * column carries a Wire, so there is nothing here for copyWire to move, and the constraint ties
 * projectUUID to a project's uuid.
 */
#include "domain/entities/rework_entity.h"

#include "domain/entities/stored_entity.h"

template class RecordDefinition<ReworkFields>;

const RecordDefinition<ReworkFields>& ReworkFields::definition()
{
    using F = ReworkFields;
    // Built on the first call and shared by later ones, so callers may keep the returned
    // reference.
    static const RecordDefinition<F> definition(QStringLiteral("Rework"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"projectUUID", "TEXT", &F::projectUUID, QString()},
            {"dateCreate", "DATE", &F::dateCreate, {}, kAbsentIsNow, ColumnRule::TextOnlyDate},
            {"workCount", "INTEGER", &F::workCount, 0},
            {"workSum", "REAL", &F::workSum, 0.0},
            {"number", "INTEGER", &F::number, {}, false, ColumnRule::Required},
            {"status", "INTEGER DEFAULT 0", &F::status, 0},
            {"uuid", "TEXT", &F::uuid, QString()},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"deadline", "TEXT", &F::deadline},
        },
        {.constraints = {QStringLiteral("FOREIGN KEY(projectUUID) REFERENCES Project(uuid)")}});
    return definition;
}

void ReworkEntity::save()
{
    StoredEntity::stampSave(uuid, dateUpdate);
}
