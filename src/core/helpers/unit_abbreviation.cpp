/*
 * Looks the stored spelling up in a fixed table that is built on the first call and shared by
 * later ones.
 */
#include "core/helpers/unit_abbreviation.h"

#include <QHash>

QString shownUnit(const QString& storedUnit)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("ШТ"), QStringLiteral("шт.")},
        {QStringLiteral("ШТ."), QStringLiteral("шт.")},
        {QStringLiteral("Пм"), QStringLiteral("м.п.")},
        {QStringLiteral("М.П."), QStringLiteral("м.п.")},
        {QStringLiteral("УП"), QStringLiteral("уп.")},
        {QStringLiteral("РУЛ"), QStringLiteral("рул.")},
        {QStringLiteral("Меш"), QStringLiteral("меш.")},
        {QStringLiteral("Вдр"), QStringLiteral("вдр.")},
        {QStringLiteral("М"), QStringLiteral("м.п.")},
        {QStringLiteral("Лст"), QStringLiteral("лст.")},
    };
    // The match is exact, case included: "М" becomes "м.п.", while "м" is not found and comes back
    // unchanged.
    return table.value(storedUnit, storedUnit);
}
