#pragma once

#include <QObject>

#include <memory>

// The common part of every state holder (cubits and blocs): the closed flag, the
// count of running handlers and the change signal.
//
// A holder is closed before it goes away. A closed holder ignores new events and
// emits nothing; it is deleted only once its running handlers have ended, so a
// coroutine that resumes after the close still finds a live object.
//
// Holders are made only by makeStateHolder (a holder class stays abstract until
// makeStateHolder completes it), so every holder ends through the close-then-delete
// path above and never by a plain delete or the end of a stack frame.
class StateHolder : public QObject {
    Q_OBJECT
public:
    explicit StateHolder(QObject* parent = nullptr);
    ~StateHolder() override;

    bool isClosed() const { return m_closed; }
    // Marks the holder closed; new events are ignored and states are no longer emitted.
    void close();
    // Closes the holder and deletes it as soon as no handler runs (at once when none
    // runs). The holder is detached from its parent so that nothing else deletes it.
    void dispose();

    int runningHandlers() const { return m_running; }

Q_SIGNALS:
    // A new state was emitted.
    void changed();
    // The holder was closed.
    void closed();

protected:
    // Handlers count themselves while they run (see Bloc).
    void handlerStarted() { ++m_running; }
    void handlerFinished();
    // Called once, when the holder is closed (release timers and the like here).
    virtual void onClose() { }
    // Implemented by makeStateHolder alone.
    virtual void madeByMakeStateHolder() = 0;

private:
    bool m_closed = false;
    bool m_disposeRequested = false;
    int m_running = 0;
};

// Deleter for holders handed out by shared pointers: the last owner disposes of the
// holder instead of deleting it outright.
struct StateHolderDisposer {
    void operator()(StateHolder* holder) const
    {
        if (holder)
            holder->dispose();
    }
};

namespace StateHolderDetail {
// The holder class completed: the one concrete form a holder takes.
template <typename T>
class Made final : public T {
public:
    template <typename... Args>
    explicit Made(Args&&... args)
        : T(std::forward<Args>(args)...)
    {
    }

protected:
    void madeByMakeStateHolder() override { }
};
} // namespace StateHolderDetail

// A new holder owned by a shared pointer that closes and then deletes it.
template <typename T, typename... Args>
std::shared_ptr<T> makeStateHolder(Args&&... args)
{
    return std::shared_ptr<T>(
        new StateHolderDetail::Made<T>(std::forward<Args>(args)...), [](T* holder) { StateHolderDisposer {}(holder); });
}
