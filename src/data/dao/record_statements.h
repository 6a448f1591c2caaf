#pragma once

#include "data/models/record_description.h"

#include <QStringList>
#include <QVariantList>

// Statement texts built from a record's description: table and column names come
// only from our own descriptions, every value is a bound parameter.
namespace RecordStatements {

// "SELECT "a","b",… FROM "Table"" — the columns of the description, in its order.
template <typename M>
QString select(const RecordDescription<M>& description)
{
    QStringList quoted;
    for (const QString& column : description.columns())
        quoted << QLatin1Char('"') + column + QLatin1Char('"');
    return QStringLiteral("SELECT %1 FROM \"%2\"").arg(quoted.join(QLatin1Char(',')), description.table());
}

// "UPDATE "Table" SET "a" = ?,… WHERE "id" = ?" — every column of the description.
template <typename M>
QString updateById(const RecordDescription<M>& description)
{
    QStringList sets;
    for (const QString& column : description.columns())
        sets << QLatin1Char('"') + column + QStringLiteral("\" = ?");
    return QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"id\" = ?").arg(description.table(), sets.join(QLatin1Char(',')));
}

// The values of a row in column order, for updateById (the id is appended by the caller).
inline QVariantList values(const SqlRow& row)
{
    QVariantList args;
    args.reserve(row.size() + 1);
    for (const auto& entry : row.values())
        args << entry.second;
    return args;
}

// A text compared with LIKE as itself: "\", "%" and "_" are escaped for ESCAPE '\'.
inline QString escapeLike(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

// The condition of a uuid lookup that ignores the case of the hexadecimal letters
// and matches nothing but the uuid itself; bind escapeLike(uuid).
inline const QString kUuidLike = QStringLiteral("\"uuid\" LIKE ? ESCAPE '\\'");

} // namespace RecordStatements
