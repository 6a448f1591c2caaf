#pragma once

#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/record_definition.h"
#include "domain/entities/value_kind.h"
#include "ground/json_keys.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// A server record that cannot be read: not an object, a value of the wrong kind,
// or a key that must be present is missing. The message names record and key.
using SyncReadError = RecordReadError;

// The reading rules of WireJson, under the names the record descriptions use.
namespace SyncJson {

using Json = JsonKeys::Json;
using JsonKeys::readInt;
using JsonKeys::readReal;
using JsonKeys::readText;
using JsonKeys::requireInt;
using JsonKeys::requireObject;
using JsonKeys::requireReal;
using JsonKeys::requireText;
using JsonKeys::write;

} // namespace SyncJson

// A key of a server record that holds a record of its own: `read` gets the value
// when the key is present and not null; `write` fills what toJson writes (left null
// when there is no writer).
template <typename T>
struct SyncNested {
    void (*read)(T& record, const SyncJson::Json& value) = nullptr;
    void (*write)(const T& record, SyncJson::Json& out) = nullptr;
};

// One key of a server record. Optional members may be missing or null; plain
// members must be present.
template <typename T>
struct SyncField {
    using Member = std::variant<std::optional<qint64> T::*, std::optional<double> T::*, std::optional<QString> T::*,
        qint64 T::*, double T::*, QString T::*, SyncNested<T>>;
    const char* key;
    Member member;
};

// The part of reading and writing a server record that does not depend on its type,
// compiled once: each key with the kind of its member and the member's place in the
// record.
namespace SyncWire {
struct Key {
    const char* key = nullptr;
    bool nested = true; // a record of its own, read and written by the two functions below
    ValueKind kind = ValueKind::OptionalInt;
    std::ptrdiff_t offset = 0;
    std::function<void(void*, const SyncJson::Json&)> readNested;
    std::function<void(const void*, SyncJson::Json&)> writeNested;
};
void read(void* record, const SyncJson::Json& json, const char* name, const std::vector<Key>& keys);
// Throws SyncWriteError on a real that is not finite (JSON has no form for it).
void write(const void* record, const std::vector<Key>& keys, SyncJson::Json& out, const char* name);

// A read error of an enclosed record, named by its place in the enclosing one:
// "rooms[0]" and "SyncHoleEntity.length: expected a number" give
// "rooms[0].length: expected a number".
[[noreturn]] void rethrowAt(const RecordReadError& error, const std::string& place);

// Reads a list under `key` (present and not null: the nested readers call these).
// The entries must be objects; `Nulls` says what a null entry becomes.
enum class Nulls { kept, dropped, refused };
template <typename R>
std::vector<std::optional<R>> readEntries(const SyncJson::Json& value, const char* key, const char* name, Nulls nulls)
{
    if (!value.is_array())
        throw RecordReadError(std::string(name) + "." + key + ": expected a list, got " + value.type_name(), key);
    std::vector<std::optional<R>> list;
    list.reserve(value.size());
    std::size_t index = 0;
    for (const SyncJson::Json& entry : value) {
        const std::string place = std::string(key) + "[" + std::to_string(index++) + "]";
        if (entry.is_null()) {
            if (nulls == Nulls::refused)
                throw RecordReadError(place + ": expected an object, got null", place);
            if (nulls == Nulls::kept)
                list.emplace_back(std::nullopt);
            continue;
        }
        try {
            list.emplace_back(R::fromJson(entry));
        } catch (const RecordReadError& e) {
            rethrowAt(e, place);
        }
    }
    return list;
}

// Writes a list of records (absent: null; a null entry: null).
template <typename R>
void writeEntries(const std::optional<std::vector<std::optional<R>>>& list, SyncJson::Json& out)
{
    if (!list)
        return;
    out = SyncJson::Json::array();
    out.get_ptr<SyncJson::Json::array_t*>()->reserve(list->size());
    for (const std::optional<R>& entry : *list)
        out.push_back(entry ? entry->toJson() : SyncJson::Json(nullptr));
}
template <typename R>
void writeEntries(const std::optional<std::vector<R>>& list, SyncJson::Json& out)
{
    if (!list)
        return;
    out = SyncJson::Json::array();
    out.get_ptr<SyncJson::Json::array_t*>()->reserve(list->size());
    for (const R& entry : *list)
        out.push_back(entry.toJson());
}

// Without the null entries (a list that drops them).
template <typename R>
std::vector<R> withoutNulls(std::vector<std::optional<R>> list)
{
    std::vector<R> kept;
    kept.reserve(list.size());
    for (std::optional<R>& entry : list)
        if (entry)
            kept.push_back(std::move(*entry));
    return kept;
}
} // namespace SyncWire

// The one description of a server record: drives reading it from JSON and writing
// it back with the same keys in the same order (absent values as null).
template <typename T>
class SyncRecordDescription {
public:
    SyncRecordDescription(const char* record, std::vector<SyncField<T>> fields)
        : m_record(record)
        , m_fields(std::move(fields))
    {
        buildKeys();
    }

    // The keys a table's definition gives its columns, merged by order with the keys
    // of the record's own (fields that differ from the columns: text dates, required
    // keys, nested records).
    template <typename F>
    SyncRecordDescription(
        const char* record, const RecordDefinition<F>& definition, std::vector<std::pair<int, SyncField<T>>> own = {})
        : m_record(record)
    {
        static_assert(std::is_base_of_v<F, T>);
        std::vector<std::pair<int, SyncField<T>>> fields = std::move(own);
        for (const Column<F>* c : definition.wireColumns()) {
            const char* key = c->wire.key;
            if (!key) {
                m_names.push_back(c->name.toStdString());
                key = m_names.back().c_str();
            }
            std::visit(
                [&](auto member) {
                    if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
                        using V = std::remove_cvref_t<decltype(std::declval<F&>().*member)>;
                        if constexpr (std::is_constructible_v<typename SyncField<T>::Member, V T::*>)
                            fields.push_back({c->wire.order, SyncField<T> {key, static_cast<V T::*>(member)}});
                        else
                            throw std::logic_error("a stored date travels as text: give it a field of its own");
                    }
                },
                c->member);
        }
        std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& f : fields)
            m_fields.push_back(std::move(f.second));
        buildKeys();
    }

    const char* record() const { return m_record; }
    const std::vector<SyncField<T>>& fields() const { return m_fields; }

    T fromJson(const SyncJson::Json& json) const
    {
        T value {};
        SyncWire::read(&value, json, m_record, m_keys);
        return value;
    }

    SyncJson::Json toJson(const T& value) const
    {
        SyncJson::Json json;
        SyncWire::write(&value, m_keys, json, m_record);
        return json;
    }

private:
    void buildKeys()
    {
        const T probe {};
        const auto* base = reinterpret_cast<const char*>(&probe);
        for (const SyncField<T>& f : m_fields) {
            SyncWire::Key key;
            key.key = f.key;
            std::visit(
                [&](auto member) {
                    if constexpr (std::is_same_v<decltype(member), SyncNested<T>>) {
                        if (member.read)
                            key.readNested = [read = member.read](
                                                 void* r, const SyncJson::Json& j) { read(*static_cast<T*>(r), j); };
                        if (member.write)
                            key.writeNested = [write = member.write](const void* r, SyncJson::Json& out) {
                                write(*static_cast<const T*>(r), out);
                            };
                    } else {
                        using V = std::remove_cvref_t<decltype(probe.*member)>;
                        key.nested = false;
                        key.kind = valueKindOf<V>();
                        key.offset = reinterpret_cast<const char*>(&(probe.*member)) - base;
                    }
                },
                f.member);
            m_keys.push_back(std::move(key));
        }
    }

    const char* m_record;
    std::list<std::string> m_names; // column names used as keys (stable addresses)
    std::vector<SyncField<T>> m_fields;
    std::vector<SyncWire::Key> m_keys;
};
