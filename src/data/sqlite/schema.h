#pragma once

#include "domain/entities/record_definition.h"

#include <QString>
#include <QStringList>

#include <vector>

class Connection;

// The tables, columns and indexes of the main database at its current version,
// described once; the create statements and the schema checks are generated from
// this description.
struct SchemaColumn {
    QString name;
    QString declaration; // declared type with its default clause, as written in CREATE TABLE
};

struct SchemaTable {
    QString name;
    std::vector<SchemaColumn> columns;
    QStringList constraints; // table constraints (FOREIGN KEY declarations)

    QString createStatement() const;
    bool hasColumn(const QString& column) const;
};

struct SchemaIndex {
    QString name;
    QString table;
    QStringList columns;
    bool unique = false;

    QString createStatement() const;
};

namespace Schema {

inline constexpr int kVersion = 71;

const std::vector<SchemaTable>& tables();
const std::vector<SchemaIndex>& indexes();
const SchemaTable* table(const QString& name);

// The table as its definition gives it.
template <typename T>
SchemaTable tableOf(const RecordDefinition<T>& definition)
{
    SchemaTable table {definition.table(), {}, definition.constraints()};
    for (const Column<T>& column : definition.columns())
        table.columns.push_back({column.name, column.declaration});
    return table;
}

// Creates every table and index of the current version in an empty database.
void create(Connection& connection);

} // namespace Schema
