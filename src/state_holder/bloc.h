#pragma once

#include "ground/dev_log.h"
#include "state_holder/cubit.h"

#include <QMetaObject>
#include <QPointer>

#include <QCoroTask>

#include <deque>
#include <exception>
#include <map>
#include <variant>

// How events of one kind are handled relative to each other.
enum class EventMode {
    Concurrent, // every event starts its handler at once; handlers may interleave
    Droppable, // an event that arrives while one of its kind is handled is dropped
    Sequential, // events of the kind are queued and handled one after another
    Restartable, // every event starts at once; a newer one supersedes the running ones
};

// A state holder driven by events. Event is a std::variant of small structs; a
// subclass implements onEvent, usually by visiting the variant onto one handler
// overload per struct:
//
//   QCoro::Task<> onEvent(MyEvent event) override { return dispatchEvent(this, std::move(event)); }
//   QCoro::Task<> on(LoadEvent e);
//   QCoro::Task<> on(SaveEvent e);
//
// Each handler runs as a coroutine on the UI thread. While any handler runs the
// holder counts it, and dispose() waits for the count to reach zero before
// deleting, so handlers may keep using `this` after every co_await.
template <typename Event, typename State>
class Bloc : public Cubit<State> {
public:
    explicit Bloc(State initial, QObject* parent = nullptr)
        : Cubit<State>(std::move(initial), parent)
    {
    }

    // Hands an event to its handler; ignored once the holder is closed.
    void add(Event event)
    {
        if (this->isClosed())
            return;
        const std::size_t kind = event.index();
        const EventMode mode = eventMode(event);
        if (m_oneAtATime && mode != EventMode::Concurrent && mode != EventMode::Restartable) {
            // A waiting event counts as running, so the holder outlives it.
            this->handlerStarted();
            m_holderQueue.push_back(std::move(event));
            scheduleNextQueued();
            return;
        }
        switch (mode) {
        case EventMode::Concurrent:
            break;
        case EventMode::Restartable:
            ++m_generations[kind];
            break;
        case EventMode::Droppable:
            if (m_busyKinds[kind] > 0)
                return;
            break;
        case EventMode::Sequential:
            if (m_busyKinds[kind] > 0) {
                m_queued[kind].push_back(std::move(event));
                return;
            }
            break;
        }
        start(std::move(event), kind);
    }

protected:
    // For Restartable kinds: a handler takes its ticket first thing, before its first
    // co_await, and asks isCurrent before each state it emits; once a newer event of
    // the kind has arrived the ticket is stale and the handler drops what is left.
    struct RestartTicket {
        std::size_t kind = 0;
        quint64 generation = 0;
    };
    RestartTicket restartTicket(const Event& event) const
    {
        const auto found = m_generations.find(event.index());
        return {event.index(), found == m_generations.end() ? 0 : found->second};
    }
    bool isCurrent(const RestartTicket& ticket) const
    {
        const auto found = m_generations.find(ticket.kind);
        return (found == m_generations.end() ? 0 : found->second) == ticket.generation;
    }

    // Holder-wide one-at-a-time: every event of a kind that is not Concurrent waits in
    // one queue and starts only after the sending code has returned to the event loop
    // and the previous such handler has ended. Concurrent kinds still run at once.
    void setOneAtATime(bool on) { m_oneAtATime = on; }

    virtual QCoro::Task<> onEvent(Event event) = 0;
    // The per-event transformer; every kind runs concurrently unless overridden.
    virtual EventMode eventMode(const Event&) const { return EventMode::Concurrent; }
    // A handler that throws ends there; the error is logged under the holder's class name.
    virtual void onError(const std::exception& error)
    {
        devLog(QString::fromUtf8(this->metaObject()->className()), QString::fromUtf8(error.what()));
    }

    // Visits the event onto self->on(<struct>) overloads.
    template <typename Self>
    static QCoro::Task<> dispatchEvent(Self* self, Event event)
    {
        return std::visit([self](auto&& e) -> QCoro::Task<> { return self->on(std::move(e)); }, std::move(event));
    }

private:
    void start(Event event, std::size_t kind)
    {
        this->handlerStarted();
        ++m_busyKinds[kind];
        run(std::move(event), kind, false);
    }

    void scheduleNextQueued()
    {
        if (m_holderBusy || m_nextScheduled || m_holderQueue.empty())
            return;
        m_nextScheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_nextScheduled = false;
                startNextQueued();
            },
            Qt::QueuedConnection);
    }

    void startNextQueued()
    {
        if (m_holderBusy || m_holderQueue.empty())
            return;
        if (this->isClosed()) {
            // Dropped events end their count, which may let a disposed holder go.
            const std::size_t dropped = m_holderQueue.size();
            m_holderQueue.clear();
            for (std::size_t i = 0; i < dropped; ++i)
                this->handlerFinished();
            return;
        }
        Event next = std::move(m_holderQueue.front());
        m_holderQueue.pop_front();
        m_holderBusy = true;
        const std::size_t kind = next.index();
        ++m_busyKinds[kind];
        run(std::move(next), kind, true);
    }

    // Runs one handler to its end; the frame frees itself when nobody awaits it.
    QCoro::Task<> run(Event event, std::size_t kind, bool holderQueued)
    {
        try {
            co_await onEvent(std::move(event));
        } catch (const std::exception& e) {
            onError(e);
        } catch (...) {
            devLog(QString::fromUtf8(this->metaObject()->className()),
                QStringLiteral("unknown error in an event handler"));
        }
        --m_busyKinds[kind];
        // Start the next queued event of this kind before the count may reach zero.
        auto queued = m_queued.find(kind);
        if (queued != m_queued.end() && !queued->second.empty()) {
            Event next = std::move(queued->second.front());
            queued->second.pop_front();
            if (!this->isClosed())
                start(std::move(next), kind);
            else
                queued->second.clear();
        }
        if (holderQueued) {
            m_holderBusy = false;
            scheduleNextQueued();
        }
        this->handlerFinished();
    }

    std::map<std::size_t, int> m_busyKinds;
    std::map<std::size_t, quint64> m_generations;
    std::map<std::size_t, std::deque<Event>> m_queued;
    bool m_oneAtATime = false;
    bool m_holderBusy = false;
    bool m_nextScheduled = false;
    std::deque<Event> m_holderQueue;
};
