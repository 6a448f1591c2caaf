#pragma once

// Two JSON values alike kind for kind: an unsigned 1, a signed 1 and a real 1.0 are
// equal to the library's ==, not here. Objects keep their keys' order.
#include <nlohmann/json.hpp>

namespace SameJson {

inline bool sameValue(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b)
{
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (x.key() != y.key() || !sameValue(*x, *y))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i]))
                return false;
        return true;
    }
    return a == b;
}

} // namespace SameJson
