#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace RecordLinksDetail {
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
} // namespace RecordLinksDetail

// Pairs each field of a storage record with the entity field of the same name, so
// that an entity's deMap and its table's mapper copy the same list instead of two
// hand-written copies. Record fields are optional; an entity field may be plain, in
// which case an absent record value gives the plain type's zero (mappers fill
// defaults on the record first).
template <typename M, typename E>
class RecordLinks {
public:
    struct Link {
        std::function<void(const E&, M&)> toRecord;
        std::function<void(const M&, E&)> toEntity;
    };

    template <typename RecordMember, typename EntityMember>
    static Link link(RecordMember recordMember, EntityMember entityMember)
    {
        return Link{
            [recordMember, entityMember](const E& entity, M& record) { record.*recordMember = entity.*entityMember; },
            [recordMember, entityMember](const M& record, E& entity) {
                using Target = std::remove_cvref_t<decltype(entity.*entityMember)>;
                if constexpr (isOptional<Target>)
                    entity.*entityMember = record.*recordMember;
                else
                    entity.*entityMember = static_cast<Target>((record.*recordMember).value_or(Target{}));
            }};
    }

    explicit RecordLinks(std::vector<Link> links) : m_links(std::move(links)) {}

    int size() const { return static_cast<int>(m_links.size()); }

    M toRecord(const E& entity) const
    {
        M record{};
        for (const Link& l : m_links)
            l.toRecord(entity, record);
        return record;
    }

    void toEntity(const M& record, E& entity) const
    {
        for (const Link& l : m_links)
            l.toEntity(record, entity);
    }

private:
    template <typename T>
    static constexpr bool isOptional = RecordLinksDetail::IsOptional<T>::value;

    std::vector<Link> m_links;
};
