#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
        if (!object.index && count >= kIndexFrom) {
            object.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = object.from; i < m_members.size(); ++i)
                object.index->emplace(m_members[i].first, i);
        }
        std::size_t at = m_members.size();
        if (object.index) {
            const auto [found, added] = object.index->try_emplace(std::string(name), at);
            at = found->second;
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
        std::size_t slot;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };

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
        m_open.push_back(Open {object, object ? m_members.size() : m_items.size(), 0, nullptr});
        return true;
    }

    Json& m_root;
    std::vector<Open> m_open;
    std::vector<Json> m_items;
    std::vector<std::pair<std::string, Json>> m_members;
};

} // namespace

Json parse(std::string_view text)
{
    try {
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
