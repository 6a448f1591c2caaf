#include "data/dao/setting_step_dao.h"

namespace {
QVariant number(qint64 value) { return QVariant::fromValue<qint64>(value); }
} // namespace

QCoro::Task<QList<SettingStepEntity>> SettingStepDao::getList()
{
    return queryList(QStringLiteral(" ORDER BY sort ASC"), {});
}

QCoro::Task<std::optional<SettingStepEntity>> SettingStepDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE uuid = ?"), {uuid});
}

QCoro::Task<qint64> SettingStepDao::deleteByUUID(QString uuid)
{
    return runJob(
        [uuid](Connection& c) { return c.execute(QStringLiteral("DELETE FROM Steps WHERE uuid = ?"), {uuid}); });
}

QCoro::Task<> SettingStepDao::sortUp(qint64 a, qint64 b)
{
    return runJob([a, b](Connection& c) {
        c.execute(QStringLiteral("UPDATE Steps SET sort = sort + 1 WHERE sort >= ? AND sort < ?"), {number(a), number(b)});
    });
}

QCoro::Task<> SettingStepDao::sortDown(qint64 a, qint64 b)
{
    return runJob([a, b](Connection& c) {
        c.execute(QStringLiteral("UPDATE Steps SET sort = sort - 1 WHERE sort > ? AND sort <= ?"), {number(a), number(b)});
    });
}
