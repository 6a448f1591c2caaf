#pragma once

#include "ground/date_time_value.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

class Connection;
class DatabaseProvider;

// The change marks an upload clears.
class ProjectSyncDao {
public:
    explicit ProjectSyncDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    // In one job: the project's mark is cleared only while it is still edited at the
    // version sent (one statement tests and clears, touching no other column); then
    // the incomes and expenses sent are marked synced unless changed after the upload
    // began. Gives whether the project's mark was cleared.
    QCoro::Task<bool> markUploaded(
        QString projectUUID, qint64 version, QStringList incomes, QStringList expenses, DateTimeValue uploadStart);
    static bool markUploaded(Connection& c, const QString& projectUUID, qint64 version, const QStringList& incomes,
        const QStringList& expenses, const DateTimeValue& uploadStart);

private:
    DatabaseProvider& m_provider;
};
