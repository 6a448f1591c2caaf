#pragma once

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// One row as column name -> value, in column order. Values are QVariant holding
// qint64, double, QString, QByteArray, or nothing (NULL).
class SqlRow {
public:
    SqlRow() = default;
    SqlRow(std::initializer_list<std::pair<QString, QVariant>> values)
        : m_values(values)
    {
    }
    explicit SqlRow(std::vector<std::pair<QString, QVariant>> values)
        : m_values(std::move(values))
    {
    }

    void set(const QString& column, const QVariant& value);
    bool contains(const QString& column) const { return indexOf(column) >= 0; }
    // An absent column and a NULL both give an invalid QVariant.
    QVariant value(const QString& column) const;
    const std::vector<std::pair<QString, QVariant>>& values() const { return m_values; }
    // The place of a column, -1 without one.
    int indexOf(const QString& column) const;
    // Replaces the value at a place indexOf gave.
    void setAt(int index, QVariant value) { m_values[static_cast<size_t>(index)].second = std::move(value); }
    int size() const { return static_cast<int>(m_values.size()); }
    bool operator==(const SqlRow&) const = default;

private:
    std::vector<std::pair<QString, QVariant>> m_values;
};

using SqlRows = std::vector<SqlRow>;
