/*
 * Reads the model's tool calls from JSON and gives their arguments to callers as typed optionals.
 * fromJson never rejects a malformed element; it falls back to defaults, and the doubt surfaces
 * later as an empty id or an absent argument. The typed readers all go through find(), which makes
 * a missing key and a null look the same, and then convert leniently because a number or flag may
 * arrive as text.
 */
#include "domain/entities/ai/ai_tool_call.h"

#include <cmath>
#include <limits>

namespace {

QString fromStd(const std::string& text)
{
    // The explicit size keeps text after an embedded NUL character, which a plain C string
    // conversion would cut off.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<qint64> truncated(double value)
{
    // This test must come first: NaN fails both range comparisons below and would reach the cast,
    // where the result is undefined.
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    // The largest double below 2^63 fits; 2^63 itself does not.
    if (whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
        return std::nullopt;
    // Drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    return static_cast<qint64>(whole);
}

} // namespace

QString aiJsonText(const AiJson& value)
{
    // Strings are taken directly because dump() would wrap them in quotes and escape them.
    if (value.is_string())
        return fromStd(value.get_ref<const std::string&>());
    if (value.is_null())
        return QString();
    // The replace handler puts a substitute character in place of invalid UTF-8; the default
    // handler would throw. Indent -1 keeps the text on one line.
    return QString::fromStdString(value.dump(-1, ' ', false, AiJson::error_handler_t::replace));
}

AiToolCall AiToolCall::fromJson(const AiJson& json)
{
    AiToolCall call;
    if (!json.is_object())
        return call;
    if (auto it = json.find("id"); it != json.end())
        call.id = aiJsonText(*it);
    if (auto it = json.find("name"); it != json.end())
        call.name = aiJsonText(*it);
    // A missing, misspelt or non-text kind stays write, so an unclear call is treated as one that
    // asks for changes.
    if (auto it = json.find("kind"); it != json.end() && it->is_string() && it->get_ref<const std::string&>() == "read")
        call.kind = AiToolKind::read;
    if (auto it = json.find("arguments"); it != json.end() && it->is_object())
        call.arguments = *it;
    return call;
}

AiJson AiToolCall::toJson() const
{
    AiJson json = AiJson::object();
    json["id"] = id.toStdString();
    json["name"] = name.toStdString();
    json["kind"] = kind == AiToolKind::read ? "read" : "write";
    // The key differs from the "arguments" that fromJson reads, so this object does not read back
    // as the same call.
    json["args"] = arguments;
    return json;
}

const AiJson* AiToolCall::find(const char* name) const
{
    if (!arguments.is_object())
        return nullptr;
    auto it = arguments.find(name);
    if (it == arguments.end() || it->is_null())
        return nullptr;
    // Points into arguments, so it must not be kept past a change to them or the life of the call.
    return &*it;
}

std::optional<QString> AiToolCall::str(const char* name) const
{
    const AiJson* value = find(name);
    if (!value)
        return std::nullopt;
    const QString text = aiJsonText(*value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<qint64> AiToolCall::integer(const char* name) const
{
    const AiJson* value = find(name);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer()) {
        // Unsigned values also count as integers, so they are checked here first: 2^63 would
        // otherwise turn negative in qint64.
        if (value->is_number_unsigned()) {
            const auto raw = value->get<std::uint64_t>();
            if (raw > std::uint64_t(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            return qint64(raw);
        }
        return value->get<qint64>();
    }
    if (value->is_number_float())
        return truncated(value->get<double>());
    if (value->is_string()) {
        bool ok = false;
        // Only whole decimal text passes: " 12 " gives 12, but "12.5" gives none although the JSON
        // number 12.5 gives 12.
        const qint64 parsed = aiJsonText(*value).trimmed().toLongLong(&ok, 10);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

std::optional<double> AiToolCall::number(const char* name) const
{
    const AiJson* value = find(name);
    if (!value)
        return std::nullopt;
    if (value->is_number()) {
        const double number = value->get<double>();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value->is_string()) {
        QString text = aiJsonText(*value).trimmed();
        // "12,5" reads as 12.5. A comma used for thousands is not understood: "1,234" becomes
        // 1.234, and "1,234.5" has two points and gives none.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double parsed = text.toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

std::optional<bool> AiToolCall::boolean(const char* name) const
{
    const AiJson* value = find(name);
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0.0;
    if (value->is_string()) {
        // Compared untrimmed and with case, unlike the other readers, so "True" and " true" are
        // both false rather than absent.
        const std::string& text = value->get_ref<const std::string&>();
        return text == "true" || text == "1";
    }
    return std::nullopt;
}

AiJson AiToolResult::toJson() const
{
    AiJson json = AiJson::object();
    json["tool_call_id"] = toolCallId.toStdString();
    json["content"] = content;
    return json;
}
