#include "domain/entities/http_entities/sync_json.h"

namespace SyncWire {

namespace {

// A stored date travels as text: the descriptions give such a key a text field of
// its own, so no key holds a date.
[[noreturn]] void noDateOnTheWire(const char* key)
{
    throw std::logic_error(std::string("a date field on the wire: ") + key);
}

} // namespace

void read(void* record, const SyncJson::Json& json, const char* name, const std::vector<Key>& keys)
{
    using namespace SyncJson;
    requireObject(json, name);
    for (const Key& k : keys) {
        if (k.nested) {
            if (const auto it = json.find(k.key); it != json.end() && !it->is_null() && k.readNested)
                k.readNested(record, *it);
            continue;
        }
        visitValueKind(k.kind, [&]<typename Field>(std::type_identity<Field>) {
            using V = typename FieldValue<Field>::type;
            if constexpr (std::is_same_v<V, DateTimeValue>) {
                noDateOnTheWire(k.key);
            } else if constexpr (FieldValue<Field>::optional) {
                Field& field = fieldAt<Field>(record, k.offset);
                if constexpr (std::is_same_v<V, qint64>)
                    field = readInt(json, k.key, name);
                else if constexpr (std::is_same_v<V, double>)
                    field = readReal(json, k.key, name);
                else
                    field = readText(json, k.key, name);
            } else {
                Field& field = fieldAt<Field>(record, k.offset);
                if constexpr (std::is_same_v<V, qint64>)
                    field = requireInt(json, k.key, name);
                else if constexpr (std::is_same_v<V, double>)
                    field = requireReal(json, k.key, name);
                else
                    field = requireText(json, k.key, name);
            }
        });
    }
}

void write(const void* record, const std::vector<Key>& keys, SyncJson::Json& out)
{
    out = SyncJson::Json::object();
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
            else if constexpr (FieldValue<Field>::optional)
                value = SyncJson::write(fieldAt<Field>(record, k.offset));
            else
                value = SyncJson::write(std::optional<Field>(fieldAt<Field>(record, k.offset)));
        });
    }
}

} // namespace SyncWire
