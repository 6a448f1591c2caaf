#pragma once

#include "core/helpers/date_time_value.h"
#include "core/helpers/record_read_error.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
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
std::optional<DateTimeValue> readDate(const QVariant& v, const QString& table, const QString& column, bool strictKinds = false);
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
                                std::optional<QString> T::*, std::optional<DateTimeValue> T::*, qint64 T::*,
                                double T::*, QString T::*, DateTimeValue T::*>;
    // A column no record reads (yet).
    Column(QString name, QString declaration) : name(std::move(name)), declaration(std::move(declaration)) {}
    Column(QString name, QString declaration, Member member, QVariant absent = QVariant(), bool absentIsNow = false,
           ColumnRule rule = ColumnRule::Shared)
        : name(std::move(name)), declaration(std::move(declaration)), member(member), absent(std::move(absent)),
          absentIsNow(absentIsNow), rule(rule)
    {
    }
    Column(QString name, QString declaration, Member member, QVariant absent, Wire wire)
        : name(std::move(name)), declaration(std::move(declaration)), member(member), absent(std::move(absent)),
          wire(wire)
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

// The one definition of a table: its columns in the table's order, with the field of
// the record that holds each. It drives the create statement, reading and writing a
// row, and the mapper's defaults. A plain (non-optional) field always holds a value:
// a NULL read into it takes the column's absent value, or zero.
template <typename T>
class RecordDefinition {
public:
    struct Options {
        QStringList constraints;     // table constraints of the create statement
        bool strictKinds = false;    // integers refuse reals, dates accept only text (see RecordValues)
    };

    RecordDefinition(QString table, std::vector<Column<T>> columns, Options options = {})
        : m_table(std::move(table)), m_columns(std::move(columns)), m_options(std::move(options))
    {
        for (const Column<T>& c : m_columns)
            if (c.member.index() != 0)
                m_recordColumns.push_back(&c);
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
    // The record read from a row that holds nothing: optional fields absent, plain
    // fields (required ones too) at their column's absent value (or zero).
    T blank() const { return readRow(RowValues{}, false); }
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
    template <typename V>
    static constexpr bool isOptional = !std::is_same_v<V, qint64> && !std::is_same_v<V, double> &&
                                       !std::is_same_v<V, QString> && !std::is_same_v<V, DateTimeValue>;

    std::optional<qint64> read(const std::optional<qint64>*, const QVariant& v, const Column<T>& c) const
    {
        return RecordValues::readInt(v, m_table, c.name, m_options.strictKinds);
    }
    std::optional<double> read(const std::optional<double>*, const QVariant& v, const Column<T>& c) const
    {
        return RecordValues::readReal(v, m_table, c.name);
    }
    std::optional<QString> read(const std::optional<QString>*, const QVariant& v, const Column<T>& c) const
    {
        return RecordValues::readText(v, m_table, c.name);
    }
    std::optional<DateTimeValue> read(const std::optional<DateTimeValue>*, const QVariant& v, const Column<T>& c) const
    {
        return RecordValues::readDate(v, m_table, c.name,
                                      m_options.strictKinds || c.rule == ColumnRule::TextOnlyDate);
    }
    std::optional<qint64> read(const qint64*, const QVariant& v, const Column<T>& c) const
    {
        return read(static_cast<const std::optional<qint64>*>(nullptr), v, c);
    }
    std::optional<double> read(const double*, const QVariant& v, const Column<T>& c) const
    {
        return read(static_cast<const std::optional<double>*>(nullptr), v, c);
    }
    std::optional<QString> read(const QString*, const QVariant& v, const Column<T>& c) const
    {
        return read(static_cast<const std::optional<QString>*>(nullptr), v, c);
    }

    std::optional<DateTimeValue> read(const DateTimeValue*, const QVariant& v, const Column<T>& c) const
    {
        return read(static_cast<const std::optional<DateTimeValue>*>(nullptr), v, c);
    }

    T readRow(const RowValues& values, bool enforceRequired) const;

    void readInto(T&, std::monostate, const QVariant&, const Column<T>&, bool) const {}
    template <typename M>
    void readInto(T& record, M member, const QVariant& v, const Column<T>& c, bool enforceRequired) const
    {
        using V = std::remove_cvref_t<decltype(record.*member)>;
        auto value = read(static_cast<const V*>(nullptr), v, c);
        if (!value && c.rule == ColumnRule::Required && enforceRequired)
            throw RecordReadError(QStringLiteral("%1.%2: expected a value, got NULL").arg(m_table, c.name).toStdString());
        if constexpr (isOptional<V>) {
            record.*member = std::move(value);
        } else {
            if constexpr (std::is_same_v<V, DateTimeValue>)
                if (!value && c.absentIsNow)
                    value = DateTimeValue::now();
            if (!value && c.absent.isValid())
                value = read(static_cast<const V*>(nullptr), c.absent, c);
            record.*member = value ? std::move(*value) : V{};
        }
    }

    static QVariant writeValue(const T&, std::monostate) { return {}; }
    template <typename M>
    static QVariant writeValue(const T& record, M member)
    {
        using V = std::remove_cvref_t<decltype(record.*member)>;
        if constexpr (isOptional<V>)
            return RecordValues::write(record.*member);
        else
            return RecordValues::write(std::optional<V>(record.*member));
    }

    void fillDefault(T&, std::monostate, const Column<T>&) const {}
    template <typename M>
    void fillDefault(T& record, M member, const Column<T>& c) const
    {
        using V = std::remove_cvref_t<decltype(record.*member)>;
        if constexpr (isOptional<V>) {
            auto& value = record.*member;
            if (value)
                return;
            if constexpr (std::is_same_v<V, std::optional<DateTimeValue>>) {
                if (c.absentIsNow) {
                    value = DateTimeValue::now();
                    return;
                }
            }
            if (c.absent.isValid())
                value = read(static_cast<const V*>(nullptr), c.absent, c);
        }
    }

    QString m_table;
    std::vector<Column<T>> m_columns;
    Options m_options;
    std::vector<const Column<T>*> m_recordColumns;
};

// The members are defined out of the class so that a table's definition can be
// compiled once, in its entity's source ("template class RecordDefinition<T>;"),
// while its header declares "extern template class RecordDefinition<T>;" for every
// other file that reads or writes its rows.
template <typename T>
T RecordDefinition<T>::readRow(const RowValues& values, bool enforceRequired) const
{
    T record{};
    for (size_t i = 0; i < m_recordColumns.size(); ++i) {
        const Column<T>& c = *m_recordColumns[i];
        const QVariant* v = nullptr;
        if (i < values.size() && values[i].first == c.name) {
            v = &values[i].second;
        } else {
            for (const auto& entry : values)
                if (entry.first == c.name) {
                    v = &entry.second;
                    break;
                }
        }
        static const QVariant none;
        std::visit([&](auto member) { readInto(record, member, v ? *v : none, c, enforceRequired); }, c.member);
    }
    return record;
}

template <typename T>
typename RecordDefinition<T>::RowValues RecordDefinition<T>::toValues(const T& record) const
{
    RowValues values;
    values.reserve(m_recordColumns.size());
    for (const Column<T>* c : m_recordColumns)
        std::visit([&](auto member) { values.emplace_back(c->name, writeValue(record, member)); }, c->member);
    return values;
}

template <typename T>
T RecordDefinition<T>::withDefaults(T record) const
{
    for (const Column<T>* c : m_recordColumns)
        std::visit([&](auto member) { fillDefault(record, member, *c); }, c->member);
    return record;
}

template <typename T>
void RecordDefinition<T>::overlay(T& target, const T& changes, const QStringList& keep) const
{
    for (const Column<T>* c : m_recordColumns) {
        if (keep.contains(c->name))
            continue;
        std::visit(
            [&](auto member) {
                if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
                    using V = std::remove_cvref_t<decltype(target.*member)>;
                    if constexpr (isOptional<V>)
                        if (changes.*member)
                            target.*member = changes.*member;
                }
            },
            c->member);
    }
}

template <typename T>
void RecordDefinition<T>::copyWire(T& target, const T& source, bool creating) const
{
    for (const Column<T>* c : m_recordColumns) {
        if (c->wire.order < 0 || (c->wire.keptOnUpdate && !creating))
            continue;
        std::visit(
            [&](auto member) {
                if constexpr (!std::is_same_v<decltype(member), std::monostate>)
                    target.*member = source.*member;
            },
            c->member);
    }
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
