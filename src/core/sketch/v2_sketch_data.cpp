/*
 * Wraps a sketch into the stored outline text and unwraps it again. Both reading methods pass
 * through one gate that parses the text and lets through only an object of version 2; the full
 * read then answers unreadable data with an empty sketch. Writing puts the sketch itself beside a
 * corner list and a wall list derived from it.
 */
#include "core/sketch/v2_sketch.h"

#include "core/sketch/v2_geometry.h"
#include "ground/dev_log.h"
#include "ground/json_keys.h"
#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace {

using Json = nlohmann::ordered_json;

// The decoded wrapper when `data` is an object whose "v" is the number 2; null otherwise.
Json wrapperOf(const std::optional<QString>& data)
{
    if (!data || data->isEmpty())
        return nullptr;
    Json json = OutsideJson::tryParse(*data);
    if (json.is_discarded() || !json.is_object())
        return nullptr;
    const auto v = json.find("v");
    // The type test comes first because get<double>() throws on a string. 2 and 2.0 both pass; the
    // string "2" does not.
    if (v == json.end() || !v->is_number() || v->get<double>() != 2.0)
        return nullptr;
    return json;
}

} // namespace

bool V2Sketch::dataHasV2(const std::optional<QString>& data)
{
    const Json wrapper = wrapperOf(data);
    if (!wrapper.is_object())
        return false;
    const auto v2 = wrapper.find("v2");
    // Looser than fromComplexData: a "v2" holding a string answers true here but reads as an empty
    // sketch there.
    return v2 != wrapper.end() && !v2->is_null();
}

V2Sketch V2Sketch::fromComplexData(const std::optional<QString>& data)
{
    try {
        const Json wrapper = wrapperOf(data);
        if (!wrapper.is_object())
            return {};
        const auto v2 = wrapper.find("v2");
        if (v2 == wrapper.end() || !v2->is_object())
            return {};
        return fromJson(*v2);
    } catch (const std::exception& error) {
        devLog(QStringLiteral("V2Sketch"), QStringLiteral("Unreadable sketch: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

QString V2Sketch::toComplexData() const
{
    Json points = Json::array();
    for (const PlanePoint& corner : V2Geometry::resolveVertices(*this))
        points.push_back(Json {{"x", corner.x}, {"y", corner.y}});
    Json walls = Json::array();
    for (size_t i = 0; i < edges.size(); ++i) {
        Json wall = Json::object();
        // Ids count from 1, so edges[0] is stored as wallId 1. Typed lengths are not written here;
        // they travel in "v2".
        wall["wallId"] = static_cast<int>(i) + 1;
        wall["lengthLock"] = false;
        wall["positionLock"] = false;
        wall["inside"] = edges[i].inside;
        wall["radius"] = edges[i].radiusCm;
        walls.push_back(std::move(wall));
    }
    Json wrapper = Json::object();
    wrapper["v"] = 2;
    wrapper["v2"] = toJson();
    wrapper["points"] = std::move(points);
    wrapper["walls"] = std::move(walls);
    return JsonKeys::dump(wrapper);
}
