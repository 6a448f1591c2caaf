#include "data/repository/delete_repository.h"

#include "data/sqlite/database_provider.h"

namespace {
const QString kTable = QStringLiteral("Deletes");
}

DeleteRepository::DeleteRepository(DatabaseProvider& provider) : m_provider(provider) {}

DatabaseProvider& DeleteRepository::provider() const
{
    return m_provider;
}

QCoro::Task<> DeleteRepository::insertDelete(DeleteEntity entity)
{
    auto db = co_await provider().database();
    co_await db->run([entity](Connection& c) { c.insert(kTable, entity.toMap()); });
}

QCoro::Task<QList<DeleteEntity>> DeleteRepository::getDeletes()
{
    auto db = co_await provider().database();
    co_return co_await db->run([](Connection& c) {
        QList<DeleteEntity> notices;
        for (const SqlRow& row : c.query(QStringLiteral("SELECT * FROM Deletes")))
            notices.push_back(DeleteEntity::fromMap(row));
        return notices;
    });
}

QCoro::Task<> DeleteRepository::deleteDelete(QString uuid)
{
    auto db = co_await provider().database();
    co_await db->run([uuid](Connection& c) { c.execute(QStringLiteral("DELETE FROM Deletes WHERE uuid = ?"), {uuid}); });
}
