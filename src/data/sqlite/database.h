#pragma once

#include "data/sqlite/connection.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTask>

#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>
#include <variant>

// The open database: owns the one connection and the one long-lived worker thread
// that runs every statement, in the order the jobs were issued. Callers on the UI
// thread await jobs: `co_await db.run([=](Connection& c) { … })`. A transaction is
// one job, so its statements never interleave with other callers'.
class Database {
public:
    // Opens the file on a fresh worker; throws DbError when it cannot be opened.
    static QCoro::Task<std::shared_ptr<Database>> open(QString path);
    ~Database();

    const QString& path() const { return m_path; }

    template <typename F>
    auto run(F fn) -> QCoro::Task<std::invoke_result_t<F, Connection&>>
    {
        using R = std::invoke_result_t<F, Connection&>;
        if (!m_connection)
            throw DbError(QStringLiteral("The database %1 is closed").arg(m_path), 21);
        auto future = QtConcurrent::run(m_worker.get(), [conn = m_connection, fn = std::move(fn)]() mutable {
            return Outcome<R>::capture([&]() -> decltype(auto) { return fn(*conn); });
        });
        Outcome<R> outcome = co_await future;
        co_return outcome.take();
    }

    // Closes the connection after the jobs already issued; the handle must not be
    // used afterwards.
    QCoro::Task<> close();

private:
    template <typename R>
    struct Outcome {
        std::variant<std::monostate, R, std::exception_ptr> value;
        template <typename G>
        static Outcome capture(G&& g)
        {
            Outcome o;
            try {
                o.value.template emplace<1>(g());
            } catch (...) {
                o.value.template emplace<2>(std::current_exception());
            }
            return o;
        }
        R take()
        {
            if (value.index() == 2)
                std::rethrow_exception(std::get<2>(value));
            return std::move(std::get<1>(value));
        }
    };

    Database(QString path, std::unique_ptr<QThreadPool> worker, std::shared_ptr<Connection> connection);

    QString m_path;
    std::unique_ptr<QThreadPool> m_worker;
    std::shared_ptr<Connection> m_connection;
};

template <>
struct Database::Outcome<void> {
    std::exception_ptr error;
    template <typename G>
    static Outcome capture(G&& g)
    {
        Outcome o;
        try {
            g();
        } catch (...) {
            o.error = std::current_exception();
        }
        return o;
    }
    void take()
    {
        if (error)
            std::rethrow_exception(error);
    }
};
