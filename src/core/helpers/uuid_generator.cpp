/*
 * Asks Qt for a random uuid and drops its braces.
 */
#include "core/helpers/uuid_generator.h"

#include <QUuid>

QString UuidGenerator::v4()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
