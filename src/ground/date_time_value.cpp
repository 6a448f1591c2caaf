#include "ground/date_time_value.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

constexpr qint64 kJulianDayOfEpoch = 2440588; // 1970-01-01

std::function<qint64()>& clockOverride()
{
    static std::function<qint64()> clock;
    return clock;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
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
    return {dt.toMSecsSinceEpoch() * 1000, dt.timeSpec() == Qt::UTC};
}

DateTimeValue DateTimeValue::now()
{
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

namespace {

// The local wall time (seconds since 1970-01-01 00:00 of the local clock) of an
// instant through the offset the thread's batch keeps for the instant's UTC day.
std::optional<qint64> batchedWallSeconds(qint64 seconds);
// Notes the offset QDateTime gave for that instant, when it holds all around its day.
void rememberWallSeconds(qint64 seconds, qint64 wall);

} // namespace

QString dateTimeToText(const DateTimeValue& value)
{
    QDate date;
    QTime time;
    const qint64 millis = value.millisSinceEpoch();
    const qint64 seconds = floorDiv(millis, 1000);
    const std::optional<qint64> wall = value.isUtc ? std::nullopt : batchedWallSeconds(seconds);
    if (wall) {
        const qint64 day = floorDiv(*wall, 86400);
        date = QDate::fromJulianDay(day + kJulianDayOfEpoch);
        time
            = QTime::fromMSecsSinceStartOfDay(static_cast<int>((*wall - day * 86400) * 1000 + millis - seconds * 1000));
    } else {
        const QDateTime dt = value.toQDateTime();
        date = dt.date();
        time = dt.time();
        if (!value.isUtc && DateTimeBatch::current())
            rememberWallSeconds(
                seconds, (date.toJulianDay() - kJulianDayOfEpoch) * 86400 + time.msecsSinceStartOfDay() / 1000);
    }
    const int micros = static_cast<int>(value.microsSinceEpoch - millis * 1000);
    const int year = date.year();
    QString text = (year >= -9999 && year <= 9999) ? fourDigitYear(year) : sixDigitYear(year);
    text += QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-') + twoDigits(date.day());
    text += QLatin1Char('T') + twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()) + QLatin1Char(':')
        + twoDigits(time.second()) + QLatin1Char('.') + threeDigits(time.msec());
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

namespace {

// Days from 1970-01-01 to the first of a month of the proleptic Gregorian calendar.
qint64 daysToFirstOfMonth(qint64 year, int month)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = floorDiv(year, 400);
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

thread_local DateTimeBatch* t_batch = nullptr;

// Seconds east of UTC of the local zone at an instant, as the C library last read it.
std::optional<qint64> localOffsetAt(qint64 secondsSinceEpoch)
{
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm parts {};
    if (!localtime_r(&t, &parts))
        return std::nullopt;
    return static_cast<qint64>(parts.tm_gmtoff);
}

// Whether every wall time of a local day maps to its instant by one offset: the
// zone keeps that offset from a day before the day to a day after it (wider than any
// zone's change), so no time of the day is skipped or repeated.
bool offsetHoldsAround(qint64 day, qint64 offset)
{
    const qint64 start = day * 86400 - offset;
    for (const qint64 at : {start - 26 * 3600, start, start + 12 * 3600, start + 86399, start + 86400 + 26 * 3600})
        if (localOffsetAt(at) != offset)
            return false;
    return true;
}

// Whether the zone keeps one offset from a day before the UTC day to a day after it,
// so that every instant of the day shows its wall time by that offset.
bool offsetHoldsAroundInstants(qint64 utcDay, qint64 offset)
{
    const qint64 start = utcDay * 86400;
    for (const qint64 at : {start - 26 * 3600, start, start + 12 * 3600, start + 86399, start + 86400 + 26 * 3600})
        if (localOffsetAt(at) != offset)
            return false;
    return true;
}

// Only within the years every conversion of the C library and the toolkit covers.
constexpr qint64 kFirstBatchedDay = 0; // 1970-01-01
constexpr qint64 kLastBatchedDay = 24837; // 2038-01-01

std::optional<qint64> batchedWallSeconds(qint64 seconds)
{
    const DateTimeBatch* batch = t_batch;
    if (!batch)
        return std::nullopt;
    const std::optional<qint64> offset = batch->instantOffsetOf(floorDiv(seconds, 86400));
    if (!offset)
        return std::nullopt;
    return seconds + *offset;
}

void rememberWallSeconds(qint64 seconds, qint64 wall)
{
    DateTimeBatch* batch = t_batch;
    const qint64 utcDay = floorDiv(seconds, 86400);
    if (!batch || utcDay <= kFirstBatchedDay || utcDay >= kLastBatchedDay)
        return;
    const qint64 offset = wall - seconds;
    if (offsetHoldsAroundInstants(utcDay, offset))
        batch->rememberInstantOffset(utcDay, offset);
}

// The wall time (days from 1970-01-01, seconds into that day) of the local zone
// as an instant, as QDateTime reads it.
qint64 localSecondsSinceEpoch(qint64 days, qint64 secondsIntoDay)
{
    const qint64 dayDate = days + floorDiv(secondsIntoDay, 86400);
    const qint64 rest = secondsIntoDay - floorDiv(secondsIntoDay, 86400) * 86400;
    const qint64 wall = dayDate * 86400 + rest;
    DateTimeBatch* batch = t_batch;
    if (batch)
        if (const std::optional<qint64> offset = batch->offsetOf(dayDate))
            return wall - *offset;
    const QDateTime local(
        QDate::fromJulianDay(dayDate + kJulianDayOfEpoch), QTime(0, 0).addSecs(static_cast<int>(rest)), Qt::LocalTime);
    const qint64 seconds = local.toSecsSinceEpoch();
    if (batch && dayDate > kFirstBatchedDay && dayDate < kLastBatchedDay) {
        const qint64 offset = wall - seconds;
        if (localOffsetAt(seconds) == offset && offsetHoldsAround(dayDate, offset))
            batch->remember(dayDate, offset);
    }
    return seconds;
}

// Digits at text[from, from + count), all ASCII, as a number; -1 otherwise.
qint64 asciiNumber(QStringView text, qsizetype from, qsizetype count)
{
    qint64 value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The writer's own forms ("2024-03-05T14:07:09.120", more or fewer fraction
// digits, a final "Z"), read without the general pattern: rows carry thousands of
// them. Nothing for any other text, which the general reader then takes; what
// this reads, the general reader reads the same.
std::optional<DateTimeValue> readWriterForm(QStringView text)
{
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;
    const qint64 year = asciiNumber(text, 0, 4);
    const qint64 month = asciiNumber(text, 5, 2);
    const qint64 day = asciiNumber(text, 8, 2);
    const qint64 hour = asciiNumber(text, 11, 2);
    const qint64 minute = asciiNumber(text, 14, 2);
    const qint64 second = asciiNumber(text, 17, 2);
    // Year 0 does not exist and other months roll over: the general reader decides.
    if (year < 1 || month < 1 || month > 12 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    qsizetype at = 19;
    qint64 fractionMicros = 0;
    if (at < text.size() && text[at] == u'.') {
        const qsizetype start = ++at;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
            ++at;
        if (at == start)
            return std::nullopt;
        // Only microseconds are kept; further digits are dropped.
        const qsizetype kept = std::min<qsizetype>(at - start, 6);
        fractionMicros = asciiNumber(text, start, kept);
        for (qsizetype i = kept; i < 6; ++i)
            fractionMicros *= 10;
    }
    const bool utc = at < text.size() && text[at] == u'Z';
    if (utc)
        ++at;
    if (at != text.size())
        return std::nullopt;
    // Days past the month's end roll over, as in the general reader.
    const qint64 days = daysToFirstOfMonth(year, static_cast<int>(month)) + day - 1;
    const qint64 secondsIntoDay = hour * 3600 + minute * 60 + second;
    if (utc)
        return DateTimeValue {(days * 86400 + secondsIntoDay) * 1000000 + fractionMicros, true};
    return DateTimeValue {localSecondsSinceEpoch(days, secondsIntoDay) * 1000000 + fractionMicros, false};
}

} // namespace

std::optional<DateTimeValue> tryParseDateTimeText(const QString& text)
{
    if (auto value = readWriterForm(text))
        return value;
    return DateTimeTextReader::readAnyForm(text);
}

std::optional<DateTimeValue> DateTimeTextReader::readAnyForm(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
                       "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
                       "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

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
        while (fraction.size() < 6)
            fraction += QLatin1Char('0');
        fractionMicros = fraction.toLongLong();
    }
    const bool hasZone = !m.captured(8).isEmpty();

    // Out-of-range fields roll over (month 13 is January of the next year), as
    // ISO readers commonly do.
    const QDate firstOfYear(static_cast<int>(year), 1, 1);
    if (!firstOfYear.isValid())
        return std::nullopt;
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
        const qint64 seconds = midnightUtc.toSecsSinceEpoch() + secondsIntoDay - offsetSeconds;
        return DateTimeValue {seconds * 1000000 + fractionMicros, true};
    }
    const QDate dayDate = date.addDays(floorDiv(secondsIntoDay, 86400));
    const qint64 rest = secondsIntoDay - floorDiv(secondsIntoDay, 86400) * 86400;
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
        return DateTimeValue::fromMillis(value.toLongLong(), false);
    case QMetaType::QString:
        return parseDateTimeText(value.toString());
    default:
        if (value.canConvert<DateTimeValue>() && value.typeId() == qMetaTypeId<DateTimeValue>())
            return value.value<DateTimeValue>();
        throw std::invalid_argument(kInvalidDateTimeFormat);
    }
}

DateTimeBatch::DateTimeBatch()
    : m_outer(t_batch)
{
    t_batch = this;
}

DateTimeBatch::~DateTimeBatch()
{
    t_batch = m_outer;
}

DateTimeBatch* DateTimeBatch::current()
{
    return t_batch;
}

namespace {

std::optional<qint64> lookUp(const QHash<qint64, qint64>& offsets, qint64 day)
{
    const auto it = offsets.constFind(day);
    if (it == offsets.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

std::optional<qint64> DateTimeBatch::offsetOf(qint64 day) const
{
    return lookUp(m_offsets, day);
}

void DateTimeBatch::remember(qint64 day, qint64 offsetSeconds)
{
    m_offsets.insert(day, offsetSeconds);
}

std::optional<qint64> DateTimeBatch::instantOffsetOf(qint64 utcDay) const
{
    return lookUp(m_instantOffsets, utcDay);
}

void DateTimeBatch::rememberInstantOffset(qint64 utcDay, qint64 offsetSeconds)
{
    m_instantOffsets.insert(utcDay, offsetSeconds);
}
