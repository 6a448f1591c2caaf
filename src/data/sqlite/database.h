#pragma once

#include "data/sqlite/connection.h"
#include "data/sqlite/database_worker.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <variant>

// The open database: owns the one connection and the one long-lived worker thread
// that runs every statement, in the order the jobs were issued. Callers on the UI
// thread await jobs: `co_await db.run([=](Connection& c) { … })`. A transaction is
// one job, so its statements never interleave with other callers'.
class Database {
    template <typename R>
    struct Outcome {
        std::variant<std::monostate, R, std::exception_ptr> value;
        template <typename G>
        void capture(G&& g)
        {
            try {
                value.template emplace<1>(g());
            } catch (...) {
                value.template emplace<2>(std::current_exception());
            }
        }
        R take()
        {
            if (value.index() == 2)
                std::rethrow_exception(std::get<2>(value));
            return std::move(std::get<1>(value));
        }
    };

    // Suspends the caller, runs the job on the worker and resumes the caller on the
    // thread that owns `resumeOn` (the UI thread) through its event loop.
    template <typename R, typename F>
    struct JobAwaiter {
        DatabaseWorker* worker;
        std::shared_ptr<Connection> connection;
        QPointer<QObject> resumeOn;
        F fn;
        Outcome<R> outcome;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> caller)
        {
            worker->post([this, caller] {
                outcome.capture([&]() -> decltype(auto) { return fn(*connection); });
                QMetaObject::invokeMethod(resumeOn.data(), [caller] { caller.resume(); }, Qt::QueuedConnection);
            });
        }
        R await_resume() { return outcome.take(); }
    };

public:
    // Opens the file on a fresh worker; throws DbError when it cannot be opened.
    static QCoro::Task<std::shared_ptr<Database>> open(QString path);
    ~Database();

    const QString& path() const { return m_path; }

    template <typename F>
    auto run(F fn) -> QCoro::Task<std::invoke_result_t<F, Connection&>>
    {
        using R = std::invoke_result_t<F, Connection&>;
        using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
        if (!m_connection)
            throw DbError(QStringLiteral("The database %1 is closed").arg(m_path), 21);
        auto job = [fn = std::move(fn)](Connection& c) mutable -> Stored {
            if constexpr (std::is_void_v<R>) {
                fn(c);
                return {};
            } else {
                return fn(c);
            }
        };
        if constexpr (std::is_void_v<R>)
            co_await makeAwaiter<Stored>(std::move(job));
        else
            co_return co_await makeAwaiter<Stored>(std::move(job));
    }

    // Closes the connection after the jobs already issued; the handle must not be
    // used afterwards.
    QCoro::Task<> close();

private:
    // Built outside the coroutine body: g++ 12 moves from members named inside a
    // coroutine's aggregate initialisers, which would steal the connection.
    template <typename Stored, typename Job>
    JobAwaiter<Stored, Job> makeAwaiter(Job job)
    {
        return JobAwaiter<Stored, Job>{m_worker.get(), m_connection, m_resumeOn.get(), std::move(job), {}};
    }

    Database(QString path, std::unique_ptr<DatabaseWorker> worker, std::shared_ptr<Connection> connection);

    QString m_path;
    std::unique_ptr<QObject> m_resumeOn; // lives on the thread that opened the database
    std::unique_ptr<DatabaseWorker> m_worker;
    std::shared_ptr<Connection> m_connection;
};
