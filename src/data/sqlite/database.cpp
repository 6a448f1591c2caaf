#include "data/sqlite/database.h"

#include "data/sqlite/database_worker.h"

#include <QPointer>

#include <coroutine>
#include <exception>

Database::Database(QString path, std::unique_ptr<DatabaseWorker> worker, std::shared_ptr<Connection> connection)
    : m_path(std::move(path))
    , m_resumeOn(std::make_unique<QObject>())
    , m_worker(std::move(worker))
    , m_connection(std::move(connection))
{
}

Database::~Database()
{
    // Let the worker finish what was posted; the connection is released on the
    // worker's last job so that SQLite is only ever touched from that thread.
    if (m_worker && m_connection)
        m_worker->post([connection = std::move(m_connection)]() mutable { connection.reset(); });
    m_worker.reset();
}

namespace {

struct OpenAwaiter {
    DatabaseWorker* worker;
    QObject* resumeOn;
    QString path;
    std::shared_ptr<Connection> connection;
    std::exception_ptr error;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller)
    {
        worker->post([this, caller] {
            try {
                connection = Connection::open(path);
            } catch (...) {
                error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                resumeOn, [caller] { caller.resume(); }, Qt::QueuedConnection);
        });
    }
    std::shared_ptr<Connection> await_resume()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(connection);
    }
};

// Suspends the caller, runs the job on the worker and resumes the caller on the
// thread that owns `resumeOn` (the UI thread) through its event loop.
struct JobAwaiter {
    JobAwaiter(DatabaseWorker* w, std::shared_ptr<Connection> c, QObject* r, DatabaseJob::Job j)
        : worker(w)
        , connection(std::move(c))
        , resumeOn(r)
        , job(std::move(j))
    {
    }
    DatabaseWorker* worker;
    std::shared_ptr<Connection> connection;
    QPointer<QObject> resumeOn;
    DatabaseJob::Job job;
    std::exception_ptr error;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller)
    {
        worker->post([this, caller] {
            try {
                job(*connection);
            } catch (...) {
                error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                resumeOn.data(), [caller] { caller.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume()
    {
        if (error)
            std::rethrow_exception(error);
    }
};

// The coroutine half of post(): it receives the job already packed on the heap, so
// no caller temporaries become coroutine parameters (g++ 12 destroys such
// temporaries twice when they are built inside a co_await expression).
QCoro::Task<> awaitJob(std::unique_ptr<JobAwaiter> awaiter, QString path)
{
    if (!awaiter->connection)
        throw DbError(QStringLiteral("The database %1 is closed").arg(path), 21);
    co_await *awaiter;
}

// Built outside the coroutine body (see awaitJob).
OpenAwaiter makeOpenAwaiter(DatabaseWorker* worker, QObject* resumeOn, const QString& path)
{
    return OpenAwaiter {worker, resumeOn, path, nullptr, nullptr};
}

} // namespace

QCoro::Task<> Database::post(DatabaseJob::Job job)
{
    auto awaiter = std::make_unique<JobAwaiter>(m_worker.get(), m_connection, m_resumeOn.get(), std::move(job));
    return awaitJob(std::move(awaiter), m_path);
}

QCoro::Task<std::shared_ptr<Database>> Database::open(QString path)
{
    auto worker = std::make_unique<DatabaseWorker>();
    auto resumeOn = std::make_unique<QObject>();
    std::shared_ptr<Connection> connection = co_await makeOpenAwaiter(worker.get(), resumeOn.get(), path);
    std::shared_ptr<Database> db(new Database(path, std::move(worker), std::move(connection)));
    co_return db;
}

QCoro::Task<> Database::close()
{
    if (!m_connection)
        co_return;
    co_await run([](Connection&) {});
    // Jobs are run in order: once this empty job is back, nothing else uses the
    // connection, and the last reference is dropped on the worker.
    m_worker->post([connection = std::move(m_connection)]() mutable { connection.reset(); });
}
