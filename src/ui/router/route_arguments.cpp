/*
 * Checks the argument a route was opened with against the route's declared arguments and turns it
 * into values by key. readRouteArguments first brings the argument into one map, then takes each
 * declared key in turn: an absent value gets its fallback or fails if required, a present one goes
 * through readValue for its type check. The RouteArgs functions build the declarations, and
 * RouteArguments later hands the values out, refusing keys that were not declared. Absence travels
 * as an invalid QVariant throughout, so it stays distinct from 0, false or an empty text.
 */
#include "ui/router/route_arguments.h"

#include <QMetaType>

#include <limits>
#include <optional>

namespace {

// Bool is left out on purpose of the check: QVariant would convert true to 1, but a boolean given
// for an integer key counts as a type error here.
bool isIntegerType(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Gives nullopt both for a non-integer type and for an integer that does not fit an int, so
// callers never get a truncated number.
std::optional<int> asInt(const QVariant& value)
{
    if (!isIntegerType(value))
        return std::nullopt;
    // Unsigned 64-bit values need their own path: read through toLongLong, 18446744073709551615
    // would wrap to -1 and pass the range check below.
    if (value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong) {
        const qulonglong v = value.toULongLong();
        if (v > qulonglong(std::numeric_limits<int>::max()))
            return std::nullopt;
        return int(v);
    }
    // The remaining integer types all fit a qlonglong, so the range is checked before narrowing:
    // 2147483647 passes, 2147483648 gives nullopt.
    const qlonglong v = value.toLongLong();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

QString typeNameOf(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("none");
    const char* name = value.metaType().name();
    return name ? QString::fromLatin1(name) : QStringLiteral("?");
}

// The class name without namespaces: our domain classes live in none, and a test
// may stand in for one with a class of the same name inside its own namespace.
QString bareTypeName(const QVariant& value)
{
    const QString name = typeNameOf(value);
    // A template name is kept whole, since the last "::" may sit inside its brackets:
    // "QList<ns::Item>" would be cut to "Item>".
    if (name.contains(QLatin1Char('<')))
        return name;
    // For "ns::Item" the last "::" is at 2, so the name from position 4 on, "Item", is returned.
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

// Wording for error messages only; the checks themselves are in readValue.
QString expectedName(const RouteArgument& argument)
{
    switch (argument.kind) {
    case RouteArgumentKind::Int:
        return QStringLiteral("int");
    case RouteArgumentKind::Bool:
        return QStringLiteral("bool");
    case RouteArgumentKind::Real:
        return QStringLiteral("double");
    case RouteArgumentKind::Text:
        return QStringLiteral("QString");
    case RouteArgumentKind::Bytes:
        return QStringLiteral("QByteArray");
    case RouteArgumentKind::Object:
        return argument.typeName;
    case RouteArgumentKind::Position:
        // The last valid position is one less than the length: a count of 3 reads "int (0 to 2)".
        return QStringLiteral("int (0 to %1)").arg(argument.count - 1);
    }
    return {};
}

// Reads one present value; nullopt on a type error.
std::optional<QVariant> readValue(const RouteArgument& argument, const QVariant& value, QString* error)
{
    // Fills the error text and returns nullopt in one step, so each kind can end with the same
    // return.
    auto wrongType = [&]() -> std::optional<QVariant> {
        *error = QStringLiteral("\"%1\": expected %2, got %3")
                     .arg(argument.key, expectedName(argument), typeNameOf(value));
        return std::nullopt;
    };
    switch (argument.kind) {
    case RouteArgumentKind::Int:
        if (auto v = asInt(value))
            return QVariant(*v);
        return wrongType();
    case RouteArgumentKind::Bool:
        if (value.metaType().id() == QMetaType::Bool)
            return value;
        return wrongType();
    case RouteArgumentKind::Real:
        if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
            return QVariant(value.toDouble());
        // Whole numbers are accepted for a real key and stored as a double, so 5 arrives as 5.0
        // and the screen meets one type only.
        if (isIntegerType(value))
            return QVariant(double(value.toLongLong()));
        return wrongType();
    case RouteArgumentKind::Text:
        if (value.metaType().id() == QMetaType::QString)
            return value;
        return wrongType();
    case RouteArgumentKind::Bytes:
        if (value.metaType().id() == QMetaType::QByteArray)
            return value;
        return wrongType();
    case RouteArgumentKind::Object: {
        if (bareTypeName(value) == argument.typeName)
            return value;
        // A type known under a registered alias (an event variant) matches by its alias.
        const QMetaType named = QMetaType::fromName(argument.typeName.toUtf8());
        if (named.isValid() && named == value.metaType())
            return value;
        return wrongType();
    }
    case RouteArgumentKind::Position: {
        const auto v = asInt(value);
        // An engaged optional holding an invalid QVariant is not a failure: readRouteArguments
        // replaces it with the fallback, whereas nullopt stops the reading.
        if (!v)
            return QVariant(); // not an integer: none
        // With a count of 4, positions 0 to 3 pass, while -1 and 4 fail the whole reading.
        if (*v < 0 || *v >= argument.count) {
            *error = QStringLiteral("\"%1\": position %2 outside 0 to %3")
                         .arg(argument.key)
                         .arg(*v)
                         .arg(argument.count - 1);
            return std::nullopt;
        }
        return QVariant(*v);
    }
    }
    return wrongType();
}

// A QVariant holding nullptr counts as absent too, so a caller may pass a null explicitly. A null
// QString is still a present value, because its QVariant is valid.
bool isAbsent(const QVariant& value)
{
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

} // namespace

// Stops at the first failure, in the order of the declarations. The values collected up to then
// stay in the result, so check ok before using them.
RouteArgumentReading readRouteArguments(
    RouteArgumentForm form, const QList<RouteArgument>& arguments, const QVariant& argument)
{
    RouteArgumentReading reading;
    if (form == RouteArgumentForm::None)
        return reading;

    QVariantMap map;
    if (form == RouteArgumentForm::Object) {
        // The single object is filed under the first declared key, which lets the loop below treat
        // both forms alike. An absent object leaves the map empty, and the loop decides whether
        // that is an error.
        if (!arguments.isEmpty() && !isAbsent(argument))
            map.insert(arguments.first().key, argument);
    } else if (!isAbsent(argument)) {
        if (argument.metaType().id() == QMetaType::QVariantMap) {
            map = argument.toMap();
        } else if (argument.metaType().id() == QMetaType::QVariantHash) {
            // The loop looks keys up in a QVariantMap, so a hash is copied over entry by entry.
            const QVariantHash hash = argument.toHash();
            for (auto it = hash.begin(); it != hash.end(); ++it)
                map.insert(it.key(), it.value());
        } else {
            reading.ok = false;
            reading.error = QStringLiteral("expected a map of arguments, got %1").arg(typeNameOf(argument));
            return reading;
        }
    }

    // Driven by the declarations, not by the map: extra keys in the map are ignored without an
    // error.
    for (const RouteArgument& spec : arguments) {
        const QVariant raw = map.value(spec.key);
        QVariant value;
        if (isAbsent(raw)) {
            if (spec.required) {
                reading.ok = false;
                reading.error = QStringLiteral("\"%1\": required %2 is missing").arg(spec.key, expectedName(spec));
                return reading;
            }
            // Without a declared fallback this is an invalid QVariant, which the screen sees as
            // none.
            value = spec.fallback;
        } else {
            QString error;
            const auto read = readValue(spec, raw, &error);
            if (!read) {
                reading.ok = false;
                reading.error = error;
                return reading;
            }
            value = read->isValid() ? *read : spec.fallback;
        }
        // Runs after the checks, so an argument that is not passed on can still fail the reading.
        if (spec.passedOn)
            reading.values.insert(spec.key, value);
    }
    return reading;
}

namespace RouteArgs {

namespace {
// Shared base of the constructors below. Leaving out the fallback gives an invalid QVariant, which
// is what makes the "OrNone" variants yield none.
RouteArgument make(const QString& key, RouteArgumentKind kind, bool required, const QVariant& fallback = {})
{
    RouteArgument argument;
    argument.key = key;
    argument.kind = kind;
    argument.required = required;
    argument.fallback = fallback;
    return argument;
}
} // namespace

RouteArgument intRequired(const QString& key)
{
    return make(key, RouteArgumentKind::Int, true);
}
RouteArgument intOrNone(const QString& key)
{
    return make(key, RouteArgumentKind::Int, false);
}
RouteArgument intOr(const QString& key, int fallback)
{
    return make(key, RouteArgumentKind::Int, false, fallback);
}
RouteArgument boolRequired(const QString& key)
{
    return make(key, RouteArgumentKind::Bool, true);
}
RouteArgument boolOr(const QString& key, bool fallback)
{
    return make(key, RouteArgumentKind::Bool, false, fallback);
}
RouteArgument realOr(const QString& key, double fallback)
{
    return make(key, RouteArgumentKind::Real, false, fallback);
}
RouteArgument realOrNone(const QString& key)
{
    return make(key, RouteArgumentKind::Real, false);
}
RouteArgument textOrNone(const QString& key)
{
    return make(key, RouteArgumentKind::Text, false);
}
RouteArgument bytesOrNone(const QString& key)
{
    return make(key, RouteArgumentKind::Bytes, false);
}

// typeName is compared with the type name stripped of its namespaces, so give it without any.
RouteArgument objectRequired(const QString& key, const QString& typeName)
{
    RouteArgument argument = make(key, RouteArgumentKind::Object, true);
    argument.typeName = typeName;
    return argument;
}

RouteArgument objectOrNone(const QString& key, const QString& typeName)
{
    RouteArgument argument = make(key, RouteArgumentKind::Object, false);
    argument.typeName = typeName;
    return argument;
}

RouteArgument positionOrNone(const QString& key, int count)
{
    RouteArgument argument = make(key, RouteArgumentKind::Position, false);
    argument.count = count;
    return argument;
}

// Works on its own copy, so it can wrap any of the constructors above.
RouteArgument notPassedOn(RouteArgument argument)
{
    argument.passedOn = false;
    return argument;
}

} // namespace RouteArgs

RouteArguments::RouteArguments(QVariantMap values, QStringList declared)
    : m_values(std::move(values))
    , m_declared(std::move(declared))
{
}

// Separates two cases that a plain map lookup would merge: an undeclared key throws, a declared
// key without a value gives an invalid QVariant.
QVariant RouteArguments::value(const QString& key) const
{
    if (!m_declared.contains(key))
        throw UndeclaredRouteArgument("the route declares no argument \"" + key.toStdString() + "\"");
    return m_values.value(key);
}

// Keeps none apart from 0, which toInt cannot do because it turns an invalid QVariant into 0.
std::optional<int> RouteArguments::optionalInt(const QString& key) const
{
    const QVariant v = value(key);
    return v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt;
}

std::optional<double> RouteArguments::optionalReal(const QString& key) const
{
    const QVariant v = value(key);
    return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt;
}
