/*
 * Reads catalogue works, alone or joined with their members and norms, and writes single works
 * through CatalogueWrites. A search goes from searchCondition, which builds the conditions and
 * their values, through searchTail, which may narrow them by the title index and adds the order,
 * to readSearch, which maps the rows. getSearchReusing sets a content stamp beside the result, so
 * that a later search can get by with reading ids. The joined reads select two tables under
 * different prefixes and split each row again with unprefixed.
 */
#include "data/dao/setting_work_dao.h"

#include "data/dao/catalogue_writes.h"
#include "data/dao/connection_records.h"
#include "data/dao/setting_material_dao.h"
#include "data/sqlite/catalogue_title_index.h"
#include "ground/dev_log.h"
#include "ground/string_extension.h"

#include <memory>
#include <stdexcept>

namespace {

const QString kSettingWorkDaoTag = QStringLiteral("SettingWorkDao");

QVariant workInt(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

// An invalid variant prints as null and an empty string as nothing, so the log tells an absent
// argument from an empty one.
QString plain(const QVariant& value)
{
    return value.isValid() ? value.toString() : QStringLiteral("null");
}

template <typename V>
QString plain(const std::optional<V>& value)
{
    return value ? QVariant::fromValue(*value).toString() : QStringLiteral("null");
}

QString plain(const QVariantList& list)
{
    QStringList items;
    for (const QVariant& v : list)
        items << plain(v);
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString plain(const SqlRow& row)
{
    QStringList items;
    for (const auto& [column, value] : row.values())
        items << column + QStringLiteral(": ") + plain(value);
    return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// The columns of a definition selected under a prefix, so that two tables' columns
// of the same name stay apart in one joined row: alias."col" AS "p.col".
template <typename T>
QString prefixedColumns(const RecordDefinition<T>& definition, const QString& alias, const QString& prefix)
{
    QStringList columns;
    // For alias swg, prefix link. and column id this gives swg."id" AS "link.id", which unprefixed
    // later turns back into id.
    for (const QString& column : definition.columnNames())
        columns << QStringLiteral("%1.\"%2\" AS \"%3%2\"").arg(alias, column, prefix);
    return columns.join(QLatin1Char(','));
}

// The values of a joined row under a prefix, with the prefix taken off.
template <typename T>
typename RecordDefinition<T>::RowValues unprefixed(const SqlRow& row, const QString& prefix)
{
    typename RecordDefinition<T>::RowValues values;
    // Columns of the other table are skipped without an error, so the same row can be passed in
    // once for each prefix.
    for (const auto& [column, value] : row.values())
        if (column.startsWith(prefix))
            values.emplace_back(column.mid(prefix.size()), value);
    return values;
}

// No prefix may be the beginning of another one used in the same query, or unprefixed would pick
// up columns of the wrong table.
const QString kLinkPrefix = QStringLiteral("link.");
const QString kWorkPrefix = QStringLiteral("work.");
const QString kNormPrefix = QStringLiteral("norm.");
const QString kMaterialPrefix = QStringLiteral("material.");

// What readSearch found. rows goes on counting after a row fails, while works is emptied at that
// point, so an error text comes with an empty list and still with the full row count.
struct SearchOutcome {
    qsizetype rows = 0;
    QString firstRow;
    QList<SettingWorkEntity> works;
    QString error; // a row that could not be mapped
};

// The search's " WHERE … ORDER BY …" and its values; a text the catalogue's title
// index can answer narrows the rows first, and the conditions of the search still
// decide. The id orders works of one title, so that every read of a search lists
// them alike.
std::pair<QString, QVariantList> searchTail(
    Connection& c, const QString& where, const QVariantList& args, const QString& text)
{
    // The condition must not be empty, because it is placed directly after WHERE. Callers see to
    // that: one rejects an empty condition, the other passes a type.
    QString condition = where;
    QVariantList values = args;
    if (!text.isEmpty()) {
        if (const auto narrowing = CatalogueTitleIndex::narrowing(
                c, CatalogueTitleIndex::kWorks, text, SettingMaterialDao::titleForms(text))) {
            // Placeholders are bound by position, so the index condition and its value both go to
            // the front. Putting only one of them there would shift every later value to the wrong
            // condition.
            condition = narrowing->first + QStringLiteral(" AND ") + condition;
            values.prepend(narrowing->second);
        }
    }
    return {
        QStringLiteral(" WHERE ") + condition + QStringLiteral(" ORDER BY isGroup DESC, isTop DESC, title ASC, id ASC"),
        values};
}

SearchOutcome readSearch(Connection& c, const QString& sql, const QVariantList& values, const SettingWorkMapper& mapper)
{
    SearchOutcome outcome;
    auto reader = SettingWorkFields::definition().rowReader();
    c.eachRow(sql, values, [&](const SqlRow& row) {
        if (outcome.rows++ == 0)
            outcome.firstRow = plain(row);
        // After a failure the remaining rows are still visited to complete the count, but none of
        // them is mapped.
        if (!outcome.error.isEmpty())
            return;
        // A mapping error is kept as text and does not leave through eachRow. The works mapped so
        // far are dropped, so a caller never takes a partial list for the whole result.
        try {
            outcome.works.push_back(mapper.mapOne(reader.read(row)));
        } catch (const std::exception& e) {
            outcome.works.clear();
            outcome.error = QString::fromUtf8(e.what());
        }
    });
    return outcome;
}

// Builds the job without running it. The lambda owns its strings, values and mapper, so it stays
// valid when the caller's locals are gone.
auto searchJob(QString select, QString where, QVariantList args, QString text, SettingWorkMapper mapper)
{
    return [select = std::move(select), where = std::move(where), args = std::move(args), text = std::move(text),
               mapper](Connection& c) {
        const auto [tail, values] = searchTail(c, where, args, text);
        return readSearch(c, select + tail, values, mapper);
    };
}

} // namespace

QCoro::Task<QList<SettingWorkEntity>> SettingWorkDao::getList()
{
    return queryList(QString(), {});
}

QCoro::Task<std::optional<SettingWorkEntity>> SettingWorkDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<std::optional<SettingWorkEntity>> SettingWorkDao::getById(qint64 id)
{
    return queryFirst(QStringLiteral(" WHERE id = ?"), {workInt(id)});
}

std::pair<QString, QVariantList> SettingWorkDao::searchCondition(const std::optional<QString>& applicability_uuid,
    const std::optional<qint64>& isGroup, const std::optional<QString>& query, const std::optional<qint64>& type)
{
    // Each condition is added together with its values, which keeps the placeholders and the
    // arguments in the same order. With nothing given the text stays empty, and getSearchReusing
    // takes that as the sign to refuse the search.
    QStringList conditions;
    QVariantList args;
    if (applicability_uuid) {
        conditions << QStringLiteral("applicability_uuid = ?");
        args << *applicability_uuid;
    }
    if (type) {
        conditions << QStringLiteral("type = ?");
        args << workInt(*type);
    }
    if (isGroup) {
        conditions << QStringLiteral("isGroup = ?");
        args << workInt(*isGroup);
    }
    if (query && !query->isEmpty()) {
        // The four placeholders need exactly four values from titlePatterns; a change in the
        // number of patterns must be made in both places.
        conditions << QStringLiteral("(title LIKE ? OR title LIKE ? OR title LIKE ? OR title LIKE ?)");
        args << SettingMaterialDao::titlePatterns(*query);
    }
    return {conditions.join(QStringLiteral(" AND ")), args};
}

QCoro::Task<QList<SettingWorkEntity>> SettingWorkDao::getSearch(std::optional<QString> applicability_uuid,
    std::optional<qint64> isGroup, std::optional<QString> query, std::optional<qint64> type)
{
    // The empty known list can never satisfy the reuse test, so this is a full read.
    auto searching = getSearchReusing(std::move(applicability_uuid), isGroup, std::move(query), type, {});
    StampedWorks read = co_await std::move(searching);
    co_return std::move(read.works);
}

QCoro::Task<SettingWorkDao::StampedWorks> SettingWorkDao::getSearchReusing(std::optional<QString> applicability_uuid,
    std::optional<qint64> isGroup, std::optional<QString> query, std::optional<qint64> type, StampedWorks known)
{
    auto [where, args] = searchCondition(applicability_uuid, isGroup, query, type);
    // Logged ahead of the check below, so that a refused search leaves a trace too.
    devLog(kSettingWorkDaoTag,
        QStringLiteral("getSearch request: applicability_uuid=%1, type=%2, isGroup=%3, query=\"%4\", "
                       "where=\"%5\", whereArgs=%6")
            .arg(plain(applicability_uuid), plain(type), plain(isGroup), plain(query), where, plain(args)));
    // A search never lists the whole catalogue.
    if (where.isEmpty())
        throw std::invalid_argument("A catalogue search needs a section, a type, a group flag or a text");
    struct Read {
        StampedWorks list;
        SearchOutcome outcome; // of a fresh read
    };
    // The typed text travels beside the patterns already in args, because the title index is asked
    // with the text itself. A missing query becomes an empty text, for which searchTail leaves the
    // index out.
    auto job = [select = selectSql(), where = std::move(where), args = std::move(args),
                   text = query.value_or(QString()), known = std::move(known), mapper = m_mapper](Connection& c) {
        const auto [tail, values] = searchTail(c, where, args, text);
        // The stamp is taken before any row is read. If a write lands during the read, the list
        // carries the older stamp and the next search reads afresh; a stamp taken afterwards could
        // vouch for rows that were read before the write.
        const Connection::ContentStamp stamp = c.contentStamp();
        if (stamp == known.stamp && !known.works.isEmpty()) {
            // Using the same tail as the full read keeps conditions and order identical. Without a
            // value here, control falls through to that full read.
            std::optional<QList<SettingWorkEntity>> works = ConnectionRecords::knownInOrder(
                c, QStringLiteral("SELECT id FROM SettingWork") + tail, values, known.works);
            // Another connection may have written while the ids were read.
            if (works && c.contentStamp() == stamp)
                return Read {StampedWorks {std::move(*works), stamp, true}, {}};
        }
        Read read {StampedWorks {{}, stamp, false}, readSearch(c, select + tail, values, mapper)};
        // The works move into the list, while the outcome keeps the row count, first row and error
        // for the log lines written after the job.
        read.list.works = std::move(read.outcome.works);
        return read;
    };
    auto running = runJob(std::move(job));
    Read read = co_await std::move(running);
    if (read.list.reused) {
        devLog(
            kSettingWorkDaoTag, QStringLiteral("getSearch reused known works: count=%1").arg(read.list.works.size()));
        co_return std::move(read.list);
    }
    const SearchOutcome& outcome = read.outcome;
    devLog(kSettingWorkDaoTag, QStringLiteral("getSearch raw result count=%1").arg(outcome.rows));
    devLog(kSettingWorkDaoTag, outcome.rows ? outcome.firstRow : QStringLiteral("Empty result for getSearch"));
    // The result returned on an error holds no works, and the test for a non-empty known list
    // keeps it from being reused later.
    if (!outcome.error.isEmpty()) {
        devLog(kSettingWorkDaoTag, QStringLiteral("Error mapping result: ") + outcome.error);
        // A list that could not be read whole is never reused.
        co_return StampedWorks {};
    }
    if (outcome.rows)
        devLog(kSettingWorkDaoTag, QStringLiteral("getSearch mapped result count=%1").arg(read.list.works.size()));
    co_return std::move(read.list);
}

QCoro::Task<QList<SettingWorkEntity>> SettingWorkDao::getRankingCandidates(
    qint64 type, std::optional<QString> applicability_uuid)
{
    static const QString select = QStringLiteral(
        "SELECT id, title, applicability_uuid, measurement, price, type, isGroup, isTop FROM SettingWork");
    // The type is passed every time, so the condition is never empty and the AND appended to it
    // has something to follow. COALESCE lets a work whose isGroup is NULL count as a plain one,
    // which a bare isGroup = 0 would leave out.
    auto [where, args] = searchCondition(applicability_uuid, std::nullopt, std::nullopt, type);
    where += QStringLiteral(" AND COALESCE(isGroup, 0) = 0");
    // The empty text leaves the title index out: candidates are chosen by type and section alone.
    auto job = searchJob(select, where, args, QString(), m_mapper);
    auto running = runJob(std::move(job));
    SearchOutcome outcome = co_await std::move(running);
    if (!outcome.error.isEmpty()) {
        devLog(kSettingWorkDaoTag, QStringLiteral("Error mapping ranking candidates: ") + outcome.error);
        co_return QList<SettingWorkEntity>();
    }
    QList<SettingWorkEntity> works = std::move(outcome.works);
    co_return works;
}

QCoro::Task<QList<SettingWorkEntity>> SettingWorkDao::getChildren(SettingWorkEntity group)
{
    // A work without an id binds NULL and so has no members.
    static const QString sql
        = QStringLiteral("SELECT sw.* FROM SettingWork sw INNER JOIN SettingWorkGroup swg ON sw.id = swg.settingWork "
                         "WHERE swg.groupId = ?");
    const QVariant id = group.id ? workInt(*group.id) : QVariant();
    // The statement is a static local, so the job can use it without a capture after this method
    // has returned.
    return runJob([id, mapper = m_mapper](Connection& c) { return readList(c.query(sql, {id}), mapper); });
}

QCoro::Task<QList<SettingWorkGroupEntity>> SettingWorkDao::getGroups(SettingWorkEntity group)
{
    // The inner join drops a link whose member work has no row, so settingWorkObj is set on every
    // entity returned.
    static const QString sql
        = QStringLiteral("SELECT %1,%2 FROM SettingWork sw INNER JOIN SettingWorkGroup swg ON sw.id = swg.settingWork "
                         "WHERE swg.groupId = ?")
              .arg(prefixedColumns(SettingWorkGroupFields::definition(), QStringLiteral("swg"), kLinkPrefix),
                  prefixedColumns(SettingWorkFields::definition(), QStringLiteral("sw"), kWorkPrefix));
    // The id is read from the shared object because group has been moved from by then.
    auto shared = std::make_shared<SettingWorkEntity>(std::move(group));
    const QVariant id = shared->id ? workInt(*shared->id) : QVariant();
    return runJob([shared, id, links = m_workGroupMapper, works = m_mapper](Connection& c) {
        QList<SettingWorkGroupEntity> result;
        for (const SqlRow& row : c.query(sql, {id})) {
            SettingWorkGroupModel link;
            // Only the fields part of the model is filled from the row; the work and group objects
            // are attached to the mapped entity afterwards.
            static_cast<SettingWorkGroupFields&>(link)
                = SettingWorkGroupFields::definition().fromRow(unprefixed<SettingWorkGroupFields>(row, kLinkPrefix));
            SettingWorkGroupEntity entity = links.mapOne(link);
            entity.settingWorkObj = std::make_shared<SettingWorkEntity>(
                works.mapOne(SettingWorkFields::definition().fromRow(unprefixed<SettingWorkFields>(row, kWorkPrefix))));
            entity.groupObj = shared;
            result.push_back(std::move(entity));
        }
        return result;
    });
}

QCoro::Task<QList<SettingWorkMaterialEntity>> SettingWorkDao::getMaterials(SettingWorkEntity work)
{
    // Works like getGroups: one joined row carries a norm and its material under separate
    // prefixes, so no further query per norm is needed.
    static const QString sql
        = QStringLiteral("SELECT %1,%2 FROM SettingMaterial sm INNER JOIN SettingWorkMaterial swm "
                         "ON sm.id = swm.settingMaterial WHERE swm.settingWork = ?")
              .arg(prefixedColumns(SettingWorkMaterialFields::definition(), QStringLiteral("swm"), kNormPrefix),
                  prefixedColumns(SettingMaterialFields::definition(), QStringLiteral("sm"), kMaterialPrefix));
    auto shared = std::make_shared<SettingWorkEntity>(std::move(work));
    const QVariant id = shared->id ? workInt(*shared->id) : QVariant();
    return runJob([shared, id, norms = m_workMaterialMapper, materials = m_materialMapper](Connection& c) {
        QList<SettingWorkMaterialEntity> result;
        for (const SqlRow& row : c.query(sql, {id})) {
            SettingWorkMaterialModel norm;
            static_cast<SettingWorkMaterialFields&>(norm) = SettingWorkMaterialFields::definition().fromRow(
                unprefixed<SettingWorkMaterialFields>(row, kNormPrefix));
            SettingWorkMaterialEntity entity = norms.mapOne(norm);
            // Each norm gets a material object of its own, even when two norms name the same
            // material row; only the work is shared.
            entity.settingMaterialObject = std::make_shared<SettingMaterialEntity>(materials.mapOne(
                SettingMaterialFields::definition().fromRow(unprefixed<SettingMaterialFields>(row, kMaterialPrefix))));
            entity.settingWorkObject = shared;
            result.push_back(std::move(entity));
        }
        return result;
    });
}

QCoro::Task<QList<SettingWorkEntity>> SettingWorkDao::getEditedWorks()
{
    // A NULL isEdited fails this comparison, so such a work counts as not edited.
    return queryList(QStringLiteral(" WHERE isEdited > 0"), {});
}

QCoro::Task<SettingWorkEntity> SettingWorkDao::save(SettingWorkEntity work)
{
    // The immediate lock keeps other writers out from the start, so the stored version cannot
    // change between being compared and being raised. Callers should carry on with the returned
    // work, since the one passed in lacks the values set by the write.
    return runJob([work = std::move(work)](Connection& c) {
        return c.transaction(
            [&work](Connection& t) { return SettingWorkEntity(CatalogueWrites::saveWork(t, work.deMapDB())); },
            Connection::Lock::Immediate);
    });
}

QCoro::Task<> SettingWorkDao::deleteAll()
{
    // Empties the works table alone; norms and member links stay, whereas
    // SettingWorkCatalogueDao::clearWorks removes all three.
    return runJob([](Connection& c) { c.execute(QStringLiteral("DELETE FROM SettingWork")); });
}
