/*
 * Checks the text form of instants held as microseconds since the epoch with a flag for UTC: what
 * the writer produces, what the reader accepts or refuses, and that each undoes the other. The
 * later tests compare the quicker ways, alone and inside a DateTimeBatch, with the general ones
 * over many instants near zone changes. Local values depend on the process's time zone, so a test
 * that expects given local texts first sets the zone through a guard.
 */
#include "ground/date_time_value.h"
#include "test_environment.h"

#include <gtest/gtest.h>

namespace {

// Sets the process's zone for one scope. The destructor goes back to UTC, not to the zone before,
// so guards should not be nested.
struct ZoneGuard {
    explicit ZoneGuard(const char* zone) { TestEnvironment::setTimeZone(zone); }
    ~ZoneGuard() { TestEnvironment::setTimeZone("UTC"); }
};

TEST(DateTimeText, WriterLengthsAndSuffix)
{
    ZoneGuard zone("Europe/Moscow");
    // Milliseconds times 1000 give the microseconds a value holds. Moscow is three hours ahead, so
    // 14:07 in UTC is written as 17:07 when the value is local.
    const qint64 base = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120), Qt::UTC).toMSecsSinceEpoch() * 1000;
    EXPECT_EQ(dateTimeToText({base, false}), QStringLiteral("2024-03-05T17:07:09.120"));
    EXPECT_EQ(dateTimeToText({base + 456, false}), QStringLiteral("2024-03-05T17:07:09.120456"));
    EXPECT_EQ(dateTimeToText({base, true}), QStringLiteral("2024-03-05T14:07:09.120Z"));
    EXPECT_EQ(dateTimeToText({base, false}).size(), 23);
    // One microsecond over a whole millisecond makes the fraction six digits long instead of
    // three, so the text grows from 23 to 26 characters.
    EXPECT_EQ(dateTimeToText({base + 1, false}).size(), 26);
    EXPECT_EQ(dateTimeToJson(std::nullopt), std::nullopt);
}

TEST(DateTimeText, YearsOutsideFourDigits)
{
    const qint64 y12345 = QDateTime(QDate(12345, 1, 2), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() * 1000;
    // A year past 9999 gets a sign and six digits, while a small one is padded to four, so year 5
    // becomes 0005.
    EXPECT_EQ(dateTimeToText({y12345, true}), QStringLiteral("+012345-01-02T00:00:00.000Z"));
    const qint64 y5 = QDateTime(QDate(5, 1, 2), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() * 1000;
    EXPECT_EQ(dateTimeToText({y5, true}), QStringLiteral("0005-01-02T00:00:00.000Z"));
}

TEST(DateTimeText, ReaderAcceptsIsoForms)
{
    ZoneGuard zone("Europe/Moscow");
    struct Case {
        const char* text;
        const char* utcText; // what the instant is in UTC
        bool utc;
    };
    // An offset counts as UTC once applied: 14:07 at -0130 is 15:37. The seventh fraction digit is
    // cut, not rounded, so .1234567 gives .123456. A text without a suffix is local, so the bare
    // date is midnight in Moscow, 21:00 UTC on the day before.
    const Case cases[] = {
        {"2024-03-05T17:07:09.120", "2024-03-05T14:07:09.120Z", false},
        {"2024-03-05T14:07:09.120456Z", "2024-03-05T14:07:09.120456Z", true},
        {"20240305T140709Z", "2024-03-05T14:07:09.000Z", true},
        {"2024-03-05 14:07:09,5+02:00", "2024-03-05T12:07:09.500Z", true},
        {"2024-03-05T14:07:09.1234567-0130", "2024-03-05T15:37:09.123456Z", true},
        {"2024-03-05", "2024-03-04T21:00:00.000Z", false},
        {"2024-03-05T17", "2024-03-05T14:00:00.000Z", false},
        {"2024-03-05T17:07z", "2024-03-05T17:07:00.000Z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = dateTimeFromJson(QString::fromLatin1(c.text));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->isUtc, c.utc);
        EXPECT_EQ(dateTimeToText(value->toUtc()), QString::fromLatin1(c.utcText));
    }
}

TEST(DateTimeText, ReaderRoundTripsTheWriter)
{
    ZoneGuard zone("America/New_York");
    // The last value lies 400 days before the epoch plus 7 microseconds, so it is negative and not
    // a whole millisecond, where rounding towards zero would show.
    for (const DateTimeValue v : {DateTimeValue {1717171717123456, false}, DateTimeValue {1717171717123000, true},
             DateTimeValue {-86400000000 * 400 + 7, false}}) {
        const auto back = dateTimeFromJson(dateTimeToText(v));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, v) << dateTimeToText(v).toStdString();
    }
}

TEST(DateTimeText, ReaderKindsAndFailures)
{
    EXPECT_EQ(dateTimeFromJson(QVariant()), std::nullopt);
    // An integer is taken as microseconds since the epoch and counts as local.
    const auto epoch = dateTimeFromJson(QVariant::fromValue<qint64>(0));
    ASSERT_TRUE(epoch);
    EXPECT_EQ(epoch->microsSinceEpoch, 0);
    EXPECT_FALSE(epoch->isUtc);
    try {
        dateTimeFromJson(QVariant(1.5));
        FAIL() << "a real must be refused";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid dateTime format");
    }
    EXPECT_THROW(dateTimeFromJson(QVariant(QVariantList {})), std::invalid_argument);
    // QVariant could turn a bool into a number, so the reader has to go by the stored type and not
    // by what converts.
    EXPECT_THROW(dateTimeFromJson(QVariant(true)), std::invalid_argument);
    for (const char* bad : {"", "yesterday", "2024-3-5", "2024-03-05T1", "2024-03-05T14:07:09.", "2024-03-05X"})
        EXPECT_THROW(dateTimeFromJson(QString::fromLatin1(bad)), DateFormatError) << bad;
}

} // namespace

// The writer's forms are read by a quicker way than other texts, alone and in a batch
// of rows: every way must give the same instant, across zone changes, rolled-over days
// and fraction lengths.
TEST(DateTimeText, QuickReadingAgreesWithTheGeneralReader)
{
    // The zones differ in their changes: Lord Howe shifts by half an hour, São Paulo changed at
    // midnight, and Apia skipped 30 December 2011 altogether.
    for (const char* zone : {"Europe/Moscow", "America/Sao_Paulo", "Australia/Lord_Howe", "Pacific/Apia"}) {
        ZoneGuard guard(zone);
        // The loops below step by 7 half hours up to day 31, so short months give days that roll
        // over. For example, half = 49 is day 2 at 00:30.
        QStringList texts = {QStringLiteral("2024-02-31T10:00:00.000"), QStringLiteral("0001-01-01T00:00:00.000"),
            QStringLiteral("9999-12-31T99:99:99.1234567Z"), QStringLiteral("2011-12-30T12:00:00.5"),
            QStringLiteral("2024-03-05T14:07:09"), QStringLiteral("2024-03-05T14:07:09Z"),
            QStringLiteral("2024-03-05T14:07:09.120\n")};
        // Every half hour around the spring and autumn changes of several years.
        for (int year : {1981, 2011, 2018, 2024})
            for (int month : {3, 4, 9, 10, 11, 12})
                for (int half = 0; half < 48 * 31; half += 7)
                    texts << QStringLiteral("%1-%2-%3T%4:%5:00.120456")
                                 .arg(year)
                                 .arg(month, 2, 10, QLatin1Char('0'))
                                 .arg(1 + half / 48, 2, 10, QLatin1Char('0'))
                                 .arg(half % 48 / 2, 2, 10, QLatin1Char('0'))
                                 .arg(half % 2 * 30, 2, 10, QLatin1Char('0'));
        for (const QString& text : texts)
            ASSERT_EQ(tryParseDateTimeText(text), DateTimeTextReader::readAnyForm(text))
                << zone << " " << text.toStdString();
        // Within a batch, as a list of rows reads them: days seen before reuse their offset.
        DateTimeBatch batch;
        // The second pass meets days already seen in the first. The batch is made inside the zone
        // loop, so offsets kept for one zone are not used for the next.
        for (int pass = 0; pass < 2; ++pass)
            for (const QString& text : texts)
                ASSERT_EQ(tryParseDateTimeText(text), DateTimeTextReader::readAnyForm(text))
                    << zone << " in a batch " << text.toStdString();
    }
}

// Within a batch the writer reuses the zone offset of a UTC day it has written before:
// every local instant must still read as the toolkit reads it, across zone changes
// (at every quarter hour around them), negative times, fractions and years far away.
TEST(DateTimeText, BatchedWritingAgreesWithTheToolkit)
{
    for (const char* zone : {"Europe/Moscow", "America/Sao_Paulo", "Australia/Lord_Howe", "Pacific/Apia"}) {
        ZoneGuard guard(zone);
        // Besides the epoch and its neighbour at -1, the list holds the last microsecond of year
        // 9999 in UTC.
        QList<DateTimeValue> values = {{-86400000000LL * 400 + 7, false}, {0, false}, {-1, false},
            {253402300799999999LL, false}, {1717171717123456, false}, {1717171717123000, true}};
        for (int year : {1981, 2011, 2018, 2024, 2037})
            for (int month : {3, 4, 9, 10, 11, 12}) {
                const qint64 first = QDateTime(QDate(year, month, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() * 1000;
                // Steps of five quarters are 75 minutes, so the times move through all four
                // quarter-hour marks: the second value is at 01:15.120456.
                for (qint64 quarter = 0; quarter < 4 * 24 * 31; quarter += 5)
                    values.push_back({first + quarter * 15 * 60 * 1000000 + 120456, false});
            }
        // Filled before the batch exists, so these texts come from the unbatched writer. Moving
        // this below the batch would compare the quick way with itself.
        QStringList expected;
        for (const DateTimeValue& value : values)
            expected << dateTimeToText(value);
        const DateTimeBatch batch;
        for (int pass = 0; pass < 2; ++pass)
            for (qsizetype i = 0; i < values.size(); ++i)
                ASSERT_EQ(dateTimeToText(values[i]), expected[i])
                    << zone << " in a batch, pass " << pass << ", " << values[i].microsSinceEpoch;
    }
}
