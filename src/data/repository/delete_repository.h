#pragma once

#include "domain/entities/delete_entity.h"

#include <QList>

#include <QCoroTask>

class DatabaseProvider;

// The queue of delete notices (table "Deletes"). Stateless: every call takes the
// open database from the provider.
class DeleteRepository {
public:
    explicit DeleteRepository(DatabaseProvider& provider);

    QCoro::Task<> insertDelete(DeleteEntity entity);
    QCoro::Task<QList<DeleteEntity>> getDeletes();
    // Removes every notice of the uuid, whatever its type.
    QCoro::Task<> deleteDelete(QString uuid);

private:
    DatabaseProvider& provider() const;
    DatabaseProvider& m_provider;
};
