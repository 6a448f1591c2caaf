#pragma once

#include <QList>

#include <optional>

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
