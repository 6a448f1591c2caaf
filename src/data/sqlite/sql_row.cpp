/*
 * Looks columns up by exact, case-sensitive name in a linear scan, so the first match wins where a
 * name occurs twice.
 */
#include "data/sqlite/sql_row.h"

int SqlRow::indexOf(const QString& column) const
{
    for (size_t i = 0; i < m_values.size(); ++i)
        if (m_values[i].first == column)
            return static_cast<int>(i);
    return -1;
}

void SqlRow::set(const QString& column, const QVariant& value)
{
    // Replacing in place keeps the column order; a new name goes last.
    const int i = indexOf(column);
    if (i >= 0)
        m_values[static_cast<size_t>(i)].second = value;
    else
        m_values.emplace_back(column, value);
}

QVariant SqlRow::value(const QString& column) const
{
    const int i = indexOf(column);
    return i >= 0 ? m_values[static_cast<size_t>(i)].second : QVariant();
}
