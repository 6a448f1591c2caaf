#pragma once

#include "bloc/state_holder.h"

#include <utility>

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
    // Replaces the state and announces it; a closed holder emits nothing, nor does a
    // holder that counts the next state as equal to its current one. Only the holder
    // itself announces states.
    void emitState(State next)
    {
        if (isClosed() || isSameState(m_state, next))
            return;
        m_state = std::move(next);
        Q_EMIT changed();
    }

    // Opt-in equality: a holder whose listeners must not see a state equal to the
    // current one overrides this. By default every state is delivered.
    virtual bool isSameState(const State& current, const State& next) const
    {
        (void)current;
        (void)next;
        return false;
    }

private:
    State m_state;
};
