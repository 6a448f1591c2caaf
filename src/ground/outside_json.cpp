#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OutsideJson {

namespace {

// Thrown by the builder at the first container too deep: it stops the parse there.
struct TooDeep { };

// Builds the value from the parser's events, as the library's own parse does, with
// the depth counted on every container's start. Every value is placed once, so the
// reading is linear in the text: the library's callback parse, which checked the
// depth before, scanned the whole parent list at each object's end.
class Builder {
public:
    explicit Builder(Json& root)
        : m_root(root)
    {
    }

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(Json::number_integer_t value) { return put(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return put(value); }
    bool string(Json::string_t& value) { return put(std::move(value)); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // A key met again keeps its first place and takes the later value, as in the
    // library's parse.
    bool key(Json::string_t& name)
    {
        Open& object = m_open.back();
        auto& members = *object.value->get_ptr<Json::object_t*>();
        if (!object.index && members.size() >= kIndexFrom) {
            object.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < members.size(); ++i)
                object.index->emplace(member(members, i).first, i);
        }
        std::size_t at = members.size();
        if (object.index) {
            const auto [found, added] = object.index->try_emplace(name, at);
            at = found->second;
        } else {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (member(members, i).first == name) {
                    at = i;
                    break;
                }
        }
        if (at == members.size())
            members.emplace_back(std::move(name), nullptr);
        m_slot = &member(members, at).second;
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

    // The members are a list of pairs in the order written; the map's own [] takes a key.
    static Json::object_t::value_type& member(Json::object_t& members, std::size_t i)
    {
        return *(members.begin() + std::ptrdiff_t(i));
    }

    struct Open {
        Json* value;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };

    // The new value's place: the root, the end of the open list, or the slot of the
    // open object's last key. A container stays where it is put while it is open:
    // its parent grows only after it closes.
    Json* place(Json&& value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json& parent = *m_open.back().value;
        if (parent.is_array()) {
            auto& items = *parent.get_ptr<Json::array_t*>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *m_slot = std::move(value);
        return m_slot;
    }

    bool put(Json&& value)
    {
        place(std::move(value));
        return true;
    }

    bool open(Json&& container)
    {
        if (int(m_open.size()) >= kMaxDepth)
            throw TooDeep {};
        m_open.push_back(Open {place(std::move(container)), nullptr});
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    Json& m_root;
    std::vector<Open> m_open;
    Json* m_slot = nullptr;
};

} // namespace

Json parse(std::string_view text)
{
    Json result;
    Builder builder(result);
    try {
        Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const TooDeep&) {
        throw Error("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
    } catch (const Json::exception& e) {
        throw Error(std::string("not JSON (") + e.what() + ")");
    }
    return result;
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
