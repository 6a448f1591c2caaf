/*
 * Draws ten characters independently from Qt's global generator; bounded excludes its argument, so
 * the index stays within the alphabet of 62 distinct characters.
 */
#include "core/helpers/random_code_generator.h"

#include <QRandomGenerator>

QString RandomCodeGenerator::getRandomString()
{
    static const QString alphabet = QStringLiteral("AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz1234567890");
    QString code;
    code.reserve(10);
    for (int i = 0; i < 10; ++i)
        code += alphabet.at(
            static_cast<qsizetype>(QRandomGenerator::global()->bounded(static_cast<quint32>(alphabet.size()))));
    return code;
}
