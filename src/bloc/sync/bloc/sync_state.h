#pragma once

#include "bloc/sync/bloc/sync_type.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

// The states of the sync engine. Equality is part of the behaviour: the engine does
// not announce a state equal to its current one.

struct SyncInitialState {
    static constexpr char name[] = "SyncInitialState";
    bool operator==(const SyncInitialState&) const = default;
};

struct SyncLoadingState {
    static constexpr char name[] = "SyncLoadingState";
    QString message;
    std::optional<double> progress; // 0..1
    SyncType syncType = SyncType::unknown;
    bool operator==(const SyncLoadingState&) const = default;
};

struct SyncProgressState {
    static constexpr char name[] = "SyncProgressState";
    SyncType syncType = SyncType::unknown;
    double progress = 0; // 0..1
    QString message;
    int processed = 0;
    int total = 0;
    bool operator==(const SyncProgressState&) const = default;
};

struct SyncErrorState {
    static constexpr char name[] = "SyncErrorState";
    QString message;
    SyncType syncType = SyncType::unknown;
    bool isRetryable = false;
    int retryCount = 0;
    bool operator==(const SyncErrorState&) const = default;
};

// A finished run; the subclasses below say what finished (only the project
// download's carries more).
// Two complete states are equal when they are of the same class and all three fields
// are equal (the span in microseconds).
struct SyncCompleteState {
    static constexpr char name[] = "SyncCompleteState";
    SyncType syncType = SyncType::unknown;
    int totalProcessed = 0;
    std::int64_t durationUs = 0;
    bool operator==(const SyncCompleteState&) const = default;
};

#define TARVIK_SYNC_COMPLETE_KIND(Kind)                                                                                \
    struct Kind : SyncCompleteState {                                                                                  \
        static constexpr char name[] = #Kind;                                                                          \
        bool operator==(const Kind&) const = default;                                                                  \
    };
// At least one project merged or removed by the project download, or a copy kept by
// its delete notices; with the projects it changed here (created or overwritten by the
// server's copy, by uuid), the titles of the copies that keep edits made here which the
// server's copy overwrote, and the projects deleted on another device that it removed
// here (by uuid).
struct SyncProjectState : SyncCompleteState {
    static constexpr char name[] = "SyncProjectState";
    QStringList changed = {};
    QStringList keptCopies = {};
    QStringList removed = {};
    bool operator==(const SyncProjectState&) const = default;
};
// At least one new push message stored.
TARVIK_SYNC_COMPLETE_KIND(SyncPushState)
// The push download ended; `failure` says why no list could be read (a refusal of the
// server or an unreadable answer), empty when the download went through.
struct SyncPushCompleteState : SyncCompleteState {
    static constexpr char name[] = "SyncPushCompleteState";
    QString failure = {};
    bool operator==(const SyncPushCompleteState&) const = default;
};
// The works or stages downloads merged at least one record.
TARVIK_SYNC_COMPLETE_KIND(SyncSettingWorkState)
// The works downloads, the works uploads or the stages download ended; with the
// titles of the copied works that keep edits made here which the server's copy
// overwrote.
struct SyncSettingWorkCompleteState : SyncCompleteState {
    static constexpr char name[] = "SyncSettingWorkCompleteState";
    QStringList keptCopies = {};
    bool operator==(const SyncSettingWorkCompleteState&) const = default;
};
// The applicabilities download merged at least one row.
TARVIK_SYNC_COMPLETE_KIND(SyncSettingApplicabilityState)
#undef TARVIK_SYNC_COMPLETE_KIND
// The applicabilities download or upload ended; with the titles of the copied sections
// that keep edits made here which the server's copy overwrote.
struct SyncSettingApplicabilityCompleteState : SyncCompleteState {
    static constexpr char name[] = "SyncSettingApplicabilityCompleteState";
    QStringList keptCopies = {};
    bool operator==(const SyncSettingApplicabilityCompleteState&) const = default;
};
// The stages upload ended (or a stages download kept copies); with the titles of the
// copied stages that keep edits made here which the server's copy overwrote.
struct SyncSettingStepCompleteState : SyncCompleteState {
    static constexpr char name[] = "SyncSettingStepCompleteState";
    QStringList keptCopies = {};
    bool operator==(const SyncSettingStepCompleteState&) const = default;
};
// One page of the materials download; with the titles of the copied materials that
// keep edits made here which the page's server copies overwrote.
struct SyncSettingMaterialState : SyncCompleteState {
    static constexpr char name[] = "SyncSettingMaterialState";
    QStringList keptCopies = {};
    bool operator==(const SyncSettingMaterialState&) const = default;
};

// Projects an upload left out because the server refused them for good, by title:
// those too large for any request, and those whose records it does not take. Told
// once, when the refusal is new (again only when the user asked for the upload); the
// projects stay marked here and go once they change.
struct SyncProjectRefusedState : SyncCompleteState {
    static constexpr char name[] = "SyncProjectRefusedState";
    QStringList tooLarge = {};
    QStringList notAccepted = {};
    bool operator==(const SyncProjectRefusedState&) const = default;
};

using SyncState = std::variant<SyncInitialState, SyncLoadingState, SyncProgressState, SyncErrorState, SyncCompleteState,
    SyncProjectState, SyncPushState, SyncPushCompleteState, SyncSettingWorkState, SyncSettingWorkCompleteState,
    SyncSettingApplicabilityState, SyncSettingApplicabilityCompleteState, SyncSettingStepCompleteState,
    SyncSettingMaterialState, SyncProjectRefusedState>;

// Same class and equal fields.
bool syncStatesEqual(const SyncState& a, const SyncState& b);
// Combines the class and the fields that equality compares.
std::size_t syncStateHash(const SyncState& state);
// The state's class name ("SyncLoadingState", …).
QString syncStateName(const SyncState& state);
// The complete-family part of a state (the base or any of its nine subclasses), or null.
const SyncCompleteState* syncCompleteOf(const SyncState& state);
// A loading or progress state: a sync is running.
bool syncStateIsBusy(const SyncState& state);
