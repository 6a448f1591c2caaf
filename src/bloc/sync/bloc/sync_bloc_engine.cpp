/*
 * Turns plain named requests into typed sync events for the sync holder, and turns the holder's
 * states back into a flat status. A request's name is matched against the name table, and the
 * matching position picks the variant alternative that its values then fill. A request that cannot
 * be turned into an event is logged and goes no further. In the other direction the holder's
 * signals are passed on as the engine's own, and the status is built from the holder's current
 * state on each call, so nothing is cached here.
 */
#include "bloc/sync/bloc/sync_bloc_engine.h"

#include "bloc/sync/bloc/sync_bloc.h"
#include "ground/dev_log.h"

#include <QMetaType>

namespace {
void logDropped(const SyncRequest& request, const QString& why)
{
    devLog(QStringLiteral("SyncBloc"), QStringLiteral("request %1 dropped: %2").arg(request.name, why));
}

// The type must match exactly: toBool() on a missing key would give false, and an upload without
// its replace value would then pass as a merging one. A missing key gives an invalid variant,
// which fails the check.
std::optional<bool> boolValue(const SyncRequest& request, const char* key)
{
    const QVariant value = request.values.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

// Takes only whole-number variants. A double such as 7.5 or a text such as "7" is refused,
// although toInt() would convert both and could point the event at another project.
std::optional<int> intValue(const SyncRequest& request, const char* key)
{
    const QVariant value = request.values.value(QString::fromLatin1(key));
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const int number = value.toInt(&ok);
        if (ok)
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A number is refused instead of being turned into text. An empty string is still a string, so it
// passes as a value.
std::optional<QString> textValue(const SyncRequest& request, const char* key)
{
    const QVariant value = request.values.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Fills the event of the given index from the request's values.
template <std::size_t I>
std::optional<SyncEvent> fill(const SyncRequest& request)
{
    using E = std::variant_alternative_t<I, SyncEvent>;
    E event;
    // The checks run at compile time against the fields the event type has. An event has at most
    // one of the three, so their order does not matter, and one with none of them, such as
    // SyncAllEvent, is filled whatever the values hold.
    if constexpr (requires { event.replace; }) {
        auto value = boolValue(request, SyncEvents::replaceKey);
        if (!value)
            return std::nullopt;
        event.replace = *value;
    } else if constexpr (requires { event.projectId; }) {
        auto value = intValue(request, SyncEvents::projectIdKey);
        if (!value)
            return std::nullopt;
        event.projectId = *value;
    } else if constexpr (requires { event.uuid; }) {
        auto value = textValue(request, SyncEvents::uuidKey);
        if (!value)
            return std::nullopt;
        event.uuid = *value;
    }
    return SyncEvent(std::move(event));
}

// Bridges the index known at run time and fill's compile-time one. The fold tries the positions in
// order and stops at the match: for index 2, positions 0 and 1 give false without calling fill,
// and fill<2> runs. The comma's true ends the fold even when fill returned none.
template <std::size_t... I>
std::optional<SyncEvent> fromName(const SyncRequest& request, std::size_t index, std::index_sequence<I...>)
{
    std::optional<SyncEvent> result;
    (void)((index == I ? (result = fill<I>(request), true) : false) || ...);
    return result;
}
} // namespace

std::optional<SyncEvent> syncEventFromRequest(const SyncRequest& request)
{
    constexpr std::size_t count = std::variant_size_v<SyncEvent>;
    // This catches a missing or extra name but not a swapped one: the same index reads the table
    // and picks the variant alternative, so both must keep the same order.
    static_assert(std::size(SyncEvents::names) == count, "one name per event");
    for (std::size_t i = 0; i < count; ++i) {
        if (request.name != QLatin1String(SyncEvents::names[i]))
            continue;
        auto event = fromName(request, i, std::make_index_sequence<count> {});
        if (!event)
            logDropped(request, QStringLiteral("a value is missing or of the wrong kind"));
        // Returned even when empty, so that a known name with a bad value is not logged a second
        // time as an unknown event.
        return event;
    }
    logDropped(request, QStringLiteral("unknown event"));
    return std::nullopt;
}

SyncBlocEngine::SyncBlocEngine(std::shared_ptr<SyncBloc> bloc, QObject* parent)
    : SyncEngine(parent)
    , m_bloc(std::move(bloc))
{
    // Signal-to-signal connections, which Qt removes when either object is destroyed. This matters
    // because the holder is shared and may outlive this engine.
    connect(m_bloc.get(), &StateHolder::changed, this, &SyncEngine::stateChanged);
    connect(m_bloc.get(), &SyncBloc::handlerEnded, this, &SyncEngine::requestFinished);
    connect(m_bloc.get(), &SyncBloc::handlerWaiting, this, &SyncEngine::requestWaiting);
    connect(m_bloc.get(), &SyncBloc::handlerStarted, this, &SyncEngine::requestStarted);
}

SyncBlocEngine::~SyncBlocEngine() = default;

void SyncBlocEngine::add(SyncRequest request)
{
    // Checked before the request is read, so after closing even a malformed request leaves no log
    // line.
    if (m_bloc->isClosed())
        return;
    std::optional<SyncEvent> event = syncEventFromRequest(request);
    // A request dropped here never reaches the holder, so no requestFinished follows for it.
    if (event)
        m_bloc->add(std::move(*event));
}

QString SyncBlocEngine::stateName() const
{
    return syncStateName(m_bloc->state());
}

namespace {
QString kindName(SyncType type)
{
    // Without a default branch the compiler can warn when a new SyncType has no name here. The
    // empty string after the switch covers a value outside the enum.
    switch (type) {
    case SyncType::unknown:
        return QStringLiteral("unknown");
    case SyncType::projects:
        return QStringLiteral("projects");
    case SyncType::works:
        return QStringLiteral("works");
    case SyncType::steps:
        return QStringLiteral("steps");
    case SyncType::applicabilities:
        return QStringLiteral("applicabilities");
    case SyncType::materials:
        return QStringLiteral("materials");
    case SyncType::settings:
        return QStringLiteral("settings");
    case SyncType::push:
        return QStringLiteral("push");
    case SyncType::all:
        return QStringLiteral("all");
    }
    return {};
}
} // namespace

SyncStatus SyncBlocEngine::status() const
{
    const SyncState& state = m_bloc->state();
    SyncStatus status;
    status.name = syncStateName(state);
    std::visit(
        [&status](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            // The branches are chosen per state type at compile time, since each reads fields that
            // other states lack. A state that fits neither branch sets the name alone and leaves
            // the rest of the status at its defaults.
            if constexpr (std::is_base_of_v<SyncCompleteState, S>) {
                status.kind = kindName(s.syncType);
                status.complete = true;
                if constexpr (std::is_same_v<S, SyncProjectState>) {
                    status.changedProjects = s.changed;
                    status.keptCopies = s.keptCopies;
                    status.removedProjects = s.removed;
                }
                if constexpr (std::is_same_v<S, SyncSettingWorkCompleteState>)
                    status.keptWorkCopies = s.keptCopies;
                if constexpr (std::is_same_v<S, SyncSettingMaterialState>)
                    status.keptMaterialCopies = s.keptCopies;
                if constexpr (std::is_same_v<S, SyncSettingStepCompleteState>)
                    status.keptStepCopies = s.keptCopies;
                if constexpr (std::is_same_v<S, SyncSettingApplicabilityCompleteState>)
                    status.keptSectionCopies = s.keptCopies;
                // A push download that ended with a failure text is still reported as complete,
                // with that text in message.
                if constexpr (std::is_same_v<S, SyncPushCompleteState>)
                    status.message = s.failure;
                if constexpr (std::is_same_v<S, SyncProjectRefusedState>) {
                    status.refusedTooLarge = s.tooLarge;
                    status.refusedNotAccepted = s.notAccepted;
                }
            } else if constexpr (
                std::is_same_v<S,
                    SyncLoadingState> || std::is_same_v<S, SyncProgressState> || std::is_same_v<S, SyncErrorState>) {
                status.message = s.message;
                status.kind = kindName(s.syncType);
                if constexpr (std::is_same_v<S, SyncErrorState>)
                    status.retryable = s.isRetryable;
            }
        },
        state);
    return status;
}

bool SyncBlocEngine::isClosed() const
{
    return m_bloc->isClosed();
}

void SyncBlocEngine::close()
{
    m_bloc->close();
}

const SyncState& SyncBlocEngine::state() const
{
    return m_bloc->state();
}
