#pragma once

// The checks that run over every table from its one definition: the generated
// create statement is the shipped schema's, a row with every value survives a write
// and a read through a real database, absent values take the definition's defaults,
// and a value of the wrong kind (or NULL where required) fails the read naming
// table and column.
//   checkTableDefinition(HoleFields::definition());
#include "data/dao/record_statements.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/schema.h"
#include "domain/entities/record_definition.h"
#include "storage_fixtures.h"
#include "test_environment.h"

#include <gtest/gtest.h>

#include <type_traits>

// A record with a distinct value in every column: integers 1, 2, …, reals n + 0.25,
// texts "value n" and dates a fixed microsecond-precise local moment plus n seconds.
template <typename T>
T sampleWithEveryValue(const RecordDefinition<T>& definition)
{
    T record {};
    int n = 0;
    for (const Column<T>* column : definition.recordColumns()) {
        ++n;
        std::visit(
            [&](auto member) {
                if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
                    auto& value = record.*member;
                    using V = std::remove_cvref_t<decltype(value)>;
                    if constexpr (std::is_same_v<V, qint64> || std::is_same_v<V, std::optional<qint64>>)
                        value = n;
                    else if constexpr (std::is_same_v<V, double> || std::is_same_v<V, std::optional<double>>)
                        value = n + 0.25;
                    else if constexpr (std::is_same_v<V, QString> || std::is_same_v<V, std::optional<QString>>)
                        value = QStringLiteral("value %1").arg(n);
                    else
                        value = DateTimeValue {1700000000123456 + n * 1000000LL, false};
                }
            },
            column->member);
    }
    return record;
}

// A value no reader of the column's kind accepts.
inline QVariant wrongKindFor(const QVariant& written)
{
    return written.typeId() == QMetaType::QString && !written.toString().startsWith(QLatin1Char('2'))
        ? QVariant::fromValue<qint64>(5) // a text column given a number
        : QVariant(QStringLiteral("not a value of this column"));
}

// The engine keeps a create statement without its "IF NOT EXISTS".
inline std::string storedFormOf(QString createStatement)
{
    return createStatement.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "))
        .toStdString();
}

template <typename T>
void checkTableDefinition(const RecordDefinition<T>& definition)
{
    SCOPED_TRACE(definition.table().toStdString());

    // The create statement is the one the shipped seed database holds.
    {
        auto seed = Connection::open(QStringLiteral(TARVIK_SEED_DB_PATH));
        const SqlRows stored = seed->query(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {definition.table()});
        ASSERT_EQ(stored.size(), 1u) << "no such table in the seed";
        EXPECT_EQ(stored.front().value(QStringLiteral("sql")).toString().toStdString(),
            storedFormOf(Schema::tableOf(definition).createStatement()));
    }

    // Every value set: what is written reads back the same.
    const T sample = sampleWithEveryValue(definition);
    const SqlRow written = RecordStatements::toRow(definition, sample);
    EXPECT_EQ(written.size(), definition.columnNames().size());
    for (const auto& [column, value] : written.values())
        EXPECT_TRUE(value.isValid()) << "the sample leaves " << column.toStdString() << " absent";
    auto connection = Connection::open(TestEnvironment::freshFolder() + QStringLiteral("/records.db"));
    Schema::create(*connection);
    connection->insert(definition.table(), written);
    const SqlRows rows = connection->query(RecordStatements::select(definition));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(RecordStatements::toRow(definition, definition.fromRow(rows.front())), written);

    // Nothing stored: each column takes its absent value, "now" for dates that say
    // so; optional columns without one stay absent, plain ones read zero.
    {
        const PinnedClock clock(1710000000000000);
        const SqlRow defaults = RecordStatements::toRow(definition, definition.withDefaults(definition.blank()));
        for (const Column<T>* column : definition.recordColumns()) {
            SCOPED_TRACE(column->name.toStdString());
            const QVariant value = defaults.value(column->name);
            if (column->absentIsNow) {
                EXPECT_EQ(value, QVariant(dateTimeToText(clock.now())));
            } else if (column->absent.isValid()) {
                ASSERT_TRUE(value.isValid());
                EXPECT_EQ(value.toString(), column->absent.toString());
                EXPECT_EQ(value.typeId() == QMetaType::QString, column->absent.typeId() == QMetaType::QString);
            } else if (value.isValid()) {
                EXPECT_TRUE(value.toString().isEmpty() || value.toDouble() == 0.0) << value.toString().toStdString();
            }
        }
    }

    // A value of the wrong kind fails the whole read, naming table and column; so do
    // NULL in a required column and a number in a date column that takes only text.
    std::vector<std::pair<QString, QVariant>> badValues;
    for (const auto& [column, value] : written.values())
        badValues.emplace_back(column, wrongKindFor(value));
    for (const Column<T>* column : definition.recordColumns()) {
        if (column->rule == ColumnRule::Required)
            badValues.emplace_back(column->name, QVariant());
        if (column->rule == ColumnRule::TextOnlyDate)
            badValues.emplace_back(column->name, QVariant::fromValue<qint64>(1700000000000));
    }
    for (const auto& [column, value] : badValues) {
        SqlRow bad = written;
        bad.set(column, value);
        try {
            definition.fromRow(bad);
            ADD_FAILURE() << "accepted a wrong kind in " << column.toStdString();
        } catch (const RecordReadError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(definition.table() + QLatin1Char('.') + column))
                << e.what();
        }
    }
}
