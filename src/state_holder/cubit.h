#pragma once

#include "state_holder/state_holder.h"

#include <utility>
#include <variant>

// True for a state alternative that carries `static constexpr bool alwaysNew = true`:
// such a state never equals another and is always announced.
template <typename T>
concept AlwaysNewState = requires
{
    requires T::alwaysNew;
};

// The usual equality of variant states: the same alternative, unless that
// alternative is always new (see AlwaysNewState).
template <typename... Ts>
bool sameStateKind(const std::variant<Ts...>& a, const std::variant<Ts...>& b)
{
    if (a.index() != b.index())
        return false;
    return std::visit([](const auto& s) { return !AlwaysNewState<std::decay_t<decltype(s)>>; }, a);
}

// A state holder whose methods are called directly. `emitState` stands for the
// emit of the usual state-holder vocabulary ("emit" itself is a Qt keyword macro).
template <typename State>
class Cubit : public StateHolder {
public:
    explicit Cubit(State initial, QObject* parent = nullptr)
        : StateHolder(parent)
        , m_state(std::move(initial))
    {
    }

    const State& state() const { return m_state; }

protected:
    // Replaces the state and announces it; a closed holder emits nothing, and a state
    // equal to the current one (see equalStates) is not announced. Only the holder
    // itself announces states.
    void emitState(State next)
    {
        if (isClosed() || equalStates(m_state, next))
            return;
        m_state = std::move(next);
        Q_EMIT changed();
    }

    // Opt-in rule for holders that must not announce a state equal to the current
    // one; by default every state is announced. sameStateKind is the usual choice.
    virtual bool equalStates(const State& current, const State& next) const
    {
        (void)current;
        (void)next;
        return false;
    }

private:
    State m_state;
};
