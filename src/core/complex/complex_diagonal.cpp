/*
 * Converts a diagonal to and from its JSON object, checking the presence and kind of each field
 * before reading it.
 */
#include "core/complex/complex_diagonal.h"

#include "ground/outline_data.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json ComplexDiagonal::toJson() const
{
    return {{"id", id.toStdString()}, {"startIndex", startIndex}, {"endIndex", endIndex}, {"length", length}};
}

ComplexDiagonal ComplexDiagonal::fromJson(const nlohmann::ordered_json& json)
{
    // Throws each time it is called, so the code after a check can rely on the field. The message
    // quotes the whole entry.
    const auto fail = [&](const char* what) {
        throw OutlineDataError(std::string("Outline data: diagonal ") + what + ": " + json.dump());
    };
    if (!json.is_object())
        fail("is not an object");
    const auto id = json.find("id");
    const auto start = json.find("startIndex");
    const auto end = json.find("endIndex");
    const auto length = json.find("length");
    if (id == json.end() || !id->is_string())
        fail("has no text \"id\"");
    // Only the kind is checked; whether the indices fit the outline is left to the caller, which
    // knows the corner count.
    if (start == json.end() || !start->is_number_integer() || end == json.end() || !end->is_number_integer())
        fail("has no integer \"startIndex\"/\"endIndex\"");
    if (length == json.end() || !length->is_number())
        fail("has no numeric \"length\"");
    return {QString::fromStdString(id->get<std::string>()), start->get<qint64>(), end->get<qint64>(),
        length->get<double>()};
}
