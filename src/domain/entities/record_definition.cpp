#include "domain/entities/record_definition.h"

#include <cmath>

namespace {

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

bool isAbsent(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

[[noreturn]] void wrongKind(const QVariant& v, const QString& table, const QString& column, const char* expected)
{
    throw RecordReadError(QStringLiteral("%1.%2: expected %3, got %4 (%5)")
                              .arg(table, column, QLatin1String(expected), QLatin1String(v.typeName()), v.toString().left(40))
                              .toStdString());
}

} // namespace

namespace RecordValues {

std::optional<qint64> readInt(const QVariant& v, const QString& table, const QString& column, bool strictKinds)
{
    if (isAbsent(v))
        return std::nullopt;
    if (isInteger(v))
        return v.toLongLong();
    if (isReal(v) && !strictKinds) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            wrongKind(v, table, column, "a finite number");
        return static_cast<qint64>(std::trunc(d));
    }
    wrongKind(v, table, column, "an integer");
}

std::optional<double> readReal(const QVariant& v, const QString& table, const QString& column)
{
    if (isAbsent(v))
        return std::nullopt;
    if (isInteger(v) || isReal(v))
        return v.toDouble();
    wrongKind(v, table, column, "a number");
}

std::optional<QString> readText(const QVariant& v, const QString& table, const QString& column)
{
    if (isAbsent(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    wrongKind(v, table, column, "a text");
}

std::optional<DateTimeValue> readDate(const QVariant& v, const QString& table, const QString& column, bool strictKinds)
{
    if (strictKinds && !isAbsent(v) && v.typeId() != QMetaType::QString)
        wrongKind(v, table, column, "an ISO-8601 text");
    try {
        return dateTimeFromJson(v);
    } catch (const std::exception& e) {
        throw RecordReadError(QStringLiteral("%1.%2: %3").arg(table, column, QString::fromUtf8(e.what())).toStdString());
    }
}

QVariant write(const std::optional<qint64>& v) { return v ? QVariant::fromValue<qint64>(*v) : QVariant(); }
QVariant write(const std::optional<double>& v) { return v ? QVariant::fromValue<double>(*v) : QVariant(); }
QVariant write(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant write(const std::optional<DateTimeValue>& v) { return v ? QVariant(dateTimeToText(*v)) : QVariant(); }

} // namespace RecordValues
