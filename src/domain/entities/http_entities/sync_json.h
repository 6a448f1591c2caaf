#pragma once

#include "core/helpers/json_keys.h"
#include "domain/entities/record_definition.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <list>
#include <optional>
#include <string>
#include <stdexcept>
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
// when the key is present and not null; `write` gives what toJson writes (null
// when there is no writer).
template <typename T>
struct SyncNested {
    void (*read)(T& record, const SyncJson::Json& value) = nullptr;
    SyncJson::Json (*write)(const T& record) = nullptr;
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

// The one description of a server record: drives reading it from JSON and writing
// it back with the same keys in the same order (absent values as null).
template <typename T>
class SyncRecordDescription {
public:
    SyncRecordDescription(const char* record, std::vector<SyncField<T>> fields)
        : m_record(record), m_fields(std::move(fields))
    {
    }

    // The keys a table's definition gives its columns, merged by order with the keys
    // of the record's own (fields that differ from the columns: text dates, required
    // keys, nested records).
    template <typename F>
    SyncRecordDescription(const char* record, const RecordDefinition<F>& definition,
                          std::vector<std::pair<int, SyncField<T>>> own = {})
        : m_record(record)
    {
        static_assert(std::is_base_of_v<F, T>);
        std::vector<std::pair<int, SyncField<T>>> fields = std::move(own);
        for (const Column<F>* c : definition.wireColumns()) {
            const char* key = c->wire.key;
            if (!key) {
                m_keys.push_back(c->name.toStdString());
                key = m_keys.back().c_str();
            }
            std::visit(
                [&](auto member) {
                    if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
                        using V = std::remove_cvref_t<decltype(std::declval<F&>().*member)>;
                        if constexpr (std::is_constructible_v<typename SyncField<T>::Member, V T::*>)
                            fields.push_back({c->wire.order, SyncField<T>{key, static_cast<V T::*>(member)}});
                        else
                            throw std::logic_error("a stored date travels as text: give it a field of its own");
                    }
                },
                c->member);
        }
        std::stable_sort(fields.begin(), fields.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& f : fields)
            m_fields.push_back(std::move(f.second));
    }

    const char* record() const { return m_record; }
    const std::vector<SyncField<T>>& fields() const { return m_fields; }

    T fromJson(const SyncJson::Json& json) const
    {
        SyncJson::requireObject(json, m_record);
        T value{};
        for (const auto& f : m_fields)
            std::visit(
                [&](auto member) {
                    if constexpr (std::is_same_v<decltype(member), SyncNested<T>>) {
                        if (const auto it = json.find(f.key); it != json.end() && !it->is_null())
                            member.read(value, *it);
                    } else {
                        read(value.*member, json, f.key);
                    }
                },
                f.member);
        return value;
    }

    SyncJson::Json toJson(const T& value) const
    {
        SyncJson::Json json = SyncJson::Json::object();
        for (const auto& f : m_fields)
            std::visit(
                [&](auto member) {
                    if constexpr (std::is_same_v<decltype(member), SyncNested<T>>)
                        json[f.key] = member.write ? member.write(value) : SyncJson::Json(nullptr);
                    else
                        json[f.key] = writeValue(value.*member);
                },
                f.member);
        return json;
    }

private:
    void read(std::optional<qint64>& out, const SyncJson::Json& j, const char* key) const { out = SyncJson::readInt(j, key, m_record); }
    void read(std::optional<double>& out, const SyncJson::Json& j, const char* key) const { out = SyncJson::readReal(j, key, m_record); }
    void read(std::optional<QString>& out, const SyncJson::Json& j, const char* key) const { out = SyncJson::readText(j, key, m_record); }
    void read(qint64& out, const SyncJson::Json& j, const char* key) const { out = SyncJson::requireInt(j, key, m_record); }
    void read(double& out, const SyncJson::Json& j, const char* key) const { out = SyncJson::requireReal(j, key, m_record); }
    void read(QString& out, const SyncJson::Json& j, const char* key) const { out = SyncJson::requireText(j, key, m_record); }

    template <typename V>
    static SyncJson::Json writeValue(const std::optional<V>& v) { return SyncJson::write(v); }
    template <typename V>
    static SyncJson::Json writeValue(const V& v) { return SyncJson::write(std::optional<V>(v)); }

    const char* m_record;
    std::list<std::string> m_keys; // column names used as keys (stable addresses)
    std::vector<SyncField<T>> m_fields;
};
