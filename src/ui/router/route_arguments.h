#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <stdexcept>
#include <string>

// How the argument of a named route is read.
//
// A route's argument is nothing, one object, or a map read by key. Each value the
// route reads is described by one RouteArgument; reading checks presence and type and
// gives the values the screen receives, by key. A missing required value or a value
// of another type than stated makes the whole reading fail with a description (the
// navigator then shows the error page).

enum class RouteArgumentKind {
    Int, // an integer (any Qt integer type that fits an int)
    Bool, // a boolean
    Real, // a real number (an integer is taken as a real)
    Text, // a QString
    Bytes, // a QByteArray
    Object, // a value whose Qt metatype name (without namespaces) is `typeName`: an
    // entity, an event, a sketch. A std::variant alias (an event type) carries
    // its alias name only when declared with Q_DECLARE_METATYPE.
    Position, // the position of a value in a list of `count` values; a value that is
    // not an integer counts as none, one outside the list is an error
};

struct RouteArgument {
    QString key; // the map key; for an object argument, the key the screen receives it under
    RouteArgumentKind kind = RouteArgumentKind::Int;
    bool required = false; // must be present
    QVariant fallback; // the value when absent (none when invalid)
    QString typeName; // Object: the expected metatype name
    int count = 0; // Position: the length of the list
    bool passedOn = true; // false: checked by the route but not handed to the screen
};

enum class RouteArgumentForm {
    None, // the argument is not read
    Object, // the argument itself is the single value (arguments[0])
    Map, // a map from text keys to values; absent counts as an empty map
};

struct RouteArgumentReading {
    bool ok = true;
    QString error; // why the reading failed
    QVariantMap values; // every passed-on key: its value, or an invalid QVariant for none
};

RouteArgumentReading readRouteArguments(
    RouteArgumentForm form, const QList<RouteArgument>& arguments, const QVariant& argument);

// Short constructors for the route table.
namespace RouteArgs {
RouteArgument intRequired(const QString& key);
RouteArgument intOrNone(const QString& key);
RouteArgument intOr(const QString& key, int fallback);
RouteArgument boolRequired(const QString& key);
RouteArgument boolOr(const QString& key, bool fallback);
RouteArgument realOr(const QString& key, double fallback);
RouteArgument realOrNone(const QString& key);
RouteArgument textOrNone(const QString& key);
RouteArgument bytesOrNone(const QString& key);
RouteArgument objectRequired(const QString& key, const QString& typeName);
RouteArgument objectOrNone(const QString& key, const QString& typeName);
RouteArgument positionOrNone(const QString& key, int count);
RouteArgument notPassedOn(RouteArgument argument);
} // namespace RouteArgs

// A screen asked its route for a key the route does not declare (a slip in the
// screen's factory); the navigator shows the error page instead of a silent default.
class UndeclaredRouteArgument : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// What a screen's factory reads: the values its route read, by the keys the route
// declares. Asking for any other key throws UndeclaredRouteArgument.
class RouteArguments {
public:
    RouteArguments(QVariantMap values, QStringList declared);

    // The value under a declared key (invalid when the route read none).
    QVariant value(const QString& key) const;
    bool has(const QString& key) const { return value(key).isValid(); }
    int toInt(const QString& key) const { return value(key).toInt(); }
    std::optional<int> optionalInt(const QString& key) const;
    bool toBool(const QString& key) const { return value(key).toBool(); }
    double toReal(const QString& key) const { return value(key).toDouble(); }
    std::optional<double> optionalReal(const QString& key) const;
    QString text(const QString& key) const { return value(key).toString(); }
    template <typename T>
    std::optional<T> object(const QString& key) const
    {
        const QVariant v = value(key);
        if (!v.isValid())
            return std::nullopt;
        return v.value<T>();
    }

    const QVariantMap& values() const { return m_values; }
    const QStringList& declared() const { return m_declared; }

private:
    QVariantMap m_values;
    QStringList m_declared;
};
