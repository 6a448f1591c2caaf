#pragma once

#include "data/sqlite/connection.h"
#include "data/sqlite/database_job.h"

#include <QObject>

#include <QCoroTask>

#include <memory>

class DatabaseWorker;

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

    // Runs the job on the worker and resumes the caller on the thread that opened
    // the database; the job's exception is rethrown to the caller. Throws DbError
    // when the database is closed.
    QCoro::Task<> post(DatabaseJob::Job job);

    // Not a coroutine itself: the job is type-erased and handed to post().
    template <typename F>
    auto run(F fn) -> QCoro::Task<std::invoke_result_t<F, Connection&>>
    {
        return DatabaseJob::start(std::move(fn), [this](DatabaseJob::Job job) { return post(std::move(job)); });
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
