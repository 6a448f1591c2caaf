/*
 * Compares, hashes and classifies sync states held in a variant. The visitors pick the overload or
 * branch by the class held, and the complete family is handled through its common base.
 */
#include "bloc/sync/bloc/sync_state.h"

#include <QHashFunctions>

#include <functional>
#include <type_traits>

namespace {
std::size_t combine(std::size_t seed, std::size_t value)
{
    // The shifts of the seed make the result depend on order, so swapping two field values
    // normally changes the hash.
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t hashFields(const SyncInitialState&)
{
    return 0;
}
std::size_t hashFields(const SyncLoadingState& s)
{
    std::size_t h = qHash(s.message);
    // A fixed value stands for missing progress, as an empty optional must not be dereferenced.
    h = combine(h, s.progress ? std::hash<double> {}(*s.progress) : 0x51ed);
    return combine(h, std::size_t(s.syncType));
}
std::size_t hashFields(const SyncProgressState& s)
{
    std::size_t h = std::size_t(s.syncType);
    h = combine(h, std::hash<double> {}(s.progress));
    h = combine(h, qHash(s.message));
    h = combine(h, std::size_t(s.processed));
    return combine(h, std::size_t(s.total));
}
std::size_t hashFields(const SyncErrorState& s)
{
    std::size_t h = qHash(s.message);
    h = combine(h, std::size_t(s.syncType));
    h = combine(h, s.isRetryable ? 1 : 0);
    return combine(h, std::size_t(s.retryCount));
}
// Also takes the subclasses, through their base. Their lists and failure text are left out, so
// states differing only there share a hash while equality still tells them apart.
std::size_t hashFields(const SyncCompleteState& s)
{
    std::size_t h = std::size_t(s.syncType);
    h = combine(h, std::size_t(s.totalProcessed));
    return combine(h, std::hash<std::int64_t> {}(s.durationUs));
}
} // namespace

bool syncStatesEqual(const SyncState& a, const SyncState& b)
{
    return a == b; // the variant compares the class first, then the class's fields
}

std::size_t syncStateHash(const SyncState& state)
{
    // The index separates classes with equal fields, such as SyncProjectState (5) and
    // SyncPushState (6).
    return combine(state.index(), std::visit([](const auto& s) { return hashFields(s); }, state));
}

QString syncStateName(const SyncState& state)
{
    return std::visit([](const auto& s) { return QString::fromLatin1(std::decay_t<decltype(s)>::name); }, state);
}

const SyncCompleteState* syncCompleteOf(const SyncState& state)
{
    return std::visit(
        [](const auto& s) -> const SyncCompleteState* {
            // Decided at compile time, since the other classes have no conversion to the base
            // pointer. The result points into the given state and is valid only while that state
            // keeps its value.
            if constexpr (std::is_base_of_v<SyncCompleteState, std::decay_t<decltype(s)>>)
                return &s;
            else
                return nullptr;
        },
        state);
}

bool syncStateIsBusy(const SyncState& state)
{
    return std::holds_alternative<SyncLoadingState>(state) || std::holds_alternative<SyncProgressState>(state);
}
