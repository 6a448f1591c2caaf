/*
 * Reads, inserts, updates and deletes the rows of SettingWorkGroup. Reads pass a WHERE tail and
 * its bound values to the inherited queryList and queryFirst; writes flatten the entity into a row
 * first and then run one statement as a job that owns those values.
 */
#include "data/dao/setting_work_group_dao.h"

QCoro::Task<QList<SettingWorkGroupEntity>> SettingWorkGroupDao::getByGroupId(qint64 groupId)
{
    // Compared as a number: group 12 never matches the links of group 123.
    return queryList(QStringLiteral(" WHERE groupId = ?"), {QVariant::fromValue<qint64>(groupId)});
}

QCoro::Task<std::optional<SettingWorkGroupEntity>> SettingWorkGroupDao::getByUUID(QString uuid)
{
    // The condition is a LIKE pattern, so the uuid is escaped first; unescaped, "a_1" would also
    // match "ab1".
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<qint64> SettingWorkGroupDao::deleteByGroupId(qint64 groupId)
{
    return runJob([groupId](Connection& c) {
        return c.execute(
            QStringLiteral("DELETE FROM SettingWorkGroup WHERE groupId = ?"), {QVariant::fromValue<qint64>(groupId)});
    });
}

QCoro::Task<> SettingWorkGroupDao::deleteAll()
{
    return runJob([](Connection& c) { c.execute(QStringLiteral("DELETE FROM SettingWorkGroup")); });
}

QCoro::Task<qint64> SettingWorkGroupDao::create(SettingWorkGroupEntity link)
{
    const SettingWorkGroupFields& fields = link;
    return runJob([row = RecordStatements::toRow(SettingWorkGroupFields::definition(), fields)](
                      Connection& c) { return c.insert(SettingWorkGroupFields::definition().table(), row); });
}

QCoro::Task<qint64> SettingWorkGroupDao::update(SettingWorkGroupEntity link)
{
    const SettingWorkGroupFields& fields = link;
    QVariantList args = RecordStatements::values(RecordStatements::toRow(SettingWorkGroupFields::definition(), fields));
    // Appended after the column values, in the order of the placeholders in the update statement.
    // A missing id is bound as NULL, which an SQL equality matches to no row.
    args << (fields.id ? QVariant::fromValue<qint64>(*fields.id) : QVariant());
    return runJob([args = std::move(args)](Connection& c) { return c.execute(updateSql(), args); });
}
