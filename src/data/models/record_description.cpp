/*
 * Converts single database values to the optional field types and back. Each reader first settles
 * whether the value is absent, then accepts the kinds it can take, and otherwise throws an error
 * naming table and column. Dates differ: their parsing is left to the date helper, and its errors
 * are given the same prefix.
 */
#include "data/models/record_description.h"

#include <cmath>

namespace {

// A boolean counts as an integer, so true is read as 1.
bool isInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// A typed null is valid but holds nothing, so both tests are needed for it to count as absent.
bool isAbsent(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Being noreturn, it lets the readers end on this call without a return value. A text "abc" in
// Hole.room gives "Hole.room: expected an integer, got QString (abc)"; the value is cut to 40
// characters to keep messages short.
[[noreturn]] void wrongKind(const QVariant& v, const QString& table, const QString& column, const char* expected)
{
    // The arguments are filled in by a single call, so a %1 inside the value is not replaced in
    // turn.
    throw RecordReadError(QStringLiteral("%1.%2: expected %3, got %4 (%5)")
                              .arg(table, column, QLatin1String(expected), QLatin1String(v.typeName()), v.toString().left(40))
                              .toStdString());
}

} // namespace

namespace RecordValues {

IntValue readInt(const QVariant& v, const QString& table, const QString& column)
{
    if (isAbsent(v))
        return std::nullopt;
    if (isInteger(v))
        return v.toLongLong();
    if (isReal(v)) {
        const double d = v.toDouble();
        // NaN and infinity have no integer counterpart, so they are refused before the cast.
        if (!std::isfinite(d))
            wrongKind(v, table, column, "a finite number");
        // The fraction is dropped towards zero: 2.7 gives 2 and -2.7 gives -2.
        return static_cast<qint64>(std::trunc(d));
    }
    wrongKind(v, table, column, "an integer");
}

RealValue readReal(const QVariant& v, const QString& table, const QString& column)
{
    if (isAbsent(v))
        return std::nullopt;
    if (isInteger(v) || isReal(v))
        return v.toDouble();
    wrongKind(v, table, column, "a number");
}

TextValue readText(const QVariant& v, const QString& table, const QString& column)
{
    if (isAbsent(v))
        return std::nullopt;
    // Numbers are not turned into text: a 5 in a text column is an error, not "5".
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    wrongKind(v, table, column, "a text");
}

DateValue readDate(const QVariant& v, const QString& table, const QString& column)
{
    try {
        return dateTimeFromJson(v);
    } catch (const std::exception& e) {
        // Any standard exception is rethrown as RecordReadError, so callers need to catch one
        // type.
        throw RecordReadError(QStringLiteral("%1.%2: %3").arg(table, column, QString::fromUtf8(e.what())).toStdString());
    }
}

// An absent field becomes an invalid variant, which the readers above take as absent again; an
// empty text stays a text.
QVariant write(const IntValue& v) { return v ? QVariant::fromValue<qint64>(*v) : QVariant(); }
QVariant write(const RealValue& v) { return v ? QVariant::fromValue<double>(*v) : QVariant(); }
QVariant write(const TextValue& v) { return v ? QVariant(*v) : QVariant(); }
QVariant write(const DateValue& v) { return v ? QVariant(dateTimeToText(*v)) : QVariant(); }

} // namespace RecordValues
