/*
 * Creates record ids with QUuid and fills them in where missing; any non-empty text counts as an
 * id and is kept without checking its form.
 */
#include "ground/uuid_generator.h"

#include <QUuid>

QString UuidGenerator::v4()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool UuidGenerator::ensure(std::optional<QString>& uuid)
{
    if (uuid && !uuid->isEmpty())
        return false;
    uuid = v4();
    return true;
}

bool UuidGenerator::ensure(QString& uuid)
{
    if (!uuid.isEmpty())
        return false;
    uuid = v4();
    return true;
}
