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
        JobAwaiter(DatabaseWorker* w, std::shared_ptr<Connection> c, QObject* r, F f)
            : worker(w), connection(std::move(c)), resumeOn(r), fn(std::move(f))
        {
        }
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

    // The coroutine half of run(): it receives the job already packed on the heap,
    // so no caller temporaries become coroutine parameters (g++ 12 destroys such
    // temporaries twice when they are built inside a co_await expression).
    template <typename R, typename Awaiter>
    static QCoro::Task<R> awaitJob(std::unique_ptr<Awaiter> awaiter, QString path)
    {
        if (!awaiter->connection)
            throw DbError(QStringLiteral("The database %1 is closed").arg(path), 21);
        if constexpr (std::is_void_v<R>) {
            co_await *awaiter;
        } else {
            R result = co_await *awaiter;
            co_return result;
        }
    }

public:
    // Opens the file on a fresh worker; throws DbError when it cannot be opened.
    static QCoro::Task<std::shared_ptr<Database>> open(QString path);
    ~Database();

    const QString& path() const { return m_path; }

    // Not a coroutine itself: it packs the job and hands it to awaitJob.
    template <typename F>
    auto run(F fn) -> QCoro::Task<std::invoke_result_t<F, Connection&>>
    {
        using R = std::invoke_result_t<F, Connection&>;
        using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
        auto job = [fn = std::move(fn)](Connection& c) mutable -> Stored {
            if constexpr (std::is_void_v<R>) {
                fn(c);
                return {};
            } else {
                return fn(c);
            }
        };
        using Awaiter = JobAwaiter<Stored, decltype(job)>;
        auto awaiter = std::make_unique<Awaiter>(m_worker.get(), m_connection, m_resumeOn.get(), std::move(job));
        return awaitJob<R>(std::move(awaiter), m_path);
    }

    // Closes the connection after the jobs already issued; the handle must not be
    // used afterwards.
    QCoro::Task<> close();

private:
    Database(QString path, std::unique_ptr<DatabaseWorker> worker, std::shared_ptr<Connection> connection);

    QString m_path;
    std::unique_ptr<QObject> m_resumeOn; // lives on the thread that opened the database
    std::unique_ptr<DatabaseWorker> m_worker;
    std::shared_ptr<Connection> m_connection;
};
