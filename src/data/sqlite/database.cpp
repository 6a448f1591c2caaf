#include "data/sqlite/database.h"

namespace {

std::unique_ptr<QThreadPool> makeWorker()
{
    auto pool = std::make_unique<QThreadPool>();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1); // the one worker thread lives as long as the database
    pool->setObjectName(QStringLiteral("database-worker"));
    return pool;
}

} // namespace

Database::Database(QString path, std::unique_ptr<QThreadPool> worker, std::shared_ptr<Connection> connection)
    : m_path(std::move(path)), m_worker(std::move(worker)), m_connection(std::move(connection))
{
}

Database::~Database()
{
    if (m_worker) {
        m_worker->waitForDone();
        // The connection must be closed on the thread that used it last; after
        // waitForDone nothing else touches it.
        m_connection.reset();
    }
}

QCoro::Task<std::shared_ptr<Database>> Database::open(QString path)
{
    auto worker = makeWorker();
    auto future = QtConcurrent::run(worker.get(), [path]() -> std::variant<std::shared_ptr<Connection>, std::exception_ptr> {
        try {
            return std::shared_ptr<Connection>(Connection::open(path));
        } catch (...) {
            return std::current_exception();
        }
    });
    auto result = co_await future;
    if (result.index() == 1)
        std::rethrow_exception(std::get<1>(result));
    co_return std::shared_ptr<Database>(new Database(path, std::move(worker), std::get<0>(std::move(result))));
}

QCoro::Task<> Database::close()
{
    auto connection = std::move(m_connection);
    auto future = QtConcurrent::run(m_worker.get(), [connection = std::move(connection)]() mutable { connection.reset(); });
    co_await future;
}
