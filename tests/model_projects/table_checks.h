#pragma once

// Checks that run over every table of this folder from its one description.
#include "data/mappers/record_links.h"
#include "data/models/record_description.h"
#include "record_checks.h"
#include "storage_fixtures.h"
#include "data/sqlite/database_provider.h"
#include "test_environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace TableChecks {

using ::sampleWithEveryValue;

// The mapper turns a record into an entity and deMap turns it back without losing
// or moving a value: every column is linked exactly once.
template <typename M, typename E, typename MapperT>
void checkLinks(const RecordDescription<M>& description, const RecordLinks<M, E>& links, const MapperT& mapper)
{
    SCOPED_TRACE(description.table().toStdString());
    EXPECT_EQ(links.size(), static_cast<int>(description.fields().size()));
    const M sample = sampleWithEveryValue(description);
    const E entity = mapper.mapOne(sample);
    EXPECT_EQ(description.toRow(entity.deMap(entity)), description.toRow(sample));
}

// A record with nothing set maps to the description's defaults; columns without a
// default stay absent and dates that default to now take the (pinned) clock.
template <typename M, typename E, typename MapperT>
void checkMapperDefaults(const RecordDescription<M>& description, const MapperT& mapper)
{
    SCOPED_TRACE(description.table().toStdString());
    const qint64 pinned = 1710000000000000;
    const PinnedClock clock(pinned);
    const E fromEmpty = mapper.mapOne(M{});
    const E fromNothing = mapper.mapOne(std::nullopt);
    const SqlRow row = description.toRow(fromEmpty.deMap(fromEmpty));
    EXPECT_EQ(description.toRow(fromNothing.deMap(fromNothing)), row);
    for (const auto& field : description.fields()) {
        const QVariant value = row.value(field.column);
        SCOPED_TRACE(field.column.toStdString());
        if (field.defaultsToNow) {
            EXPECT_EQ(value, QVariant(dateTimeToText(DateTimeValue{pinned, false})));
        } else if (field.defaultValue.isValid()) {
            ASSERT_TRUE(value.isValid());
            EXPECT_EQ(value.toString(), field.defaultValue.toString());
            EXPECT_EQ(value.typeId() == QMetaType::QString, field.defaultValue.typeId() == QMetaType::QString);
        } else {
            EXPECT_FALSE(value.isValid());
        }
    }
}

using TestDatabase::freshProvider;

} // namespace TableChecks
