#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

using AiJson = nlohmann::ordered_json;

// Whether a call only reads (answered at once from the local database) or asks for
// changes (previewed, confirmed by the user, then applied).
enum class AiToolKind { read, write };

// One call the model asks the client to run.
struct AiToolCall {
    QString id;
    QString name;
    AiToolKind kind = AiToolKind::write;
    AiJson arguments = AiJson::object(); // always an object

    // From one element of a reply's "tool_calls": "id" and "name" as text (empty when
    // absent), read only for "kind" exactly "read", arguments only when an object.
    static AiToolCall fromJson(const AiJson& json);
    AiJson toJson() const; // {"id", "name", "kind", "args"} for the log

    // Argument readers, each by argument name:
    // the value's text form, trimmed; none when absent, null or blank.
    std::optional<QString> str(const char* name) const;
    // an integer as it is, another number truncated towards zero, a decimal integer
    // text; none for anything else (and for numbers out of range).
    std::optional<qint64> integer(const char* name) const;
    // a number, or a text with "," read as "." ; none for anything else and for
    // values that are not finite.
    std::optional<double> number(const char* name) const;
    // true/false as they are, a number not 0, a text exactly "true" or "1" (any other
    // text is false); none for anything else.
    std::optional<bool> boolean(const char* name) const;

private:
    const AiJson* find(const char* name) const;
};

// The answer to one call: on the wire {"tool_call_id": …, "content": {…}}.
struct AiToolResult {
    QString toolCallId;
    AiJson content = AiJson::object();

    AiJson toJson() const;
};

// A text value from JSON as text: a text as it is, null as the empty text, anything
// else as its JSON text.
QString aiJsonText(const AiJson& value);
