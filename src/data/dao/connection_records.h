#pragma once

#include "data/dao/record_statements.h"
#include "data/mappers/mapper.h"
#include "data/sqlite/connection.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <optional>

// Typed reads and writes of a table's records on a connection, for jobs that already
// run on the database worker, usually inside their caller's transaction. `Fields` is a
// table's record (with definition() and an optional id); an entity derives from it.
namespace ConnectionRecords {

inline QVariant idValue(qint64 id)
{
    return QVariant::fromValue<qint64>(id);
}

// The stored rows matching `tail` (" WHERE … ORDER BY …"), as records.
template <typename Fields>
QList<Fields> readFields(Connection& c, const QString& tail, const QVariantList& args = {})
{
    static const QString select = RecordStatements::select(Fields::definition());
    QList<Fields> rows;
    for (const SqlRow& row : c.query(select + tail, args))
        rows.push_back(Fields::definition().fromRow(row));
    return rows;
}

template <typename Fields>
std::optional<Fields> first(Connection& c, const QString& tail, const QVariantList& args = {})
{
    QList<Fields> rows = readFields<Fields>(c, tail + QStringLiteral(" LIMIT 1"), args);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.front();
}

// The forms a uuid is looked up in: as given, lower and upper case (through the uuid
// index, where a case-blind comparison would read every row).
inline QVariantList uuidForms(const QString& uuid)
{
    return {uuid, uuid.toLower(), uuid.toUpper()};
}

// The first row whose uuid is this one in any of those forms; none for no uuid.
template <typename Fields>
std::optional<Fields> byUuid(Connection& c, const std::optional<QString>& uuid)
{
    if (!uuid || uuid->isEmpty())
        return std::nullopt;
    return first<Fields>(c, QStringLiteral(" WHERE uuid IN (?, ?, ?)"), uuidForms(*uuid));
}

// The same rows mapped to the table's entities.
template <typename E>
QList<E> readEntities(Connection& c, const QString& tail, const QVariantList& args)
{
    using Fields = typename E::Fields;
    static const QString select = RecordStatements::select(Fields::definition());
    const RecordMapper<E> mapper;
    QList<E> rows;
    for (const SqlRow& row : c.query(select + tail, args))
        rows.push_back(mapper.mapOne(Fields::definition().fromRow(row)));
    return rows;
}

// Inserts every column of the record (an absent id lets the database pick one); the
// new row id. An entity is written as its record.
template <typename Fields>
qint64 insertFields(Connection& c, const Fields& fields)
{
    return c.insert(Fields::definition().table(), RecordStatements::toRow(Fields::definition(), fields));
}

template <typename E>
qint64 insertRow(Connection& c, const E& entity)
{
    return insertFields(c, static_cast<const typename E::Fields&>(entity));
}

// Overwrites every column of the row with this id; rows changed (0 for no id).
template <typename Fields>
qint64 updateFields(Connection& c, const Fields& fields, std::optional<qint64> id)
{
    static const QString sql = RecordStatements::updateById(Fields::definition());
    QVariantList args = RecordStatements::values(RecordStatements::toRow(Fields::definition(), fields));
    args << (id ? idValue(*id) : QVariant());
    return c.execute(sql, args);
}

template <typename Fields>
qint64 updateFields(Connection& c, const Fields& fields)
{
    return updateFields(c, fields, fields.id);
}

template <typename E>
qint64 updateRow(Connection& c, const E& entity)
{
    return updateFields(c, static_cast<const typename E::Fields&>(entity), entity.id);
}

// The entities of `known` in the order of the ids that `idSql` gives (one column, the
// id); none when an id is not among them, and the caller reads the rows themselves.
template <typename E>
std::optional<QList<E>> knownInOrder(
    Connection& c, const QString& idSql, const QVariantList& args, const QList<E>& known)
{
    QHash<qint64, qsizetype> places;
    places.reserve(known.size());
    for (qsizetype i = 0; i < known.size(); ++i)
        places.insert(known.at(i).id.value_or(0), i);
    QList<E> found;
    bool complete = true;
    c.eachRow(idSql, args, [&](const SqlRow& row) {
        const auto place = complete ? places.constFind(row.values().front().second.toLongLong()) : places.cend();
        if (place == places.cend())
            complete = false;
        else
            found.push_back(known.at(*place));
    });
    if (!complete)
        return std::nullopt;
    return found;
}

} // namespace ConnectionRecords
