#include "domain/entities/delete_entity.h"

#include "data/models/record_description.h"

namespace {
const QString kTable = QStringLiteral("Deletes");
}

SqlRow DeleteEntity::toMap() const
{
    return SqlRow{{QStringLiteral("id"), RecordValues::write(id)},
                  {QStringLiteral("type"), RecordValues::write(type)},
                  {QStringLiteral("uuid"), RecordValues::write(uuid)}};
}

DeleteEntity DeleteEntity::fromMap(const SqlRow& row)
{
    const QVariant id = row.value(QStringLiteral("id"));
    // Unlike the other records, an id here must be a whole number: a real is refused.
    if (id.isValid() && !id.isNull() && id.typeId() == QMetaType::Double)
        throw RecordReadError(QStringLiteral("Deletes.id: expected an integer, got a real").toStdString());
    DeleteEntity entity;
    entity.id = RecordValues::readInt(id, kTable, QStringLiteral("id"));
    entity.type = RecordValues::readText(row.value(QStringLiteral("type")), kTable, QStringLiteral("type"));
    entity.uuid = RecordValues::readText(row.value(QStringLiteral("uuid")), kTable, QStringLiteral("uuid"));
    return entity;
}
