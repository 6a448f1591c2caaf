/*
 * Converts points in time between text, variant values and QDateTime, holding them as microseconds
 * since the epoch with a UTC flag. QDateTime carries only milliseconds, so writing a text takes
 * the calendar fields from it and works out the last three digits separately. Reading text goes
 * through tryParseDateTimeText, and the other readers add their own handling of absent or
 * malformed input. The current time comes from a replaceable clock shared by the whole process.
 */
#include "core/helpers/date_time_value.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace {

std::function<qint64()>& clockOverride()
{
    // An empty function means that the system clock is used.
    static std::function<qint64()> clock;
    return clock;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // C++ division cuts toward zero, so -1 / 1000 is 0; the step down gives -1. Times before 1970
    // need this to keep their remainder between 0 and 999.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

QString fourDigitYear(int year)
{
    const int absYear = std::abs(year);
    const QString sign = year < 0 ? QStringLiteral("-") : QString();
    if (absYear >= 1000)
        return sign + QString::number(absYear);
    return sign + QStringLiteral("%1").arg(absYear, 4, 10, QLatin1Char('0'));
}

QString sixDigitYear(int year)
{
    const QString sign = year < 0 ? QStringLiteral("-") : QStringLiteral("+");
    return sign + QStringLiteral("%1").arg(std::abs(year), 6, 10, QLatin1Char('0'));
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
QString threeDigits(int v)
{
    return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
}

} // namespace

DateTimeValue DateTimeValue::fromQDateTime(const QDateTime& dt)
{
    // Only the UTC spec sets the flag; a time with another offset or zone keeps its instant but
    // counts as local.
    return {dt.toMSecsSinceEpoch() * 1000, dt.timeSpec() == Qt::UTC};
}

DateTimeValue DateTimeValue::now()
{
    // The override supplies microseconds, while the system clock is read in milliseconds and
    // scaled up.
    if (clockOverride())
        return {clockOverride()(), false};
    return {QDateTime::currentMSecsSinceEpoch() * 1000, false};
}

void DateTimeValue::setClockForTests(std::function<qint64()> microsNow)
{
    clockOverride() = std::move(microsNow);
}

qint64 DateTimeValue::millisSinceEpoch() const
{
    return floorDiv(microsSinceEpoch, 1000);
}

QDateTime DateTimeValue::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(), isUtc ? Qt::UTC : Qt::LocalTime);
}

QString dateTimeToText(const DateTimeValue& value)
{
    const QDateTime dt = value.toQDateTime();
    const QDate date = dt.date();
    const QTime time = dt.time();
    // For -1 microsecond the floor is -1 millisecond and the remainder 999, so the UTC text ends
    // in "59.999999Z".
    const int micros = static_cast<int>(value.microsSinceEpoch - floorDiv(value.microsSinceEpoch, 1000) * 1000);
    const int year = date.year();
    QString text = (year >= -9999 && year <= 9999) ? fourDigitYear(year) : sixDigitYear(year);
    text += QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-') + twoDigits(date.day());
    text += QLatin1Char('T') + twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()) + QLatin1Char(':')
        + twoDigits(time.second()) + QLatin1Char('.') + threeDigits(time.msec());
    // The fraction has three digits, or six when there are microseconds to keep.
    if (micros != 0)
        text += threeDigits(micros);
    if (value.isUtc)
        text += QLatin1Char('Z');
    return text;
}

std::optional<QString> dateTimeToJson(const std::optional<DateTimeValue>& value)
{
    if (!value)
        return std::nullopt;
    return dateTimeToText(*value);
}

std::optional<DateTimeValue> tryParseDateTimeText(const QString& text)
{
    // The separators are optional, and the year gives digits back until month and day fit:
    // "20240305" is read as 2024, 03, 05. A zone is accepted only after a time, so "2024-03-05Z"
    // does not match.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
                       "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
                       "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    // Parts left out of the text count as 0, so a date alone means midnight.
    auto number = [&](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toLongLong(); };
    const qint64 year = number(1);
    const qint64 month = number(2);
    const qint64 day = number(3);
    const qint64 hour = number(4);
    const qint64 minute = number(5);
    const qint64 second = number(6);
    qint64 fractionMicros = 0;
    if (!m.captured(7).isEmpty()) {
        // Only microseconds are kept; further digits are dropped.
        QString fraction = m.captured(7).left(6);
        // Padding on the right turns the digits into microseconds: ".5" becomes 500000.
        while (fraction.size() < 6)
            fraction += QLatin1Char('0');
        fractionMicros = fraction.toLongLong();
    }
    const bool hasZone = !m.captured(8).isEmpty();

    // Out-of-range fields roll over (month 13 is January of the next year), as
    // ISO readers commonly do.
    const QDate firstOfYear(static_cast<int>(year), 1, 1);
    // QDate has no year 0, so such a text is refused here.
    if (!firstOfYear.isValid())
        return std::nullopt;
    // Starting from the first of the month keeps addMonths from shortening the day. 30 February
    // 2023 becomes 1 February plus 29 days, which is 2 March.
    const QDate date = firstOfYear.addMonths(static_cast<int>(month - 1)).addDays(day - 1);
    const qint64 secondsIntoDay = hour * 3600 + minute * 60 + second;

    if (hasZone) {
        qint64 offsetSeconds = 0;
        if (!m.captured(9).isEmpty()) {
            offsetSeconds = number(10) * 3600 + number(11) * 60;
            if (m.captured(9) == QLatin1String("-"))
                offsetSeconds = -offsetSeconds;
        }
        const QDateTime midnightUtc(date, QTime(0, 0), Qt::UTC);
        // The offset is subtracted to reach UTC: 12:00+03:00 becomes 09:00. Hours past 23 carry
        // into the next day through the sum.
        const qint64 seconds = midnightUtc.toSecsSinceEpoch() + secondsIntoDay - offsetSeconds;
        return DateTimeValue {seconds * 1000000 + fractionMicros, true};
    }
    // QTime cannot hold 24:00 or later, so whole days move to the date first: hour 24 becomes
    // 00:00 of the next day.
    const QDate dayDate = date.addDays(floorDiv(secondsIntoDay, 86400));
    const qint64 rest = secondsIntoDay - floorDiv(secondsIntoDay, 86400) * 86400;
    // The time is set as a wall-clock reading instead of being added to local midnight as elapsed
    // seconds, which would shift the hour on a day when the clocks change.
    const QDateTime local(dayDate, QTime(0, 0).addSecs(static_cast<int>(rest)), Qt::LocalTime);
    return DateTimeValue {local.toSecsSinceEpoch() * 1000000 + fractionMicros, false};
}

DateTimeValue parseDateTimeText(const QString& text)
{
    if (auto value = tryParseDateTimeText(text))
        return *value;
    throw DateFormatError(("Invalid date format: " + text).toStdString());
}

std::optional<DateTimeValue> dateTimeFromText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Only an absent text gives nothing; an empty or malformed one throws.
    return parseDateTimeText(*text);
}

std::optional<DateTimeValue> dateTimeFromJson(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        // Whole numbers are read as milliseconds and marked as local time.
        return DateTimeValue::fromMillis(value.toLongLong(), false);
    case QMetaType::QString:
        return parseDateTimeText(value.toString());
    default:
        // A value already of this type passes through unchanged; other types, doubles and booleans
        // among them, throw.
        if (value.canConvert<DateTimeValue>() && value.typeId() == qMetaTypeId<DateTimeValue>())
            return value.value<DateTimeValue>();
        throw std::invalid_argument(kInvalidDateTimeFormat);
    }
}
