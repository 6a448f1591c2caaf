#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <stdexcept>
#include <string_view>

// The one way to read JSON that comes from outside the program: an imported file, a
// server answer, or a stored text that came from one of them. The nesting is checked
// while the text is parsed, so no deeper value ever reaches a reader, writer or
// destructor that walks it recursively; nothing the program reads or writes nests
// near the limit.
namespace OutsideJson {

using Json = nlohmann::ordered_json;

// Arrays and objects inside one another, the outermost counted.
inline constexpr int kMaxDepth = 64;

// The text is not JSON, or it nests deeper than kMaxDepth. what() says which, for the log.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws Error.
Json parse(std::string_view text);
Json parse(const QByteArray& text);
Json parse(const QString& text);

// The same, but a discarded value (is_discarded()) instead of the error.
Json tryParse(std::string_view text);
Json tryParse(const QByteArray& text);
Json tryParse(const QString& text);

} // namespace OutsideJson
