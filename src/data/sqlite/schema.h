#pragma once

#include "domain/entities/record_definition.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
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
    // Reads a row (its columns by name) as the program reads it, through the table's
    // record definition; throws RecordReadError when it does not read. None for a
    // table no record reads.
    std::function<void(const std::vector<std::pair<QString, QVariant>>&)> readRow {};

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

inline constexpr int kVersion = 75;

const std::vector<SchemaTable>& tables();
const std::vector<SchemaIndex>& indexes();
const SchemaTable* table(const QString& name);

// The table as its definition gives it.
template <typename T>
SchemaTable tableOf(const RecordDefinition<T>& definition)
{
    SchemaTable table {definition.table(), {}, definition.constraints(),
        [&definition](const std::vector<std::pair<QString, QVariant>>& row) { (void)definition.fromRow(row); }};
    for (const Column<T>& column : definition.columns())
        table.columns.push_back({column.name, column.declaration});
    return table;
}

// Creates every table and index of the current version in an empty database.
void create(Connection& connection);

// Indexes for the application's own look-ups, beside the file's versioned schema:
// rows by their parent (a project's rooms, a room's works, materials, openings,
// outlines and headings), by uuid, and the push messages by date. Without them every
// such look-up reads or sorts the whole table, so reading a project or merging a
// downloaded page grows with the square of the rows.
const std::vector<SchemaIndex>& lookupIndexes();
// Creates those still missing; run on every open (the first open of a large file
// builds them once).
void ensureLookupIndexes(Connection& connection);

} // namespace Schema
