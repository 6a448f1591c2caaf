#include "domain/entities/delete_entity.h"

template class RecordDefinition<DeleteEntity>;

const RecordDefinition<DeleteEntity>& DeleteEntity::definition()
{
    using F = DeleteEntity;
    static const RecordDefinition<F> definition(QStringLiteral("Deletes"), {
        {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), &F::id},
        {QStringLiteral("type"), QStringLiteral("TEXT"), &F::type},
        {QStringLiteral("uuid"), QStringLiteral("TEXT"), &F::uuid},
    }, {.constraints = {}, .strictKinds = true});
    return definition;
}
