/*
 * Reads stages in list order and writes them so that a change of form or place also raises the
 * row's version. A write that needs several statements runs as one job inside a transaction, so
 * fields and version change together or not at all. moveStep renumbers the whole list and then
 * applies the same shifts that sortUp and sortDown offer on their own.
 */
#include "data/dao/setting_step_dao.h"

#include "data/dao/record_statements.h"

#include <utility>

namespace {
QVariant number(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

// A stage the user changes (its form, its place in the list) counts one more save, its
// version: an upload tells by it an edit made here from a copy level with the server's.
const QString kSaved = QStringLiteral("UPDATE Steps SET version = COALESCE(version, 0) + 1 WHERE id = ?");
// IS NOT, unlike <>, also matches a row whose sort is NULL. A stage already at the given place
// keeps its version, so this must run before the write that stores the new sort.
const QString kMoved
    = QStringLiteral("UPDATE Steps SET version = COALESCE(version, 0) + 1 WHERE id = ? AND sort IS NOT ?");
const QString kSortUp = QStringLiteral(
    "UPDATE Steps SET sort = sort + 1, version = COALESCE(version, 0) + 1 WHERE sort >= ? AND sort < ?");
const QString kSortDown = QStringLiteral(
    "UPDATE Steps SET sort = sort - 1, version = COALESCE(version, 0) + 1 WHERE sort > ? AND sort <= ?");
} // namespace

QCoro::Task<qint64> SettingStepDao::create(SettingStepEntity step)
{
    return runJob(
        [row = RecordStatements::toRow(SettingStepModel::definition(), step.deMap(step))](Connection& connection) {
            const SqlRow& values = row;
            return connection.transaction([&values](Connection& c) {
                // The version is counted in a second statement because the id it needs is known
                // only after the insert.
                const qint64 id = c.insert(SettingStepModel::definition().table(), values);
                c.execute(kSaved, {number(id)});
                return id;
            });
        });
}

QCoro::Task<qint64> SettingStepDao::update(SettingStepEntity step)
{
    return runJob([args = updateArgs(step), id = step.id](Connection& connection) {
        const QVariantList& values = args;
        const std::optional<qint64>& row = id;
        return connection.transaction([&values, &row](Connection& c) {
            // The result is the row count of this field update; the version statement that follows
            // does not affect it.
            const qint64 changed = c.execute(updateSql(), values);
            if (row)
                c.execute(kSaved, {number(*row)});
            return changed;
        });
    });
}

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
    // Each write first counts a save of the stage whose place it changes.
    QList<std::pair<QVariantList, QVariantList>> renumbered;
    // The list order becomes the stored sort, so the shift below works on places that agree with
    // from and to even if the stored ones had gaps.
    for (qsizetype i = 0; i < steps.size(); ++i) {
        steps[i].sort = i;
        renumbered.append({{steps[i].id ? number(*steps[i].id) : QVariant(), number(i)}, updateArgs(steps[i])});
    }
    SettingStepEntity moved = steps[from];
    moved.sort = to;
    const QVariantList movedPlace {moved.id ? number(*moved.id) : QVariant(), number(to)};
    const QVariantList placed = updateArgs(moved);
    return runJob([renumbered, movedPlace, placed, from, to](Connection& connection) {
        connection.transaction([&](Connection& c) {
            for (const auto& [place, args] : renumbered) {
                c.execute(kMoved, place);
                c.execute(updateSql(), args);
            }
            // Moving 1 to 3 turns the rows at 2 and 3 into 1 and 2; moving 3 to 1 turns those at 1
            // and 2 into 2 and 3. With from equal to to, the range is empty.
            if (from < to)
                c.execute(kSortDown, {number(from), number(to)});
            else
                c.execute(kSortUp, {number(to), number(from)});
            // Neither shift touches the moved row, which still holds from, so this counts its
            // change of place once.
            c.execute(kMoved, movedPlace);
            c.execute(updateSql(), placed);
        });
    });
}
