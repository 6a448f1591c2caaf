#include "core/sketch/v2_sketch.h"

#include <nlohmann/json.hpp>

bool V2Sketch::dataHasV2(const std::optional<QString>& data)
{
    if (!data || data->isEmpty())
        return false;
    const nlohmann::json json = nlohmann::json::parse(data->toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return false;
    const auto v = json.find("v");
    if (v == json.end() || !v->is_number() || v->get<double>() != 2.0)
        return false;
    const auto v2 = json.find("v2");
    return v2 != json.end() && !v2->is_null();
}
