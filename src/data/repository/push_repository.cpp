/*
 * Runs the SQL for table "Push": each method hands m_provider.run a lambda that receives a
 * Connection, and returns the resulting task. Both reading methods take their column list from
 * selectAll and pass the rows through readAll, so SELECT and entity stay tied to
 * PushRow::definition. Arguments are captured by value because the job may run after the method
 * has returned.
 */
#include "data/repository/push_repository.h"

#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"

#include <QStringList>

namespace {
// Every column of the table, in its order; names come from the definition only.
QString selectAll()
{
    QStringList quoted;
    for (const Column<PushRow>& column : PushRow::definition().columns())
        quoted << QLatin1Char('"') + column.name + QLatin1Char('"');
    return QStringLiteral("SELECT %1 FROM \"Push\"").arg(quoted.join(QLatin1Char(',')));
}

QList<PushEntity> readAll(const SqlRows& rows)
{
    QList<PushEntity> list;
    list.reserve(static_cast<qsizetype>(rows.size()));
    for (const SqlRow& row : rows)
        list.push_back(PushEntity::fromMap(row.values()));
    return list;
}
} // namespace

QCoro::Task<bool> PushRepository::insertPush(PushEntity push)
{
    return m_provider.run([row = push.toMap()](Connection& c) {
        QStringList columns;
        QStringList marks;
        QVariantList args;
        // Columns, marks and arguments grow together in one pass, so the n-th mark binds the value
        // of the n-th column whatever order the map has.
        for (const auto& [name, value] : row) {
            columns << QLatin1Char('"') + name + QLatin1Char('"');
            marks << QStringLiteral("?");
            args << value;
        }
        const QString sql = QStringLiteral("INSERT OR IGNORE INTO \"Push\" (%1) VALUES (%2)")
                                .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        return c.execute(sql, args) > 0;
    });
}

QCoro::Task<QList<PushEntity>> PushRepository::getPushList(int limit, int offset)
{
    return m_provider.run([limit, offset](Connection& c) {
        return readAll(c.query(selectAll() + QStringLiteral(" ORDER BY \"dateCreate\" DESC LIMIT ? OFFSET ?"),
            {QVariant::fromValue<qint64>(limit), QVariant::fromValue<qint64>(offset)}));
    });
}

QCoro::Task<std::optional<PushEntity>> PushRepository::getLatestUnreadPush()
{
    return m_provider.run([](Connection& c) -> std::optional<PushEntity> {
        // The limit is bound to 1, so the list holds one row or none.
        const QList<PushEntity> latest = readAll(
            c.query(selectAll() + QStringLiteral(" WHERE \"isRead\" = 0 ORDER BY \"dateCreate\" DESC LIMIT ?"), {1}));
        if (latest.isEmpty())
            return std::nullopt;
        return latest.front();
    });
}

QCoro::Task<> PushRepository::markAsRead(QString uuid)
{
    return m_provider.run([uuid](Connection& c) {
        c.execute(QStringLiteral("UPDATE \"Push\" SET \"isRead\" = 1 WHERE \"uuid\" = ?"), {uuid});
    });
}

QCoro::Task<> PushRepository::markOlderThanLatestAsRead()
{
    return m_provider.run([](Connection& c) {
        // The newest row is picked among read and unread rows alike and left untouched. IS NOT,
        // unlike <>, also holds for a row whose uuid is NULL when the newest has one.
        c.execute(QStringLiteral("UPDATE \"Push\" SET \"isRead\" = 1 WHERE \"isRead\" = 0 AND \"uuid\" IS NOT "
                                 "(SELECT \"uuid\" FROM \"Push\" ORDER BY \"dateCreate\" DESC LIMIT ?)"),
            {1});
    });
}
