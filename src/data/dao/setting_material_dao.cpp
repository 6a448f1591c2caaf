/*
 * Lists, searches, saves and removes catalogue materials. Title searches meet in
 * queryTitleMatches, which tries four spellings of the text and lets the title index narrow the
 * rows when it can. Saving and the two compound deletes each run in one transaction, because they
 * combine several reads and writes that must agree. Values are bound by position, so the methods
 * that assemble a statement from parts must add arguments in the order the parts appear.
 */
#include "data/dao/setting_material_dao.h"

#include "data/dao/catalogue_writes.h"
#include "data/sqlite/catalogue_title_index.h"
#include "data/sqlite/connection.h"
#include "ground/string_extension.h"

namespace {
// Takes four bound patterns, one for each entry of titleForms. queryTitleMatches cuts off the
// leading " WHERE " by its length, so this text must keep that exact start.
const QString kTitleMatch = QStringLiteral(" WHERE title LIKE ? OR title LIKE ? OR title LIKE ? OR title LIKE ?");
}

QStringList SettingMaterialDao::titleForms(const QString& text)
{
    // SQLite's own LIKE ignores case for ASCII letters only, so for other alphabets the usual
    // spellings are tried one by one. Mixed case beyond these four forms is found only as typed.
    return {text, text.toLower(), text.toUpper(), capitalize(text)};
}

qint64 SettingMaterialDao::rubricKey(const std::optional<SettingRubricEntity>& rubric)
{
    // No rubric gives 0, the root with id 1 also gives 0, and a rubric with id 5 gives 5.
    const qint64 id = rubric ? rubric->id : 0;
    return id == 1 ? 0 : id;
}

QVariantList SettingMaterialDao::titlePatterns(const QString& text)
{
    QVariantList patterns;
    for (const QString& form : titleForms(text))
        patterns << QLatin1Char('%') + form + QLatin1Char('%');
    return patterns;
}

QCoro::Task<QList<SettingMaterialEntity>> SettingMaterialDao::getAll()
{
    return queryList(QString(), {});
}

QCoro::Task<QList<SettingMaterialEntity>> SettingMaterialDao::getList(
    std::optional<SettingRubricEntity> rubric, std::optional<QString> text, RowPage page)
{
    QVariantList args;
    // Any text that is present, even an empty one, takes this branch, and the rubric is then
    // ignored.
    if (text) {
        const QString tail = page.sql(args);
        return queryTitleMatches(*text, tail, args);
    }
    // The key goes in before page.sql receives the list, because its placeholder comes before the
    // page's tail in the statement.
    args << QVariant::fromValue<qint64>(rubricKey(rubric));
    const QString tail = page.sql(args);
    return queryList(QStringLiteral(" WHERE rubricId = ?") + tail, args);
}

QCoro::Task<QList<SettingMaterialEntity>> SettingMaterialDao::getSearch(std::optional<QString> text)
{
    if (!text || text->isEmpty())
        return queryList(QStringLiteral(" LIMIT 10"), {});
    // Unlike getList, an empty text does not get this far; it is answered above with ten rows and
    // no title match.
    return queryTitleMatches(*text, QStringLiteral(" LIMIT 100"));
}

QCoro::Task<QList<SettingMaterialEntity>> SettingMaterialDao::queryTitleMatches(
    QString text, QString tail, QVariantList tailArgs)
{
    return runJob([text = std::move(text), tail = std::move(tail), tailArgs = std::move(tailArgs), mapper = m_mapper](
                      Connection& c) {
        // The final order of arguments is the index's value if there is one, the four patterns,
        // then those of the tail. When the index offers no narrowing, the LIKE conditions alone
        // decide.
        QVariantList args = titlePatterns(text);
        QString where = kTitleMatch;
        if (const auto narrowing
            = CatalogueTitleIndex::narrowing(c, CatalogueTitleIndex::kMaterials, text, titleForms(text))) {
            where = QStringLiteral(" WHERE ") + narrowing->first + QStringLiteral(" AND (") + kTitleMatch.mid(7)
                + QLatin1Char(')');
            args.prepend(narrowing->second);
        }
        return readList(c, selectSql() + where + tail, args + tailArgs, mapper);
    });
}

QCoro::Task<std::optional<SettingMaterialEntity>> SettingMaterialDao::getById(qint64 id)
{
    return queryFirst(QStringLiteral(" WHERE id = ?"), {QVariant::fromValue<qint64>(id)});
}

QCoro::Task<std::optional<SettingMaterialEntity>> SettingMaterialDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<SettingMaterialEntity> SettingMaterialDao::save(SettingMaterialEntity material)
{
    return runJob([material = std::move(material)](Connection& c) {
        return c.transaction(
            [&material](Connection& t) {
                // Judged on the material as it came in, because the written one already has a
                // uuid. An empty uuid counts as none.
                const bool identified = material.uuid && !material.uuid->isEmpty();
                SettingMaterialEntity saved(CatalogueWrites::saveMaterial(t, material));
                saved.isNew = material.isNew || !identified;
                return saved;
            },
            Connection::Lock::Immediate);
    });
}

QCoro::Task<QStringList> SettingMaterialDao::deleteAllUnusedSettingsMaterials()
{
    // NULL links are left out of the list: "id NOT IN (…, NULL)" would match no row
    // at all and keep every unused material.
    static const QString unused
        = QStringLiteral(" FROM SettingMaterial WHERE id NOT IN ("
                         "SELECT DISTINCT settingMaterial FROM SettingWorkMaterial WHERE settingMaterial IS NOT NULL)");
    return runJob([](Connection& c) {
        return c.transaction(
            [](Connection& t) {
                // The uuids are read before the delete, while the rows still exist, and with the
                // same condition, so the list describes the rows that go.
                const SqlRows gone = t.query(QStringLiteral("SELECT uuid") + unused);
                QStringList uuids;
                for (const SqlRow& row : gone) {
                    const QString uuid = row.value(QStringLiteral("uuid")).toString();
                    // Rows without a uuid are deleted too, so the result can be shorter than the
                    // number of rows removed.
                    if (!uuid.isEmpty())
                        uuids << uuid;
                }
                const qint64 all = t.query(QStringLiteral("SELECT COUNT(*) AS n FROM SettingMaterial"))
                                       .front()
                                       .value(QStringLiteral("n"))
                                       .toLongLong();
                // Most of the catalogue going: the title index is built again from the
                // rows left rather than emptied entry by entry.
                const auto deleteRows = [&t] { t.execute(QStringLiteral("DELETE") + unused); };
                // Strictly more than half: 6 of 10 goes through bulkDelete, 5 of 10 does not. An
                // empty table gives 0 > 0 and takes the plain delete, which removes nothing.
                if (static_cast<qint64>(gone.size()) * 2 > all)
                    CatalogueTitleIndex::bulkDelete(t, CatalogueTitleIndex::kMaterials, deleteRows);
                else
                    deleteRows();
                return uuids;
            },
            Connection::Lock::Immediate);
    });
}

QCoro::Task<qint64> SettingMaterialDao::deleteWithNorms(qint64 id)
{
    return runJob([id](Connection& c) {
        return c.transaction(
            [&](Connection& t) -> qint64 {
                const QVariant key = QVariant::fromValue<qint64>(id);
                // Counted before the norms are deleted, since afterwards nothing would tell which
                // works lost how many. A work with two norms naming this material gives one row
                // with lost = 2. Norms without a work are deleted below but have no count to
                // lower.
                const SqlRows works = t.query(
                    QStringLiteral("SELECT settingWork, COUNT(*) AS lost FROM SettingWorkMaterial "
                                   "WHERE settingMaterial = ? AND settingWork IS NOT NULL GROUP BY settingWork"),
                    {key});
                t.execute(QStringLiteral("DELETE FROM SettingWorkMaterial WHERE settingMaterial = ?"), {key});
                for (const SqlRow& work : works)
                    CatalogueWrites::lowerCount(t, work.value(QStringLiteral("settingWork")).toLongLong(),
                        CatalogueWrites::LostCount::materials, work.value(QStringLiteral("lost")).toLongLong());
                return t.execute(QStringLiteral("DELETE FROM SettingMaterial WHERE id = ?"), {key});
            },
            Connection::Lock::Immediate);
    });
}
