#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace OutsideJson {

namespace {

// Thrown by the builder at the first container too deep: it stops the parse there.
struct TooDeep { };

// Builds the value from the parser's events, as the library's own parse does, with
// the depth counted on every container's start. The values of the open containers
// wait on two stacks (list items, object members) and each container is made once,
// at its end, of its exact size: its items are moved in, never copied. (Growing an
// object in place copied its members whole at every growth, as the library's members
// cannot be moved.) Every value is placed once, so the reading is linear in the text.
class Builder {
public:
    explicit Builder(Json& root)
        : m_root(root)
    {
    }

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return put(Json(value)); }
    // Copied, not moved: the parser's buffer keeps its room for the next text.
    bool string(Json::string_t& value) { return text(value); }
    bool text(std::string_view value) { return put(Json(value)); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }

    bool end_object()
    {
        const std::size_t from = m_open.back().from;
        Json object(Json::value_t::object);
        auto& members = *object.get_ptr<Json::object_t*>();
        members.reserve(m_members.size() - from);
        for (std::size_t i = from; i < m_members.size(); ++i)
            members.emplace_back(std::move(m_members[i].first), std::move(m_members[i].second));
        m_members.resize(from);
        m_open.pop_back();
        return put(std::move(object));
    }

    bool end_array()
    {
        const auto from = std::ptrdiff_t(m_open.back().from);
        Json list(
            Json::array_t(std::make_move_iterator(m_items.begin() + from), std::make_move_iterator(m_items.end())));
        m_items.resize(std::size_t(from));
        m_open.pop_back();
        return put(std::move(list));
    }

    // A key met again keeps its first place and takes the later value, as in the
    // library's parse.
    bool key(Json::string_t& name) { return key(std::string_view(name)); }
    bool key(std::string_view name)
    {
        Open& object = m_open.back();
        const std::size_t count = m_members.size() - object.from;
        std::size_t at = m_members.size();
        if (count >= kIndexFrom) {
            std::vector<std::size_t>& table = m_indexes[m_open.size() - 1];
            if (!object.indexed || 2 * (count + 1) > table.size()) {
                reindex(object, table, 4 * (count + 1));
                object.indexed = true;
            }
            std::size_t& entry = entryOf(object, table, name);
            if (entry)
                at = object.from + entry - 1;
            else
                entry = count + 1;
        } else {
            for (std::size_t i = object.from; i < m_members.size(); ++i)
                if (m_members[i].first == name) {
                    at = i;
                    break;
                }
        }
        if (at == m_members.size())
            m_members.emplace_back(name, nullptr);
        object.slot = at;
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        throw error;
    }

private:
    // Objects of more members than this find a key through an index of their own.
    static constexpr std::size_t kIndexFrom = 16;

    // An open container: its values are those of its stack from `from` on; an
    // object's next value goes to the member at `slot`, that of its last key.
    struct Open {
        bool object;
        std::size_t from;
        std::size_t slot = 0;
        bool indexed = false; // its index is the table of its depth
    };

    // The index of an object: a table of open addressing (a power of two, at most
    // half full) of its members' places counted from 1, 0 for a free entry. The
    // entry of a key, or the free entry where it goes.
    std::size_t& entryOf(const Open& object, std::vector<std::size_t>& table, std::string_view name) const
    {
        const std::size_t mask = table.size() - 1;
        for (std::size_t i = std::hash<std::string_view> {}(name)&mask;; i = (i + 1) & mask) {
            std::size_t& entry = table[i];
            if (!entry || m_members[object.from + entry - 1].first == name)
                return entry;
        }
    }

    void reindex(const Open& object, std::vector<std::size_t>& table, std::size_t room)
    {
        std::size_t size = 64;
        while (size < room)
            size *= 2;
        table.assign(size, 0);
        for (std::size_t i = object.from; i < m_members.size(); ++i)
            entryOf(object, table, m_members[i].first) = i - object.from + 1;
    }

    // The value's place: the root, the end of the open list, or the member of the
    // open object's last key.
    bool put(Json&& value)
    {
        if (m_open.empty())
            m_root = std::move(value);
        else if (m_open.back().object)
            m_members[m_open.back().slot].second = std::move(value);
        else
            m_items.push_back(std::move(value));
        return true;
    }

    bool open(bool object)
    {
        if (int(m_open.size()) >= kMaxDepth)
            throw TooDeep {};
        m_open.push_back(Open {object, object ? m_members.size() : m_items.size()});
        return true;
    }

    Json& m_root;
    std::vector<Open> m_open;
    std::vector<Json> m_items;
    std::vector<std::pair<std::string, Json>> m_members;
    // The tables of the indexed objects, one for each depth, kept for the next.
    std::vector<std::size_t> m_indexes[kMaxDepth];
};

// Reads the text as the library's parser does (RFC 8259, strictly: UTF-8 checked,
// no comments) and gives the builder the same events in the same order, several
// times faster: the library's lexer keeps every byte read for its error messages.
// It accepts no text the library refuses. Where it stops (any fault in the text, or a
// form it leaves to the library: a byte order mark, a real out of range), read()
// says false, and the library reads the text again for its verdict and its message.
class Reader {
public:
    Reader(std::string_view text, Builder& builder)
        : m_at(text.data())
        , m_end(text.data() + text.size())
        , m_builder(builder)
    {
    }

    bool read()
    {
        skipSpace();
        if (!value())
            return false;
        skipSpace();
        return m_at == m_end;
    }

private:
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    bool value()
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{':
            return object();
        case '[':
            return array();
        case '"': {
            std::string_view text;
            return string(text) && m_builder.text(text);
        }
        case 't':
            return literal("true") && m_builder.boolean(true);
        case 'f':
            return literal("false") && m_builder.boolean(false);
        case 'n':
            return literal("null") && m_builder.null();
        default:
            return number();
        }
    }

    bool literal(std::string_view word)
    {
        if (std::size_t(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    // The builder's depth check ends the descent: no more than kMaxDepth calls deep.
    bool object()
    {
        ++m_at;
        m_builder.start_object(std::size_t(-1));
        skipSpace();
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
            return m_builder.end_object();
        }
        for (;;) {
            std::string_view name;
            if (m_at == m_end || *m_at != '"' || !string(name))
                return false;
            m_builder.key(name);
            skipSpace();
            if (m_at == m_end || *m_at != ':')
                return false;
            ++m_at;
            skipSpace();
            if (!value())
                return false;
            skipSpace();
            if (m_at == m_end)
                return false;
            if (*m_at == '}') {
                ++m_at;
                return m_builder.end_object();
            }
            if (*m_at != ',')
                return false;
            ++m_at;
            skipSpace();
        }
    }

    bool array()
    {
        ++m_at;
        m_builder.start_array(std::size_t(-1));
        skipSpace();
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            return m_builder.end_array();
        }
        for (;;) {
            if (!value())
                return false;
            skipSpace();
            if (m_at == m_end)
                return false;
            if (*m_at == ']') {
                ++m_at;
                return m_builder.end_array();
            }
            if (*m_at != ',')
                return false;
            ++m_at;
            skipSpace();
        }
    }

    // An integer is signed when written with a minus, else unsigned; one out of the
    // 64 bits is a real, as in the library. Reals are read correctly rounded, as the
    // library's strtod reads them.
    bool number()
    {
        const char* const start = m_at;
        if (*m_at == '-')
            ++m_at;
        if (m_at == m_end || !digit(*m_at))
            return false;
        if (*m_at == '0')
            ++m_at;
        else
            while (m_at != m_end && digit(*m_at))
                ++m_at;
        bool integer = true;
        if (m_at != m_end && *m_at == '.') {
            integer = false;
            ++m_at;
            if (m_at == m_end || !digit(*m_at))
                return false;
            while (m_at != m_end && digit(*m_at))
                ++m_at;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            integer = false;
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (m_at == m_end || !digit(*m_at))
                return false;
            while (m_at != m_end && digit(*m_at))
                ++m_at;
        }
        if (integer) {
            if (*start == '-') {
                std::int64_t value = 0;
                const auto [end, error] = std::from_chars(start, m_at, value);
                if (error == std::errc() && end == m_at)
                    return m_builder.number_integer(value);
            } else {
                std::uint64_t value = 0;
                const auto [end, error] = std::from_chars(start, m_at, value);
                if (error == std::errc() && end == m_at)
                    return m_builder.number_unsigned(value);
            }
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, m_at, value);
        if (error != std::errc() || end != m_at || !std::isfinite(value))
            return false;
        return m_builder.number_float(value, {});
    }

    // A text without escapes is a view of the input; one with escapes is decoded
    // into a buffer, valid until the next text.
    bool string(std::string_view& text)
    {
        ++m_at;
        const char* const start = m_at;
        for (;;) {
            if (m_at == m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                text = std::string_view(start, std::size_t(m_at - start));
                ++m_at;
                return true;
            }
            if (c == '\\')
                break;
            if (c < 0x20)
                return false;
            if (c < 0x80)
                ++m_at;
            else if (!letter())
                return false;
        }
        m_buffer.assign(start, m_at);
        for (;;) {
            if (m_at == m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                text = m_buffer;
                ++m_at;
                return true;
            }
            if (c == '\\') {
                if (!escape())
                    return false;
                continue;
            }
            if (c < 0x20)
                return false;
            const char* const from = m_at;
            if (c < 0x80)
                ++m_at;
            else if (!letter())
                return false;
            m_buffer.append(from, m_at);
        }
    }

    // One letter of more than one byte, checked as the library checks it (RFC 3629:
    // no overlong forms, no surrogates, nothing past U+10FFFF).
    bool letter()
    {
        const auto* p = reinterpret_cast<const unsigned char*>(m_at);
        const auto left = std::size_t(m_end - m_at);
        const auto follows = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
            return i < left && p[i] >= low && p[i] <= high;
        };
        const unsigned char c = p[0];
        std::size_t length = 0;
        if (c >= 0xC2 && c <= 0xDF)
            length = follows(1) ? 2 : 0;
        else if (c == 0xE0)
            length = follows(1, 0xA0) && follows(2) ? 3 : 0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            length = follows(1) && follows(2) ? 3 : 0;
        else if (c == 0xED)
            length = follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
        else if (c == 0xF0)
            length = follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
        else if (c >= 0xF1 && c <= 0xF3)
            length = follows(1) && follows(2) && follows(3) ? 4 : 0;
        else if (c == 0xF4)
            length = follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
        m_at += length;
        return length != 0;
    }

    int hex4()
    {
        if (m_end - m_at < 4)
            return -1;
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_at++;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= c - '0';
            else if (c >= 'a' && c <= 'f')
                value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value |= c - 'A' + 10;
            else
                return -1;
        }
        return value;
    }

    // An escape into the buffer; two escaped surrogates make one letter, a lone one is a fault.
    bool escape()
    {
        ++m_at;
        if (m_at == m_end)
            return false;
        const char c = *m_at++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            m_buffer += c;
            return true;
        case 'b':
            m_buffer += '\b';
            return true;
        case 'f':
            m_buffer += '\f';
            return true;
        case 'n':
            m_buffer += '\n';
            return true;
        case 'r':
            m_buffer += '\r';
            return true;
        case 't':
            m_buffer += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        int code = hex4();
        if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF))
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u')
                return false;
            m_at += 2;
            const int low = hex4();
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        const auto byte = [this](int b) { m_buffer += static_cast<char>(b); };
        if (code < 0x80) {
            byte(code);
        } else if (code < 0x800) {
            byte(0xC0 | (code >> 6));
            byte(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            byte(0xE0 | (code >> 12));
            byte(0x80 | ((code >> 6) & 0x3F));
            byte(0x80 | (code & 0x3F));
        } else {
            byte(0xF0 | (code >> 18));
            byte(0x80 | ((code >> 12) & 0x3F));
            byte(0x80 | ((code >> 6) & 0x3F));
            byte(0x80 | (code & 0x3F));
        }
        return true;
    }

    const char* m_at;
    const char* const m_end;
    Builder& m_builder;
    std::string m_buffer;
};

} // namespace

Json parse(std::string_view text)
{
    try {
        {
            Json result;
            Builder builder(result);
            // A byte order mark is the library's to skip.
            if ((text.empty() || text.front() != '\xEF') && Reader(text, builder).read())
                return result;
        }
        Json result;
        Builder builder(result);
        Json::sax_parse(text.begin(), text.end(), &builder);
        return result;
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
