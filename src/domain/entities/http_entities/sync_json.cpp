#include "domain/entities/http_entities/sync_json.h"

namespace SyncWire {

namespace {

template <typename V>
V& at(void* record, std::ptrdiff_t offset)
{
    return *reinterpret_cast<V*>(static_cast<char*>(record) + offset);
}

template <typename V>
const V& at(const void* record, std::ptrdiff_t offset)
{
    return *reinterpret_cast<const V*>(static_cast<const char*>(record) + offset);
}

} // namespace

void read(void* record, const SyncJson::Json& json, const char* name, const std::vector<Key>& keys)
{
    using namespace SyncJson;
    requireObject(json, name);
    for (const Key& k : keys) {
        switch (k.kind) {
        case Kind::OptionalInt:
            at<std::optional<qint64>>(record, k.offset) = readInt(json, k.key, name);
            break;
        case Kind::OptionalReal:
            at<std::optional<double>>(record, k.offset) = readReal(json, k.key, name);
            break;
        case Kind::OptionalText:
            at<std::optional<QString>>(record, k.offset) = readText(json, k.key, name);
            break;
        case Kind::Int:
            at<qint64>(record, k.offset) = requireInt(json, k.key, name);
            break;
        case Kind::Real:
            at<double>(record, k.offset) = requireReal(json, k.key, name);
            break;
        case Kind::Text:
            at<QString>(record, k.offset) = requireText(json, k.key, name);
            break;
        case Kind::Nested:
            if (const auto it = json.find(k.key); it != json.end() && !it->is_null() && k.readNested)
                k.readNested(record, *it);
            break;
        }
    }
}

void write(const void* record, const std::vector<Key>& keys, SyncJson::Json& out)
{
    using SyncJson::write;
    out = SyncJson::Json::object();
    for (const Key& k : keys) {
        SyncJson::Json& value = out[k.key];
        switch (k.kind) {
        case Kind::OptionalInt:
            value = write(at<std::optional<qint64>>(record, k.offset));
            break;
        case Kind::OptionalReal:
            value = write(at<std::optional<double>>(record, k.offset));
            break;
        case Kind::OptionalText:
            value = write(at<std::optional<QString>>(record, k.offset));
            break;
        case Kind::Int:
            value = write(std::optional<qint64>(at<qint64>(record, k.offset)));
            break;
        case Kind::Real:
            value = write(std::optional<double>(at<double>(record, k.offset)));
            break;
        case Kind::Text:
            value = write(std::optional<QString>(at<QString>(record, k.offset)));
            break;
        case Kind::Nested:
            value = nullptr;
            if (k.writeNested)
                k.writeNested(record, value);
            break;
        }
    }
}

} // namespace SyncWire
