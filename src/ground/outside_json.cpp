#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

namespace OutsideJson {

namespace {

// Thrown from the parser's callback: it stops the parse at the first container too deep.
struct TooDeep { };

} // namespace

Json parse(std::string_view text)
{
    const Json::parser_callback_t limit = [](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
            && depth >= kMaxDepth)
            throw TooDeep {};
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), limit);
    } catch (const TooDeep&) {
        throw Error("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
    } catch (const Json::exception& e) {
        throw Error(std::string("not JSON (") + e.what() + ")");
    }
}

Json parse(const QByteArray& text)
{
    return parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

Json parse(const QString& text)
{
    return parse(text.toUtf8());
}

Json tryParse(std::string_view text)
{
    try {
        return parse(text);
    } catch (const Error&) {
        return Json(Json::value_t::discarded);
    }
}

Json tryParse(const QByteArray& text)
{
    return tryParse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

Json tryParse(const QString& text)
{
    return tryParse(text.toUtf8());
}

} // namespace OutsideJson
