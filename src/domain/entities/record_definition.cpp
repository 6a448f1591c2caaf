/*
 * Moves values between database rows and records of any type, using a list of slots that give each
 * field's kind and byte offset. For reading, columnPlan finds each slot's column, readSlot turns
 * the runtime kind into a static field type, and Reader passes the value to the matching
 * RecordValues function, which converts it or throws RecordReadError. Writing, filling defaults,
 * overlaying and copying walk the same slots. Records arrive as untyped pointers, so a layout must
 * be used only with the record type it was built from.
 */
#include "domain/entities/record_definition.h"

#include "domain/entities/value_kind.h"

#include <cmath>
#include <limits>

namespace {

// Booleans count as integers, so a stored true reads as 1 in an integer column and 1.0 in a real
// one.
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

// The value a variant holds when it is of type `V` (as the database rows' are), read
// without QVariant's conversion machinery; nullptr otherwise, and for a typed variant
// made without a value, which reads as absent.
template <typename V>
const V* held(const QVariant& v)
{
    // The type must match exactly: an int is not found by held<qint64>, which is why the number
    // readers probe more than one type. The pointer refers into the variant and lasts only as long
    // as it does.
    return v.metaType() == QMetaType::fromType<V>() && !v.isNull() ? static_cast<const V*>(v.constData()) : nullptr;
}

constexpr qint64 kIntMax = std::numeric_limits<qint64>::max();
// kIntMax itself has no exact double form and would round up to this value, so the upper bound is
// tested with >= against 2^63. The lower bound -2^63 is exact and allowed.
constexpr double kIntLimit = 9223372036854775808.0; // 2^63

// Never returns, which lets the readers end on a call to it without a return value. The offending
// value is cut to 40 characters in the message and in the error's value.
[[noreturn]] void wrongKind(const QVariant& v, const QString& table, const QString& column, const char* expected)
{
    throw RecordReadError(
        QStringLiteral("%1.%2: expected %3, got %4 (%5)")
            .arg(table, column, QLatin1String(expected), QLatin1String(v.typeName()), v.toString().left(40))
            .toStdString(),
        column.toStdString(), v.toString().left(40).toStdString());
}

} // namespace

namespace RecordValues {

std::optional<qint64> readInt(const QVariant& v, const QString& table, const QString& column, bool strictKinds)
{
    if (const qint64* value = held<qint64>(v))
        return *value;
    // The fields' defaults are plain ints, read for every absent value of a row.
    if (const int* value = held<int>(v))
        return *value;
    if (isAbsent(v))
        return std::nullopt;
    // This must come before the general integer branch: toLongLong would turn an unsigned value
    // above the signed maximum into a negative number.
    if (v.typeId() == QMetaType::ULongLong && v.toULongLong() > static_cast<qulonglong>(kIntMax))
        wrongKind(v, table, column, "an integer in range");
    if (isInteger(v))
        return v.toLongLong();
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2. With strictKinds a real skips this
    // branch and reaches the throw at the end, even when it is a whole number.
    if (isReal(v) && !strictKinds) {
        const double d = std::trunc(v.toDouble());
        // Tested before the range because every comparison with NaN is false, so NaN would pass
        // the range check and reach the cast.
        if (!std::isfinite(d))
            wrongKind(v, table, column, "a finite number");
        // 2^63 itself is out of range; converting a double outside the range is undefined.
        if (d < -kIntLimit || d >= kIntLimit)
            wrongKind(v, table, column, "an integer in range");
        return static_cast<qint64>(d);
    }
    wrongKind(v, table, column, "an integer");
}

std::optional<double> readReal(const QVariant& v, const QString& table, const QString& column)
{
    if (const double* value = held<double>(v))
        return *value;
    if (const int* value = held<int>(v))
        return *value;
    if (isAbsent(v))
        return std::nullopt;
    // Widening an integer beyond 2^53 can round it to the nearest double.
    if (isInteger(v) || isReal(v))
        return v.toDouble();
    wrongKind(v, table, column, "a number");
}

std::optional<QString> readText(const QVariant& v, const QString& table, const QString& column)
{
    if (const QString* value = held<QString>(v))
        return *value;
    // A text variant is read above unless it holds no value.
    if (isAbsent(v))
        return std::nullopt;
    // Numbers are not turned into text: an integer 5 in a text column throws instead of reading as
    // "5".
    wrongKind(v, table, column, "a text");
}

std::optional<DateTimeValue> readDate(const QVariant& v, const QString& table, const QString& column, bool strictKinds)
{
    // Absent values skip this check, so strictness refuses a wrong kind but not a NULL. It stands
    // outside the try block, so its error is not wrapped a second time.
    if (strictKinds && !isAbsent(v) && v.typeId() != QMetaType::QString)
        wrongKind(v, table, column, "an ISO-8601 text");
    // Whatever standard exception the date parser throws is rethrown as RecordReadError with the
    // table and column, so callers need to handle only one type.
    try {
        return dateTimeFromJson(v);
    } catch (const std::exception& e) {
        throw RecordReadError(QStringLiteral("%1.%2: %3").arg(table, column, QString::fromUtf8(e.what())).toStdString(),
            column.toStdString(), v.toString().left(40).toStdString());
    }
}

QVariant write(const std::optional<qint64>& v)
{
    return v ? QVariant::fromValue<qint64>(*v) : QVariant();
}
QVariant write(const std::optional<double>& v)
{
    return v ? QVariant::fromValue<double>(*v) : QVariant();
}
QVariant write(const std::optional<QString>& v)
{
    return v ? QVariant(*v) : QVariant();
}
QVariant write(const std::optional<DateTimeValue>& v)
{
    return v ? QVariant(dateTimeToText(*v)) : QVariant();
}

} // namespace RecordValues

namespace RecordCore {

namespace {

// Picks the reading function by overload. The first parameter is only a type tag, passed as a null
// pointer and never dereferenced. The table name is held by reference, so a Reader must not
// outlive it.
struct Reader {
    const QString& table;
    bool strictKinds;

    std::optional<qint64> operator()(const std::optional<qint64>*, const QVariant& v, const Slot& s) const
    {
        return RecordValues::readInt(v, table, *s.name, strictKinds);
    }
    std::optional<double> operator()(const std::optional<double>*, const QVariant& v, const Slot& s) const
    {
        return RecordValues::readReal(v, table, *s.name);
    }
    std::optional<QString> operator()(const std::optional<QString>*, const QVariant& v, const Slot& s) const
    {
        return RecordValues::readText(v, table, *s.name);
    }
    std::optional<DateTimeValue> operator()(const std::optional<DateTimeValue>*, const QVariant& v, const Slot& s) const
    {
        // One column can insist on text through its rule even when the table as a whole is not
        // strict.
        return RecordValues::readDate(v, table, *s.name, strictKinds || s.rule == ColumnRule::TextOnlyDate);
    }
};

// A column read into an optional field: absent stays absent.
template <typename V>
void readOptional(void* record, const QVariant& v, const Slot& s, bool enforceRequired, const Reader& read)
{
    auto value = read(static_cast<const std::optional<V>*>(nullptr), v, s);
    // Thrown before this field is assigned, but the fields of earlier slots are already written,
    // so after a failure the record is only partly filled.
    if (!value && s.rule == ColumnRule::Required && enforceRequired)
        throw RecordReadError(
            QStringLiteral("%1.%2: expected a value, got NULL").arg(read.table, *s.name).toStdString(),
            s.name->toStdString());
    fieldAt<std::optional<V>>(record, s.offset) = std::move(value);
}

// A column read into a plain field: absent takes the column's absent value, or zero.
template <typename V>
void readPlain(void* record, const QVariant& v, const Slot& s, bool enforceRequired, const Reader& read)
{
    auto value = read(static_cast<const std::optional<V>*>(nullptr), v, s);
    if (!value && s.rule == ColumnRule::Required && enforceRequired)
        throw RecordReadError(
            QStringLiteral("%1.%2: expected a value, got NULL").arg(read.table, *s.name).toStdString(),
            s.name->toStdString());
    // The time of reading takes precedence over the column's absent value. The compile-time test
    // is needed because the assignment would not compile for the other field types.
    if constexpr (std::is_same_v<V, DateTimeValue>)
        if (!value && s.absentIsNow)
            value = DateTimeValue::now();
    // The default goes through the same reader as a stored value, so a default of the wrong kind
    // throws. With an absent value of 1, a NULL integer reads as 1; with none it becomes 0 below.
    if (!value && s.absent->isValid())
        value = read(static_cast<const std::optional<V>*>(nullptr), *s.absent, s);
    fieldAt<V>(record, s.offset) = value ? std::move(*value) : V {};
}

template <typename V>
void fillOptional(void* record, const Slot& s, const Reader& read)
{
    auto& value = fieldAt<std::optional<V>>(record, s.offset);
    // A value already present is never replaced, so filling twice changes nothing more.
    if (value)
        return;
    if constexpr (std::is_same_v<V, DateTimeValue>) {
        if (s.absentIsNow) {
            value = DateTimeValue::now();
            return;
        }
    }
    if (s.absent->isValid())
        value = read(static_cast<const std::optional<V>*>(nullptr), *s.absent, s);
}

template <typename V>
void overlayOptional(void* target, const void* changes, const Slot& s)
{
    const auto& change = fieldAt<std::optional<V>>(changes, s.offset);
    // An absent change means "leave alone", so an overlay can replace a value but cannot clear
    // one.
    if (change)
        fieldAt<std::optional<V>>(target, s.offset) = change;
}

template <typename V>
void copy(void* target, const void* source, const Slot& s)
{
    // V is the whole field type here, optional included, so an absent source value clears the
    // target, unlike in overlayOptional.
    fieldAt<V>(target, s.offset) = fieldAt<V>(source, s.offset);
}

} // namespace

namespace {

void readSlot(void* record, const QVariant& value, const Slot& s, bool enforceRequired, const Reader& read)
{
    visitValueKind(s.kind, [&]<typename Field>(std::type_identity<Field>) {
        using V = typename FieldValue<Field>::type;
        if constexpr (FieldValue<Field>::optional)
            readOptional<V>(record, value, s, enforceRequired, read);
        else
            readPlain<V>(record, value, s, enforceRequired, read);
    });
}

// The place of a slot's column in the row: its own position when the name is there,
// else the first of that name; -1 when the row lacks it.
int placeOf(const RowValues& values, size_t slot, const QString& name)
{
    // A row laid out like the slots costs one name comparison per column. When a name occurs
    // twice, the one at the slot's own position wins over an earlier one.
    if (slot < values.size() && values[slot].first == name)
        return static_cast<int>(slot);
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].first == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace

void readRow(void* record, const RowValues& values, bool enforceRequired, const QString& table, bool strictKinds,
    const std::vector<Slot>& layout)
{
    readRow(record, values, columnPlan(values, layout), enforceRequired, table, strictKinds, layout);
}

std::vector<int> columnPlan(const RowValues& values, const std::vector<Slot>& layout)
{
    std::vector<int> plan;
    plan.reserve(layout.size());
    for (size_t i = 0; i < layout.size(); ++i)
        plan.push_back(placeOf(values, i, *layout[i].name));
    return plan;
}

// The plan must come from columnPlan with this same layout and a row whose columns sit in the same
// places; its indexes are used without a check against the row's size.
void readRow(void* record, const RowValues& values, const std::vector<int>& plan, bool enforceRequired,
    const QString& table, bool strictKinds, const std::vector<Slot>& layout)
{
    const Reader read {table, strictKinds};
    // Stands in for a column the row lacks, so a missing column follows the same path as a NULL:
    // it takes defaults, or throws when required and enforced.
    static const QVariant none;
    for (size_t i = 0; i < layout.size(); ++i) {
        const int place = plan[i];
        readSlot(
            record, place >= 0 ? values[static_cast<size_t>(place)].second : none, layout[i], enforceRequired, read);
    }
}

RowValues toValues(const void* record, const std::vector<Slot>& layout)
{
    RowValues values;
    values.reserve(layout.size());
    for (const Slot& s : layout) {
        // A plain field is wrapped in an optional to share the write overloads, so it is never
        // written as NULL. Both branches must return QVariant, since the result is kept in one
        // variable.
        QVariant value = visitValueKind(s.kind, [&]<typename Field>(std::type_identity<Field>) {
            if constexpr (FieldValue<Field>::optional)
                return RecordValues::write(fieldAt<Field>(record, s.offset));
            else
                return RecordValues::write(std::optional<Field>(fieldAt<Field>(record, s.offset)));
        });
        values.emplace_back(*s.name, std::move(value));
    }
    return values;
}

void withDefaults(void* record, const QString& table, bool strictKinds, const std::vector<Slot>& layout)
{
    // The table name and strictness serve only to read the defaults themselves; the values already
    // in the record are not checked again.
    const Reader read {table, strictKinds};
    for (const Slot& s : layout) {
        visitValueKind(s.kind, [&]<typename Field>(std::type_identity<Field>) {
            // Plain fields always hold a value.
            if constexpr (FieldValue<Field>::optional)
                fillOptional<typename FieldValue<Field>::type>(record, s, read);
        });
    }
}

void overlay(void* target, const void* changes, const QStringList& keep, const std::vector<Slot>& layout)
{
    for (const Slot& s : layout) {
        // Names are compared with case, so an entry in keep must match the column name exactly or
        // the column is overlaid.
        if (keep.contains(*s.name))
            continue;
        visitValueKind(s.kind, [&]<typename Field>(std::type_identity<Field>) {
            // Plain fields are always kept.
            if constexpr (FieldValue<Field>::optional)
                overlayOptional<typename FieldValue<Field>::type>(target, changes, s);
        });
    }
}

void copyWire(void* target, const void* source, bool creating, const std::vector<Slot>& layout)
{
    for (const Slot& s : layout) {
        // A negative order means the server's record lacks the column, so the target keeps its own
        // value. A column with order 3 and keptOnUpdate is copied when creating is true and left
        // alone when it is false.
        if (s.wire.order < 0 || (s.wire.keptOnUpdate && !creating))
            continue;
        visitValueKind(s.kind, [&]<typename Field>(std::type_identity<Field>) { copy<Field>(target, source, s); });
    }
}

} // namespace RecordCore
