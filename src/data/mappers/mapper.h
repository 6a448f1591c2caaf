#pragma once

#include <QList>

#include <optional>
#include <utility>

// Turns a storage record into an entity; an absent record may map to an entity of
// defaults or to nothing. mapList drops the records that map to nothing.
template <typename M, typename E>
class Mapper {
public:
    virtual ~Mapper() = default;
    virtual std::optional<E> map(const std::optional<M>& record) const = 0;

    QList<E> mapList(const std::optional<QList<M>>& records) const
    {
        QList<E> entities;
        if (!records)
            return entities;
        entities.reserve(records->size());
        for (const M& record : *records)
            if (std::optional<E> entity = map(record))
                entities.push_back(std::move(*entity));
        return entities;
    }
};

// The mapper of a table whose entity holds the record's fields: absent values take
// the definition's defaults, and the entity is built from the filled fields. An
// absent record maps to an entity of defaults only (plain fields included).
template <typename E>
class RecordMapper : public Mapper<typename E::Fields, E> {
public:
    using Fields = typename E::Fields;
    std::optional<E> map(const std::optional<Fields>& record) const override { return mapOne(record); }
    E mapOne(const std::optional<Fields>& record) const
    {
        const auto& definition = Fields::definition();
        return E(definition.withDefaults(record ? *record : definition.blank()));
    }
    // A record read for this mapping alone (a list's row) is moved in, not copied.
    E mapOne(Fields&& record) const { return E(Fields::definition().withDefaults(std::move(record))); }
};
