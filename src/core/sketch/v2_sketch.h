#pragma once

#include <QString>

#include <optional>

// The sketch editor's outline. Its outlines are stored in the same `data` text as
// the wall-based editor's, wrapped as {"v": 2, "v2": {…}, "points", "walls"}.
class V2Sketch {
public:
    // Whether an outline's data was written by the sketch editor: an object whose
    // "v" is the number 2 and whose "v2" is present and not null. An absent, empty
    // or unreadable text answers false.
    static bool dataHasV2(const std::optional<QString>& data);
};
