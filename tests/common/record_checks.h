#pragma once

// Checks that every table's record description agrees with the schema and survives
// a write and read through a real database. Use it with a table of descriptions:
//   checkRecordDescription(ProjectModel::description(), sampleProjectModel());
#include "await_task.h"
#include "data/models/record_description.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/schema.h"
#include "test_environment.h"

#include <gtest/gtest.h>

// A record with a distinct value in every column: integers 1, 2, …, reals n + 0.25,
// texts "value n" and dates a fixed microsecond-precise local moment plus n seconds.
template <typename M>
M sampleWithEveryValue(const RecordDescription<M>& description)
{
    M record{};
    int n = 0;
    for (const auto& field : description.fields()) {
        ++n;
        std::visit(
            [&](auto member) {
                using V = std::remove_cvref_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<V, IntValue>)
                    record.*member = n;
                else if constexpr (std::is_same_v<V, RealValue>)
                    record.*member = n + 0.25;
                else if constexpr (std::is_same_v<V, TextValue>)
                    record.*member = QStringLiteral("value %1").arg(n);
                else
                    record.*member = DateTimeValue{1700000000123456 + n * 1000000LL, false};
            },
            field.member);
    }
    return record;
}

template <typename M>
void checkRecordDescription(const RecordDescription<M>& description, const M& sampleWithEveryValue)
{
    SCOPED_TRACE(description.table().toStdString());
    const SchemaTable* table = Schema::table(description.table());
    ASSERT_NE(table, nullptr) << "no such table";
    for (const QString& column : description.columns())
        EXPECT_TRUE(table->hasColumn(column)) << "column " << column.toStdString() << " is not in the schema";

    // Every value set: what is written reads back the same.
    const SqlRow written = description.toRow(sampleWithEveryValue);
    for (const auto& [column, value] : written.values())
        EXPECT_TRUE(value.isValid()) << "the sample leaves " << column.toStdString() << " absent";
    auto connection = Connection::open(TestEnvironment::freshFolder() + QStringLiteral("/records.db"));
    Schema::create(*connection);
    connection->insert(description.table(), written);
    const SqlRows rows = connection->query(QStringLiteral("SELECT * FROM \"%1\"").arg(description.table()));
    ASSERT_EQ(rows.size(), 1u);
    const M back = description.fromRow(rows.front());
    EXPECT_EQ(description.toRow(back), written);

    // Nothing set: every column is written as NULL and reads back absent.
    const SqlRow empty = description.toRow(M{});
    for (const auto& [column, value] : empty.values())
        EXPECT_FALSE(value.isValid()) << column.toStdString();
}
