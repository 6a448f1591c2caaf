#pragma once

#include "core/helpers/date_time_value.h"
#include "data/sqlite/sql_row.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

// A stored value of the wrong kind (text in a number column, a real in a date column…).
class RecordReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using IntValue = std::optional<qint64>;
using RealValue = std::optional<double>;
using TextValue = std::optional<QString>;
using DateValue = std::optional<DateTimeValue>;

namespace RecordValues {
// Reading rules shared by every record: a number read into an integer truncates
// toward zero, an integer read into a real widens, NULL is absent, and a value of
// another kind throws RecordReadError naming the table and column.
IntValue readInt(const QVariant& v, const QString& table, const QString& column);
RealValue readReal(const QVariant& v, const QString& table, const QString& column);
TextValue readText(const QVariant& v, const QString& table, const QString& column);
DateValue readDate(const QVariant& v, const QString& table, const QString& column);
QVariant write(const IntValue& v);
QVariant write(const RealValue& v);
QVariant write(const TextValue& v);
QVariant write(const DateValue& v);
} // namespace RecordValues

// One column of a storage record: its name, the record's member that holds it and
// the mapper's default for an absent value.
template <typename M>
struct RecordField {
    using Member = std::variant<IntValue M::*, RealValue M::*, TextValue M::*, DateValue M::*>;
    QString column;
    Member member;
    QVariant defaultValue = {}; // invalid: no default (stays absent)
    bool defaultsToNow = false; // dates: absent means the time of reading
};

// The one description of a record type: drives reading a row, writing a row and
// filling the mapper's defaults. Each table describes its record once.
template <typename M>
class RecordDescription {
public:
    RecordDescription(QString table, std::vector<RecordField<M>> fields)
        : m_table(std::move(table)), m_fields(std::move(fields))
    {
    }

    const QString& table() const { return m_table; }
    const std::vector<RecordField<M>>& fields() const { return m_fields; }

    // Every column of the record, absent values as NULL.
    SqlRow toRow(const M& record) const
    {
        SqlRow row;
        for (const auto& f : m_fields)
            std::visit([&](auto member) { row.set(f.column, RecordValues::write(record.*member)); }, f.member);
        return row;
    }

    // Builds a record from a row; columns the row lacks stay absent. A row of our own
    // SELECT holds the columns in the description's order, so each is first looked
    // for at its own position and only then by name.
    M fromRow(const SqlRow& row) const
    {
        M record{};
        const auto& values = row.values();
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const RecordField<M>& f = m_fields[i];
            QVariant byName;
            const QVariant& v = i < values.size() && values[i].first == f.column ? values[i].second
                                                                                 : (byName = row.value(f.column));
            std::visit([&](auto member) { record.*member = readAs(record.*member, v, f.column); }, f.member);
        }
        return record;
    }

    // The record with every absent value replaced by its default.
    M withDefaults(M record) const
    {
        for (const auto& f : m_fields) {
            std::visit(
                [&](auto member) {
                    auto& value = record.*member;
                    if (value)
                        return;
                    if (f.defaultsToNow)
                        assignNow(value);
                    else if (f.defaultValue.isValid())
                        value = readAs(value, f.defaultValue, f.column);
                },
                f.member);
        }
        return record;
    }

    QStringList columns() const
    {
        QStringList names;
        for (const auto& f : m_fields)
            names << f.column;
        return names;
    }

private:
    IntValue readAs(const IntValue&, const QVariant& v, const QString& c) const { return RecordValues::readInt(v, m_table, c); }
    RealValue readAs(const RealValue&, const QVariant& v, const QString& c) const { return RecordValues::readReal(v, m_table, c); }
    TextValue readAs(const TextValue&, const QVariant& v, const QString& c) const { return RecordValues::readText(v, m_table, c); }
    DateValue readAs(const DateValue&, const QVariant& v, const QString& c) const { return RecordValues::readDate(v, m_table, c); }
    static void assignNow(DateValue& value) { value = DateTimeValue::now(); }
    template <typename T>
    static void assignNow(T&) {}

    QString m_table;
    std::vector<RecordField<M>> m_fields;
};
