#pragma once

#include "domain/entities/record_definition.h"
#include "ground/date_time_value.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <type_traits>

// The kinds of value a record's field holds (those of the table definitions),
// shared by the stored rows and the server's JSON, with the one switch from a kind
// to its field's type.
using ValueKind = RecordCore::Kind;

// The kind of a field type; a type that is no field kind does not compile.
template <typename Field>
constexpr ValueKind valueKindOf()
{
    if constexpr (std::is_same_v<Field, std::optional<qint64>>)
        return ValueKind::OptionalInt;
    else if constexpr (std::is_same_v<Field, std::optional<double>>)
        return ValueKind::OptionalReal;
    else if constexpr (std::is_same_v<Field, std::optional<QString>>)
        return ValueKind::OptionalText;
    else if constexpr (std::is_same_v<Field, std::optional<DateTimeValue>>)
        return ValueKind::OptionalDate;
    else if constexpr (std::is_same_v<Field, qint64>)
        return ValueKind::Int;
    else if constexpr (std::is_same_v<Field, double>)
        return ValueKind::Real;
    else if constexpr (std::is_same_v<Field, QString>)
        return ValueKind::Text;
    else {
        static_assert(std::is_same_v<Field, DateTimeValue>, "not a field kind");
        return ValueKind::Date;
    }
}

// Whether a field type is optional, and the value it holds.
template <typename Field>
struct FieldValue {
    static constexpr bool optional = false;
    using type = Field;
};
template <typename V>
struct FieldValue<std::optional<V>> {
    static constexpr bool optional = true;
    using type = V;
};

// Calls visitor(std::type_identity<Field>{}) with the field type of the kind.
template <typename Visitor>
decltype(auto) visitValueKind(ValueKind kind, Visitor&& visitor)
{
    switch (kind) {
    case ValueKind::OptionalInt:
        return visitor(std::type_identity<std::optional<qint64>> {});
    case ValueKind::OptionalReal:
        return visitor(std::type_identity<std::optional<double>> {});
    case ValueKind::OptionalText:
        return visitor(std::type_identity<std::optional<QString>> {});
    case ValueKind::OptionalDate:
        return visitor(std::type_identity<std::optional<DateTimeValue>> {});
    case ValueKind::Int:
        return visitor(std::type_identity<qint64> {});
    case ValueKind::Real:
        return visitor(std::type_identity<double> {});
    case ValueKind::Text:
        return visitor(std::type_identity<QString> {});
    case ValueKind::Date:
        break;
    }
    return visitor(std::type_identity<DateTimeValue> {});
}

// The field of a record at a byte offset (the records are laid out once, by their
// definitions).
template <typename Field>
Field& fieldAt(void* record, std::ptrdiff_t offset)
{
    return *reinterpret_cast<Field*>(static_cast<char*>(record) + offset);
}
template <typename Field>
const Field& fieldAt(const void* record, std::ptrdiff_t offset)
{
    return *reinterpret_cast<const Field*>(static_cast<const char*>(record) + offset);
}
