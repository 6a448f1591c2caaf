#pragma once

#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

// A moment with microsecond precision and a local/UTC mark, as stored and sent
// in ISO-8601 texts. QDateTime keeps only milliseconds, so this is the value the
// program passes around; QDateTime is used only for calendar arithmetic.
struct DateTimeValue {
    qint64 microsSinceEpoch = 0;
    bool isUtc = false;

    static DateTimeValue fromMillis(qint64 millis, bool utc = false) { return {millis * 1000, utc}; }
    static DateTimeValue fromQDateTime(const QDateTime& dt);
    // The current local time (replaceable in tests through setClockForTests).
    static DateTimeValue now();
    static void setClockForTests(std::function<qint64()> microsNow);

    qint64 millisSinceEpoch() const;
    QDateTime toQDateTime() const; // loses the microseconds below a millisecond
    DateTimeValue toUtc() const { return {microsSinceEpoch, true}; }

    bool operator==(const DateTimeValue&) const = default;
};
Q_DECLARE_METATYPE(DateTimeValue)

// A date text that does not match the accepted ISO-8601 form.
class DateFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one writer of stored and wire date texts: "2024-03-05T14:07:09.120",
// "…120456" when the microseconds are not zero, a final "Z" only for UTC.
std::optional<QString> dateTimeToJson(const std::optional<DateTimeValue>& value);
QString dateTimeToText(const DateTimeValue& value);

// The one reader: null gives nothing; an integer is milliseconds since the epoch
// (a local date); a text is read as ISO-8601 (a zone makes it UTC). Any other kind
// of value throws std::invalid_argument("Invalid dateTime format"); a text that
// does not match throws DateFormatError.
std::optional<DateTimeValue> dateTimeFromJson(const QVariant& value);
DateTimeValue parseDateTimeText(const QString& text);
// A date text of a record that may be absent: nothing for nothing, else parsed.
std::optional<DateTimeValue> dateTimeFromText(const std::optional<QString>& text);
// Parses or returns nothing instead of throwing.
std::optional<DateTimeValue> tryParseDateTimeText(const QString& text);

// While one lives on a thread, local times of the writer's form read on that thread
// reuse the zone offset found for their day when the offset holds all around that day,
// and local times written there reuse the offset found for their UTC day the same way:
// a list of rows then asks the C library, which re-reads the zone file on every
// conversion, once per day instead of once per value. Reading or writing one list
// takes milliseconds; a zone change within them is seen by the next list.
class DateTimeBatch {
public:
    DateTimeBatch();
    ~DateTimeBatch();
    DateTimeBatch(const DateTimeBatch&) = delete;
    DateTimeBatch& operator=(const DateTimeBatch&) = delete;

    // The batch of this thread, or null.
    static DateTimeBatch* current();
    std::optional<qint64> offsetOf(qint64 day) const;
    void remember(qint64 day, qint64 offsetSeconds);
    // The same for the writer, by UTC day (days from 1970-01-01 of the instant).
    std::optional<qint64> instantOffsetOf(qint64 utcDay) const;
    void rememberInstantOffset(qint64 utcDay, qint64 offsetSeconds);

private:
    DateTimeBatch* m_outer;
    QHash<qint64, qint64> m_offsets; // local day (days from 1970-01-01) -> seconds east of UTC
    QHash<qint64, qint64> m_instantOffsets; // UTC day -> seconds east of UTC
};

namespace DateTimeTextReader {
// The general reader behind tryParseDateTimeText, which reads the writer's own
// forms by a quicker way; tests hold the two to the same results.
std::optional<DateTimeValue> readAnyForm(const QString& text);
} // namespace DateTimeTextReader

inline constexpr const char* kInvalidDateTimeFormat = "Invalid dateTime format";
