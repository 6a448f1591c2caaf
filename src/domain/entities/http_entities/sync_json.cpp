#include "domain/entities/http_entities/sync_json.h"

#include <cmath>

namespace SyncWire {

namespace {

// A stored date travels as text: the descriptions give such a key a text field of
// its own, so no key holds a date.
[[noreturn]] void noDateOnTheWire(const char* key)
{
    throw std::logic_error(std::string("a date field on the wire: ") + key);
}

} // namespace

// Finds the keys of a record in their written order: a key that comes where the last
// one ended is found at once, so reading an object written by our own writers takes
// one pass; a key elsewhere is looked up. Null values count as missing.
class KeyCursor {
public:
    explicit KeyCursor(const SyncJson::Json& object)
        : m_object(object)
        , m_next(object.begin())
    {
    }

    const SyncJson::Json* find(const char* key)
    {
        auto found = m_next;
        if (found == m_object.end() || found.key() != key)
            found = m_object.find(key);
        if (found == m_object.end())
            return nullptr;
        m_next = std::next(found);
        return found->is_null() ? nullptr : &*found;
    }

private:
    const SyncJson::Json& m_object;
    SyncJson::Json::const_iterator m_next;
};

void read(void* record, const SyncJson::Json& json, const char* name, const std::vector<Key>& keys)
{
    using namespace SyncJson;
    requireObject(json, name);
    KeyCursor cursor(json);
    for (const Key& k : keys) {
        const Json* value = cursor.find(k.key);
        if (k.nested) {
            if (value && k.readNested)
                k.readNested(record, *value);
            continue;
        }
        visitValueKind(k.kind, [&]<typename Field>(std::type_identity<Field>) {
            using V = typename FieldValue<Field>::type;
            if constexpr (std::is_same_v<V, DateTimeValue>) {
                noDateOnTheWire(k.key);
            } else {
                std::optional<V> read;
                if constexpr (std::is_same_v<V, qint64>)
                    read = JsonKeys::intValue(value, k.key, name);
                else if constexpr (std::is_same_v<V, double>)
                    read = JsonKeys::realValue(value, k.key, name);
                else
                    read = JsonKeys::textValue(value, k.key, name);
                Field& field = fieldAt<Field>(record, k.offset);
                if constexpr (FieldValue<Field>::optional) {
                    field = std::move(read);
                } else {
                    if (!read) {
                        // Missing: the shared reader names the key and throws.
                        if constexpr (std::is_same_v<V, qint64>)
                            requireInt(json, k.key, name);
                        else if constexpr (std::is_same_v<V, double>)
                            requireReal(json, k.key, name);
                        else
                            requireText(json, k.key, name);
                    }
                    field = std::move(*read);
                }
            }
        });
    }
}

void rethrowAt(const RecordReadError& error, const std::string& place)
{
    const std::string message = error.what();
    const std::size_t colon = message.find(": ");
    const std::string reason = colon == std::string::npos ? message : message.substr(colon + 2);
    const std::string key = error.key().empty() ? place : place + "." + error.key();
    throw RecordReadError(key + ": " + reason, key, error.value());
}

void write(const void* record, const std::vector<Key>& keys, SyncJson::Json& out, const char* name)
{
    out = SyncJson::Json::object();
    // Room for every key first: a growing object copies its members whole (they
    // cannot be moved), the nested lists written before included.
    out.get_ptr<SyncJson::Json::object_t*>()->reserve(keys.size());
    for (const Key& k : keys) {
        SyncJson::Json& value = out[k.key];
        if (k.nested) {
            value = nullptr;
            if (k.writeNested)
                k.writeNested(record, value);
            continue;
        }
        visitValueKind(k.kind, [&]<typename Field>(std::type_identity<Field>) {
            using V = typename FieldValue<Field>::type;
            if constexpr (std::is_same_v<V, DateTimeValue>)
                noDateOnTheWire(k.key);
            else {
                std::optional<V> field;
                if constexpr (FieldValue<Field>::optional)
                    field = fieldAt<Field>(record, k.offset);
                else
                    field = fieldAt<Field>(record, k.offset);
                if constexpr (std::is_same_v<V, double>) {
                    if (field && !std::isfinite(*field))
                        throw SyncWriteError(std::string(name) + "." + k.key + ": not a finite number");
                }
                value = SyncJson::write(field);
            }
        });
    }
}

} // namespace SyncWire
