#pragma once

#include "core/helpers/dev_log.h"
#include "cubit/cubit.h"

#include <QPointer>

#include <QCoroTask>

#include <deque>
#include <exception>
#include <map>
#include <variant>

// How events of one kind are handled relative to each other.
enum class EventMode {
    Concurrent, // every event starts its handler at once; handlers may interleave
    Droppable,  // an event that arrives while one of its kind is handled is dropped
    Sequential, // events of the kind are queued and handled one after another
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
        switch (eventMode(event)) {
        case EventMode::Concurrent:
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
        run(std::move(event), kind);
    }

    // Runs one handler to its end; the frame frees itself when nobody awaits it.
    QCoro::Task<> run(Event event, std::size_t kind)
    {
        try {
            co_await onEvent(std::move(event));
        } catch (const std::exception& e) {
            onError(e);
        } catch (...) {
            devLog(QString::fromUtf8(this->metaObject()->className()), QStringLiteral("unknown error in an event handler"));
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
        this->handlerFinished();
    }

    std::map<std::size_t, int> m_busyKinds;
    std::map<std::size_t, std::deque<Event>> m_queued;
};
