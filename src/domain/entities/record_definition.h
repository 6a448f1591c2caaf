#pragma once

#include "ground/date_time_value.h"
#include "ground/record_read_error.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// The reading rules every stored record shares: a number read into an integer
// truncates toward zero, an integer read into a real widens, NULL is absent, and a
// value of another kind throws RecordReadError. With `strictKinds` an integer
// column refuses a real and a date column accepts only text.
namespace RecordValues {
std::optional<qint64> readInt(const QVariant& v, const QString& table, const QString& column, bool strictKinds = false);
std::optional<double> readReal(const QVariant& v, const QString& table, const QString& column);
std::optional<QString> readText(const QVariant& v, const QString& table, const QString& column);
std::optional<DateTimeValue> readDate(
    const QVariant& v, const QString& table, const QString& column, bool strictKinds = false);
QVariant write(const std::optional<qint64>& v);
QVariant write(const std::optional<double>& v);
QVariant write(const std::optional<QString>& v);
QVariant write(const std::optional<DateTimeValue>& v);
} // namespace RecordValues

// How a column is read beyond the kind of its field: by the shared rules, as a date
// that must be text (an integer is refused), or as a value that must be present
// (NULL fails the read).
enum class ColumnRule { Shared, TextOnlyDate, Required };

// Where the server's record carries a column's value under the same kind: the key's
// place in the record's key order, the key when it differs from the column name, and
// whether an update from the server keeps the local value (a new row still takes it).
struct Wire {
    int order = -1;
    const char* key = nullptr;
    bool keptOnUpdate = false;
};

// One column of a table: its name, its declaration in the create statement, the
// field of the record that holds it (none for a column no record reads yet), the
// value the mapper gives an absent one, and whether an absent date means "now".
template <typename T>
struct Column {
    using Member = std::variant<std::monostate, std::optional<qint64> T::*, std::optional<double> T::*,
        std::optional<QString> T::*, std::optional<DateTimeValue> T::*, qint64 T::*, double T::*, QString T::*,
        DateTimeValue T::*>;
    // A column no record reads (yet).
    Column(QString name, QString declaration)
        : name(std::move(name))
        , declaration(std::move(declaration))
    {
    }
    Column(QString name, QString declaration, Member member, QVariant absent = QVariant(), bool absentIsNow = false,
        ColumnRule rule = ColumnRule::Shared, Wire wire = {})
        : name(std::move(name))
        , declaration(std::move(declaration))
        , member(member)
        , absent(std::move(absent))
        , absentIsNow(absentIsNow)
        , rule(rule)
        , wire(wire)
    {
    }
    Column(QString name, QString declaration, Member member, QVariant absent, Wire wire)
        : name(std::move(name))
        , declaration(std::move(declaration))
        , member(member)
        , absent(std::move(absent))
        , wire(wire)
    {
    }

    QString name;
    QString declaration;
    Member member;
    QVariant absent; // invalid: an absent value stays absent
    bool absentIsNow = false;
    ColumnRule rule = ColumnRule::Shared;
    Wire wire; // order -1: not on the server's record
};

// Marks a date column whose absent value the mapper replaces with the time of reading.
inline constexpr bool kAbsentIsNow = true;

// The part of reading and writing a record that does not depend on its type,
// compiled once: each column the record reads with the kind of its field and the
// field's place in the record.
namespace RecordCore {
enum class Kind { OptionalInt, OptionalReal, OptionalText, OptionalDate, Int, Real, Text, Date };
struct Slot {
    const QString* name = nullptr;
    const QVariant* absent = nullptr;
    bool absentIsNow = false;
    ColumnRule rule = ColumnRule::Shared;
    Wire wire;
    Kind kind = Kind::OptionalInt;
    std::ptrdiff_t offset = 0;
};
using RowValues = std::vector<std::pair<QString, QVariant>>;
void readRow(void* record, const RowValues& values, bool enforceRequired, const QString& table, bool strictKinds,
    const std::vector<Slot>& layout);
// Where each slot's column sits in rows laid out like `values` (its index, -1 when
// absent), and the reading of such a row by those places.
std::vector<int> columnPlan(const RowValues& values, const std::vector<Slot>& layout);
void readRow(void* record, const RowValues& values, const std::vector<int>& plan, bool enforceRequired,
    const QString& table, bool strictKinds, const std::vector<Slot>& layout);
RowValues toValues(const void* record, const std::vector<Slot>& layout);
void withDefaults(void* record, const QString& table, bool strictKinds, const std::vector<Slot>& layout);
void overlay(void* target, const void* changes, const QStringList& keep, const std::vector<Slot>& layout);
void copyWire(void* target, const void* source, bool creating, const std::vector<Slot>& layout);
} // namespace RecordCore

// The one definition of a table: its columns in the table's order, with the field of
// the record that holds each. It drives the create statement, reading and writing a
// row, and the mapper's defaults. A plain (non-optional) field always holds a value:
// a NULL read into it takes the column's absent value, or zero.
template <typename T>
class RecordDefinition {
public:
    struct Options {
        QStringList constraints; // table constraints of the create statement
        bool strictKinds = false; // integers refuse reals, dates accept only text (see RecordValues)
    };

    RecordDefinition(QString table, std::vector<Column<T>> columns, Options options = {})
        : m_table(std::move(table))
        , m_columns(std::move(columns))
        , m_options(std::move(options))
    {
        const T probe {};
        const auto* base = reinterpret_cast<const char*>(&probe);
        for (const Column<T>& c : m_columns) {
            if (c.member.index() == 0)
                continue;
            m_recordColumns.push_back(&c);
            RecordCore::Slot slot;
            slot.name = &c.name;
            slot.absent = &c.absent;
            slot.absentIsNow = c.absentIsNow;
            slot.rule = c.rule;
            slot.wire = c.wire;
            std::visit(
                [&](auto member) {
                    if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
                        using V = std::remove_cvref_t<decltype(probe.*member)>;
                        slot.kind = kindOf(static_cast<const V*>(nullptr));
                        slot.offset = reinterpret_cast<const char*>(&(probe.*member)) - base;
                    }
                },
                c.member);
            m_slots.push_back(slot);
        }
    }
    RecordDefinition(const RecordDefinition&) = delete;
    RecordDefinition& operator=(const RecordDefinition&) = delete;

    const QString& table() const { return m_table; }
    // Every column, in the table's order (those no record reads included).
    const std::vector<Column<T>>& columns() const { return m_columns; }
    const QStringList& constraints() const { return m_options.constraints; }
    // The columns the record reads and writes, in the table's order.
    QStringList columnNames() const
    {
        QStringList names;
        for (const Column<T>* c : m_recordColumns)
            names << c->name;
        return names;
    }
    const std::vector<const Column<T>*>& recordColumns() const { return m_recordColumns; }

    using RowValues = std::vector<std::pair<QString, QVariant>>;

    // Builds a record from a row's name/value pairs; columns the row lacks stay
    // absent. A row of our own SELECT holds the columns in this order, so each is
    // first looked for at its own position, then by name.
    T fromRow(const RowValues& values) const { return readRow(values, true); }
    // The same for anything holding such pairs (an SqlRow).
    template <typename Row>
    T fromRow(const Row& row) const
    {
        return fromRow(row.values());
    }
    // Reads the rows of one query, which all hold the same columns in the same
    // places: the columns are looked up by name once, in the first row read. It
    // lives on the thread that reads the rows, for the time of that list.
    class RowReader {
    public:
        explicit RowReader(const RecordDefinition& definition)
            : m_definition(definition)
        {
        }
        T read(const RowValues& values)
        {
            if (!m_planned || values.size() != m_width) {
                m_plan = RecordCore::columnPlan(values, m_definition.m_slots);
                m_width = values.size();
                m_planned = true;
            }
            T record {};
            RecordCore::readRow(&record, values, m_plan, true, m_definition.m_table, m_definition.m_options.strictKinds,
                m_definition.m_slots);
            return record;
        }
        template <typename Row>
        T read(const Row& row)
        {
            return read(row.values());
        }

    private:
        const RecordDefinition& m_definition;
        DateTimeBatch m_dates; // the rows' local dates share their days' zone offsets
        std::vector<int> m_plan;
        size_t m_width = 0;
        bool m_planned = false;
    };
    RowReader rowReader() const { return RowReader(*this); }
    // The record read from a row that holds nothing: optional fields absent, plain
    // fields (required ones too) at their column's absent value (or zero).
    T blank() const { return readRow(RowValues {}, false); }
    // Every column of the record, in order, absent values as an invalid QVariant (NULL).
    RowValues toValues(const T& record) const;
    // The record with every absent value replaced by its column's absent value.
    T withDefaults(T record) const;
    // Replaces each value that `changes` holds, except those of the columns named in
    // `keep`; plain fields are always kept.
    void overlay(T& target, const T& changes, const QStringList& keep) const;
    // Copies every value the server's record carries (absent ones too); the columns
    // without a wire key (row ids, local links, dateUpdate) stay, and so do those kept
    // on update unless `creating`.
    void copyWire(T& target, const T& source, bool creating = false) const;
    // The columns the server's record carries, in its key order.
    std::vector<const Column<T>*> wireColumns() const;

private:
    static RecordCore::Kind kindOf(const std::optional<qint64>*) { return RecordCore::Kind::OptionalInt; }
    static RecordCore::Kind kindOf(const std::optional<double>*) { return RecordCore::Kind::OptionalReal; }
    static RecordCore::Kind kindOf(const std::optional<QString>*) { return RecordCore::Kind::OptionalText; }
    static RecordCore::Kind kindOf(const std::optional<DateTimeValue>*) { return RecordCore::Kind::OptionalDate; }
    static RecordCore::Kind kindOf(const qint64*) { return RecordCore::Kind::Int; }
    static RecordCore::Kind kindOf(const double*) { return RecordCore::Kind::Real; }
    static RecordCore::Kind kindOf(const QString*) { return RecordCore::Kind::Text; }
    static RecordCore::Kind kindOf(const DateTimeValue*) { return RecordCore::Kind::Date; }

    T readRow(const RowValues& values, bool enforceRequired) const
    {
        T record {};
        RecordCore::readRow(&record, values, enforceRequired, m_table, m_options.strictKinds, m_slots);
        return record;
    }

    QString m_table;
    std::vector<Column<T>> m_columns;
    Options m_options;
    std::vector<const Column<T>*> m_recordColumns;
    std::vector<RecordCore::Slot> m_slots; // one per record column, in the same order
};

// The members are defined out of the class so that a table's definition can be
// compiled once, in its entity's source ("template class RecordDefinition<T>;"),
// while its header declares "extern template class RecordDefinition<T>;" for every
// other file that reads or writes its rows.
template <typename T>
typename RecordDefinition<T>::RowValues RecordDefinition<T>::toValues(const T& record) const
{
    return RecordCore::toValues(&record, m_slots);
}

template <typename T>
T RecordDefinition<T>::withDefaults(T record) const
{
    RecordCore::withDefaults(&record, m_table, m_options.strictKinds, m_slots);
    return record;
}

template <typename T>
void RecordDefinition<T>::overlay(T& target, const T& changes, const QStringList& keep) const
{
    RecordCore::overlay(&target, &changes, keep, m_slots);
}

template <typename T>
void RecordDefinition<T>::copyWire(T& target, const T& source, bool creating) const
{
    RecordCore::copyWire(&target, &source, creating, m_slots);
}

template <typename T>
std::vector<const Column<T>*> RecordDefinition<T>::wireColumns() const
{
    std::vector<const Column<T>*> columns;
    for (const Column<T>* c : m_recordColumns)
        if (c->wire.order >= 0)
            columns.push_back(c);
    std::stable_sort(columns.begin(), columns.end(),
        [](const Column<T>* a, const Column<T>* b) { return a->wire.order < b->wire.order; });
    return columns;
}
