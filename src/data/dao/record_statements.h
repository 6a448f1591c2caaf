#pragma once

#include "data/sqlite/sql_row.h"
#include "domain/entities/record_definition.h"

#include <QStringList>
#include <QVariantList>

// Statement texts built from a table's definition: table and column names come
// only from our own definitions, every value is a bound parameter.
namespace RecordStatements {

// "SELECT "a","b",… FROM "Table"" — the record's columns, in the table's order.
template <typename T>
QString select(const RecordDefinition<T>& definition)
{
    QStringList quoted;
    for (const QString& column : definition.columnNames())
        quoted << QLatin1Char('"') + column + QLatin1Char('"');
    return QStringLiteral("SELECT %1 FROM \"%2\"").arg(quoted.join(QLatin1Char(',')), definition.table());
}

// "UPDATE "Table" SET "a" = ?,… WHERE "id" = ?" — every column of the record.
template <typename T>
QString updateById(const RecordDefinition<T>& definition)
{
    QStringList sets;
    for (const QString& column : definition.columnNames())
        sets << QLatin1Char('"') + column + QStringLiteral("\" = ?");
    return QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"id\" = ?").arg(definition.table(), sets.join(QLatin1Char(',')));
}

// Every column of the record as a row, absent values as NULL.
template <typename T>
SqlRow toRow(const RecordDefinition<T>& definition, const T& record)
{
    return SqlRow(definition.toValues(record));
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
