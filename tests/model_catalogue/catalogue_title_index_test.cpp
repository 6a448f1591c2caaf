// The catalogue's title index against the searches without it: over a generated
// catalogue the rows found and their order are the same, for every kind of text a
// user types, before and after rows change.
#include "catalogue_checks.h"
#include "catalogue_database.h"

#include "data/dao/setting_material_dao.h"
#include "data/dao/setting_work_dao.h"
#include "data/sqlite/catalogue_title_index.h"

#include <gtest/gtest.h>

namespace {

using TestAwait::await;

// Titles in both scripts and every letter case, with repeats (so that the order of
// equal titles counts), the wildcard characters, quotes and runs of spaces.
QString generatedTitle(int i)
{
    // Sixteen words against five shapes: 16 and 5 share no factor, so every word meets every shape
    // within 80 titles. For i = 21 the word is number 5, "ёлка", and the shape is 1, which gives
    // "ёлка вариант 0".
    static const QStringList words = {QStringLiteral("Плитка"), QStringLiteral("ПЛИТКА"), QStringLiteral("плитка"),
        QStringLiteral("пЛиТкА"), QStringLiteral("Ёлка"), QStringLiteral("ёлка"), QStringLiteral("Tile"),
        QStringLiteral("TILE"), QStringLiteral("tile"), QStringLiteral("Клей \"Старт\""), QStringLiteral("50% скидка"),
        QStringLiteral("a_b профиль"), QStringLiteral("Straße"), QStringLiteral("STRASSE"),
        QStringLiteral("Грунт  глубокий"), QStringLiteral("Шуруп 3x25")};
    const QString word = words[i % words.size()];
    switch (i % 5) {
    case 0:
        return word;
    case 1:
        return word + QStringLiteral(" вариант ") + QString::number(i % 7);
    case 2:
        return QStringLiteral("Мешок ") + word.toLower();
    case 3:
        // Upper-casing can change the length: QString turns "Straße" into "STRASSE", so for i = 28
        // the title is "STRASSE 1".
        return word.toUpper() + QStringLiteral(" 1");
    default:
        return QStringLiteral("x") + word + QString::number(i % 3);
    }
}

// What users type: long and short texts, each case, wildcards, quotes, spaces,
// letters outside Russian and English, and nothing.
const QStringList kTexts = {QStringLiteral("плитка"), QStringLiteral("ПЛИТКА"), QStringLiteral("Плит"),
    QStringLiteral("итк"), QStringLiteral("пл"), QStringLiteral("п"), QString(), QStringLiteral("tile"),
    QStringLiteral("TiL"), QStringLiteral("ile 1"), QStringLiteral("ёлк"), QStringLiteral("Ёлка в"),
    QStringLiteral("50%"), QStringLiteral("%"), QStringLiteral("a_b"), QStringLiteral("_"), QStringLiteral("%ка"),
    QStringLiteral("\"Старт"), QStringLiteral("й \""), QStringLiteral("  г"), QStringLiteral("straße"),
    QStringLiteral("strasse"), QStringLiteral("вариант 3"), QStringLiteral("нет такого"), QStringLiteral("3x2"),
    QStringLiteral("мешок плитка")};

// Each test gets its own database holding nothing but the generated rows in the catalogue tables,
// so a test may change or delete them freely.
class CatalogueTitleIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = CatalogueChecks::freshProvider();
        // Whatever rows a fresh database brings are removed first; the counts and comparisons
        // below are about the generated titles.
        for (const char* table : {"SettingWork", "SettingWorkGroup", "SettingWorkMaterial", "SettingMaterial"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        for (int i = 0; i < 400; ++i) {
            // Rows 0, 97, 194, 291 and 388 have no title. They must never match a text and must
            // not be counted as indexed.
            const QVariant title = i % 97 == 0 ? QVariant() : QVariant(generatedTitle(i));
            exec(QStringLiteral("INSERT INTO SettingMaterial (title, unit, price, uuid) VALUES (?, 'шт.', 1.0, ?)"),
                {title, QStringLiteral("m-%1").arg(i)});
            // The flags follow different divisors so that groups, top rows and types mix. The
            // section and isTop both follow i % 3, so the rows of "s1" all have isTop 0.
            exec(QStringLiteral("INSERT INTO SettingWork (title, type, isGroup, isTop, applicability_uuid, uuid) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                {title, n(i % 2), n(i % 11 == 0), n(i % 3 == 0), QStringLiteral("s%1").arg(i % 3),
                    QStringLiteral("w-%1").arg(i)});
        }
    }

    void exec(const QString& sql, const QVariantList& args = {}) { CatalogueChecks::exec(*provider, sql, args); }

    // The ids the statement gives, in its order.
    QList<qint64> ids(const QString& sql, const QVariantList& args)
    {
        // A list, not a set: comparing two of them checks the order of the rows along with their
        // presence.
        QList<qint64> out;
        for (const SqlRow& row : CatalogueChecks::query(*provider, sql, args))
            out << row.value(QStringLiteral("id")).toLongLong();
        return out;
    }

    // An entity without an id becomes -1 instead of being left out, so the list keeps its length
    // and the comparison shows the odd entry.
    template <typename E>
    static QList<qint64> ids(const QList<E>& entities)
    {
        QList<qint64> out;
        for (const E& e : entities)
            out << e.id.value_or(-1);
        return out;
    }

    // Every text through the index and through the statement without it.
    void expectSameAsWithoutIndex()
    {
        SettingMaterialDao materials(*provider);
        SettingWorkDao works(*provider);
        // Four placeholders, so titlePatterns has to give exactly four patterns, in the order they
        // are bound.
        const QString likes = QStringLiteral("title LIKE ? OR title LIKE ? OR title LIKE ? OR title LIKE ?");
        // Ending on id settles the order of rows equal in everything before it; with so many
        // repeated titles the comparison would otherwise rest on chance.
        const QString workOrder = QStringLiteral(" ORDER BY isGroup DESC, isTop DESC, title ASC, id ASC");
        // The works as the search sorted them before it read its order from an index
        // of its own.
        const QString sortedWorks = QStringLiteral("SELECT * FROM SettingWork INDEXED BY i_isGroup_isTop_title WHERE ");
        for (const QString& text : kTexts) {
            SCOPED_TRACE(text.toStdString());
            const QVariantList patterns = SettingMaterialDao::titlePatterns(text);
            // The statement has no ORDER BY, so the order expected of getList is the one SQLite
            // yields for the plain statement. The empty text is tried here too.
            EXPECT_EQ(ids(await(materials.getList(std::nullopt, text))),
                ids(QStringLiteral("SELECT * FROM SettingMaterial WHERE ") + likes, patterns));
            if (!text.isEmpty()) {
                // The search stops at 100 rows. Equal lists therefore mean that the index picks
                // the same first hundred, not merely rows that also match.
                EXPECT_EQ(ids(await(materials.getSearch(text))),
                    ids(QStringLiteral("SELECT * FROM SettingMaterial WHERE ") + likes + QStringLiteral(" LIMIT 100"),
                        patterns));
            }
            if (text.isEmpty())
                continue;
            EXPECT_EQ(ids(await(works.getSearch(std::nullopt, std::nullopt, text, std::nullopt))),
                ids(sortedWorks + QLatin1Char('(') + likes + QLatin1Char(')') + workOrder, patterns));
            // The arguments come in another order than the bound values: 0 is isGroup and 1 is
            // type. The parentheses round the LIKE terms matter here, since AND binds tighter than
            // OR and without them the last three terms would let in rows of other sections and
            // types.
            EXPECT_EQ(ids(await(works.getSearch(QStringLiteral("s1"), 0, text, 1))),
                ids(sortedWorks + QStringLiteral("applicability_uuid = ? AND type = ? AND isGroup = ? AND (") + likes
                        + QLatin1Char(')') + workOrder,
                    QVariantList {QStringLiteral("s1"), n(1), n(0)} + patterns));
        }
    }

    std::unique_ptr<DatabaseProvider> provider;
};

TEST_F(CatalogueTitleIndexTest, TheIndexAnswersLongTextsAndLeavesShortOnesAndWildcardsToTheTables)
{
    auto db = await(provider->database());
    // Tells whether narrowing gave a value, that is, whether the index takes the text on. The job
    // holds its own copy of the text.
    const auto answers = [&](const QString& text) {
        return await(db->run([text](Connection& c) {
            return CatalogueTitleIndex::narrowing(
                c, CatalogueTitleIndex::kMaterials, text, SettingMaterialDao::titleForms(text))
                .has_value();
        }));
    };
    EXPECT_TRUE(answers(QStringLiteral("плитка")));
    // Three characters are enough, and in the next text a quote is one of the three. Two
    // characters, as in "пл", are too few.
    EXPECT_TRUE(answers(QStringLiteral("Ёлк")));
    EXPECT_TRUE(answers(QStringLiteral("\"Ст")));
    EXPECT_FALSE(answers(QStringLiteral("пл")));
    EXPECT_FALSE(answers(QString()));
    // Long enough by its length, but % and _ are wildcards to LIKE, so such a text is left to the
    // tables.
    EXPECT_FALSE(answers(QStringLiteral("50%")));
    EXPECT_FALSE(answers(QStringLiteral("a_b")));
}

TEST_F(CatalogueTitleIndexTest, SearchesFindTheSameRowsInTheSameOrderAsWithoutTheIndex)
{
    expectSameAsWithoutIndex();
}

TEST_F(CatalogueTitleIndexTest, TheIndexFollowsTitlesChangedRowsRemovedAndRowsReplaced)
{
    // The changes run one after another on overlapping rows, so some entries change more than once
    // before the comparison.
    exec(QStringLiteral("UPDATE SettingMaterial SET title = 'Новая плитка' WHERE id % 7 = 0"));
    // Joining text to NULL gives NULL in SQLite, so untitled works stay untitled.
    exec(QStringLiteral("UPDATE SettingWork SET title = upper(title) || ' tile' WHERE id % 5 = 0"));
    // A title that goes away has to take its entry with it, though the row itself stays.
    exec(QStringLiteral("UPDATE SettingMaterial SET title = NULL WHERE id % 13 = 0"));
    exec(QStringLiteral("DELETE FROM SettingMaterial WHERE id % 6 = 1"));
    exec(QStringLiteral("DELETE FROM SettingWork WHERE id % 4 = 2"));
    // REPLACE removes the old row and inserts a new one, and SQLite runs delete triggers for that
    // removal only when recursive triggers are on. The old title must not stay findable either
    // way. Rows emptied just above whose id also divides by 9 get a title again.
    exec(QStringLiteral("INSERT OR REPLACE INTO SettingMaterial (id, title, uuid) SELECT id, 'Замена плитка', uuid "
                        "FROM SettingMaterial WHERE id % 9 = 0"));
    // The title stays and the key moves: a work with id 11 becomes 10011, and its entry has to
    // answer with the new id.
    exec(QStringLiteral("UPDATE SettingWork SET id = id + 10000 WHERE id % 8 = 3"));
    expectSameAsWithoutIndex();
}

// Deleting the unused materials: most of the catalogue (the index is built again from
// the rows left) or a few of its rows (entry by entry).
TEST_F(CatalogueTitleIndexTest, TheIndexFollowsTheDeleteOfUnusedMaterials)
{
    // Links every material but those whose id divides by 5, so these are the unused ones of the
    // first round.
    exec(QStringLiteral("INSERT INTO SettingWorkMaterial (settingWork, settingMaterial, uuid) "
                        "SELECT 1, id, 'n-' || id FROM SettingMaterial WHERE id % 5 <> 0"));
    // A fifth of the materials unused, then three quarters of those left.
    for (const char* unlinked : {"0", "settingMaterial % 5 <> 1"}) {
        SCOPED_TRACE(unlinked);
        // The condition 0 matches no row, so the first round removes no links. The second keeps
        // the links of ids with remainder 1, so remainders 2, 3 and 4 become unused.
        exec(QStringLiteral("DELETE FROM SettingWorkMaterial WHERE ") + QLatin1String(unlinked));
        // A list that is not empty proves that something was deleted; without that the checks
        // below would pass on an untouched table.
        EXPECT_FALSE(await(SettingMaterialDao(*provider).deleteAllUnusedSettingsMaterials()).isEmpty());
        expectSameAsWithoutIndex();
        // Every titled row indexed, and nothing else.
        const auto count = [&](const QString& sql) {
            return CatalogueChecks::query(*provider, sql).front().value(QStringLiteral("n")).toLongLong();
        };
        // Checked both ways, because equal totals could hide one missing entry and one left over.
        EXPECT_EQ(
            count(QStringLiteral("SELECT count(*) AS n FROM SettingMaterial WHERE title IS NOT NULL AND id NOT IN "
                                 "(SELECT rowid FROM SettingMaterialTitleSearch)")),
            0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM SettingMaterialTitleSearch WHERE title IS NOT NULL "
                                       "AND rowid NOT IN (SELECT id FROM SettingMaterial)")),
            0);
    }
}

TEST_F(CatalogueTitleIndexTest, AFileWithoutTheIndexGetsItFilledWhenOpened)
{
    auto db = await(provider->database());
    await(db->run([](Connection& c) {
        for (const char* index : {"SettingMaterialTitleSearch", "SettingWorkTitleSearch"}) {
            // The triggers do not go with the index table, as they belong to the tables they
            // watch, so they are dropped by name.
            c.exec(QStringLiteral("DROP TABLE \"%1\"").arg(QLatin1String(index)));
            for (const char* trigger : {"_insert", "_delete", "_update"})
                c.exec(QStringLiteral("DROP TRIGGER \"%1%2\"").arg(QLatin1String(index), QLatin1String(trigger)));
        }
    }));
    // Read before the provider is replaced, since the new one must open the same folder. Closing
    // is awaited first so that the old connection is done with the file.
    const QString folder = provider->paths().documentsDir;
    await(provider->close());
    provider = std::make_unique<DatabaseProvider>(DatabasePaths {folder, QString(), QString()});
    expectSameAsWithoutIndex();
    const SqlRows indexed
        = CatalogueChecks::query(*provider, QStringLiteral("SELECT count(*) AS n FROM SettingMaterialTitleSearch"));
    // The searches could be right by falling back to the tables, so the number of entries is
    // checked too: one for each titled material, none for the untitled.
    EXPECT_EQ(indexed.front().value(QStringLiteral("n")).toLongLong(),
        CatalogueChecks::query(
            *provider, QStringLiteral("SELECT count(*) AS n FROM SettingMaterial WHERE title IS NOT NULL"))
            .front()
            .value(QStringLiteral("n"))
            .toLongLong());
}

} // namespace
