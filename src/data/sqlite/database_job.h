#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class Connection;

// The one shape in which work reaches the database worker: a type-erased job. Only
// the result's type is a template; the awaiting and the hand-over to the worker
// are compiled once (database.cpp), not once per query.
namespace DatabaseJob {

using Job = std::function<void(Connection&)>;

// Waits for the posted job and hands out what it left in the slot. A coroutine
// per result type, taking everything as parameters built outside any co_await
// expression (g++ 12 destroys temporaries built inside one twice).
template <typename R>
QCoro::Task<R> collect(QCoro::Task<> done, std::shared_ptr<std::optional<R>> slot)
{
    co_await std::move(done);
    R result = std::move(**slot);
    co_return result;
}

// Wraps `fn` into a Job, gives it to `post` (which returns the task that ends with
// the job) and returns a task with the job's result. `fn`'s exception reaches the
// awaiting caller.
template <typename F, typename Post>
auto start(F fn, Post&& post) -> QCoro::Task<std::invoke_result_t<F, Connection&>>
{
    using R = std::invoke_result_t<F, Connection&>;
    if constexpr (std::is_void_v<R>) {
        return post(Job(std::move(fn)));
    } else {
        auto slot = std::make_shared<std::optional<R>>();
        Job job = [fn = std::move(fn), slot](Connection& c) mutable { slot->emplace(fn(c)); };
        return collect<R>(post(std::move(job)), std::move(slot));
    }
}

} // namespace DatabaseJob
