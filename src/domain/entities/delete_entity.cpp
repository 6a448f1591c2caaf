/*
 * Describes the table of queued deletions; the entity is its own field record, so no conversion
 * stands between the two.
 */
#include "domain/entities/delete_entity.h"

template class RecordDefinition<DeleteEntity>;

const RecordDefinition<DeleteEntity>& DeleteEntity::definition()
{
    using F = DeleteEntity;
    static const RecordDefinition<F> definition(QStringLiteral("Deletes"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id},
            {"type", "TEXT", &F::type},
            {"uuid", "TEXT", &F::uuid},
        },
        {.constraints = {}, .strictKinds = true});
    return definition;
}
