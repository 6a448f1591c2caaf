#include "data/dao/setting_step_dao.h"

namespace {
QVariant number(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

const QString kSortUp = QStringLiteral("UPDATE Steps SET sort = sort + 1 WHERE sort >= ? AND sort < ?");
const QString kSortDown = QStringLiteral("UPDATE Steps SET sort = sort - 1 WHERE sort > ? AND sort <= ?");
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
    return runJob([a, b](Connection& c) { c.execute(kSortUp, {number(a), number(b)}); });
}

QCoro::Task<> SettingStepDao::sortDown(qint64 a, qint64 b)
{
    return runJob([a, b](Connection& c) { c.execute(kSortDown, {number(a), number(b)}); });
}

QCoro::Task<> SettingStepDao::moveStep(QList<SettingStepEntity> steps, int from, int to)
{
    QList<QVariantList> renumbered;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        steps[i].sort = i;
        renumbered << updateArgs(steps[i]);
    }
    SettingStepEntity moved = steps[from];
    moved.sort = to;
    const QVariantList placed = updateArgs(moved);
    return runJob([renumbered, placed, from, to](Connection& connection) {
        connection.transaction([&](Connection& c) {
            for (const QVariantList& args : renumbered)
                c.execute(updateSql(), args);
            if (from < to)
                c.execute(kSortDown, {number(from), number(to)});
            else
                c.execute(kSortUp, {number(to), number(from)});
            c.execute(updateSql(), placed);
        });
    });
}
