/*
 * Checks the contents of the seed database itself: links and stored counts between tables,
 * quantity kinds, material units, consumption norms and where grout is listed. Each test opens its
 * own connection through openSeed() and puts SELECTs to it. Where a rule fits in SQL, the query
 * returns just the offending rows and texts() turns them into a list compared with an empty one,
 * so a failure names them. Rules that need a C++ table or JSON are checked row by row instead.
 */
#include "data/sqlite/connection.h"
#include "data/sqlite/database_upgrade.h"
#include "data/sqlite/schema.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<Connection> openSeed()
{
    return Connection::open(QStringLiteral(TARVIK_SEED_DB_PATH));
}

// Takes the first selected column of each row as text and ignores further columns. A value with no
// text form still adds an empty entry, so an offending row can't vanish from the list: the uuid
// check relies on this when it finds a NULL uuid.
QStringList texts(Connection& c, const QString& sql)
{
    QStringList out;
    for (const SqlRow& row : c.query(sql))
        out << row.values().front().second.toString();
    return out;
}

} // namespace

TEST(SeedCatalogue, EveryLinkResolves)
{
    auto c = openSeed();
    // The queries below name tables and columns of this schema version, so a mismatch here
    // explains failures further down.
    EXPECT_EQ(c->userVersion(), Schema::kVersion);
    // Each query lists the rows whose link finds nothing.
    for (const char* orphans : {
             "SELECT title FROM SettingWork WHERE step NOT IN (SELECT id FROM Steps)",
             "SELECT title FROM SettingWork WHERE applicability_uuid NOT IN (SELECT uuid FROM SettingApplicability) "
             "OR applicability != (SELECT sort FROM SettingApplicability WHERE uuid = applicability_uuid)",
             "SELECT id FROM SettingWorkMaterial WHERE settingWork NOT IN (SELECT id FROM SettingWork) "
             "OR settingMaterial NOT IN (SELECT id FROM SettingMaterial)",
             "SELECT id FROM SettingWorkGroup WHERE groupId NOT IN (SELECT id FROM SettingWork WHERE isGroup = 1) "
             "OR settingWork NOT IN (SELECT id FROM SettingWork WHERE isGroup = 0)",
             "SELECT title FROM SettingMaterial WHERE rubricId != 0 AND rubricId NOT IN (SELECT id FROM SettingRubric)",
             "SELECT title FROM SettingRubric WHERE id != 1 AND parentId NOT IN (SELECT id FROM SettingRubric)",
             "SELECT title FROM SettingApplicability WHERE count != (SELECT count(*) FROM SettingWork "
             "WHERE applicability_uuid = SettingApplicability.uuid)",
             "SELECT title FROM SettingWork WHERE materialCount != (SELECT count(*) FROM SettingWorkMaterial "
             "WHERE settingWork = SettingWork.id) OR (isGroup = 1 AND worksCount != (SELECT count(*) FROM "
             "SettingWorkGroup WHERE groupId = SettingWork.id))",
             "SELECT uuid FROM (SELECT uuid FROM SettingWork UNION ALL SELECT uuid FROM SettingMaterial UNION ALL "
             "SELECT uuid FROM SettingWorkMaterial UNION ALL SELECT uuid FROM Steps UNION ALL SELECT uuid FROM "
             "SettingRoom UNION ALL SELECT uuid FROM SettingRubric) GROUP BY uuid HAVING count(*) > 1 OR uuid IS NULL",
         }) {
        // All queries share one expectation, so the trace is what tells which of them failed.
        SCOPED_TRACE(orphans);
        // For example, a work with materialCount 3 but two SettingWorkMaterial rows is listed by
        // title and fails here. The uuid query joins its tables with UNION ALL because UNION would
        // merge equal uuids and hide a duplicate across tables.
        EXPECT_EQ(texts(*c, QString::fromUtf8(orphans)), QStringList());
    }
    // The loop exempts rubric 1 from the parent check, so its title and parent are pinned here.
    EXPECT_EQ(texts(*c, QStringLiteral("SELECT title || ' ' || parentId FROM SettingRubric WHERE id = 1")),
        QStringList {QStringLiteral("root 0")});
    EXPECT_EQ(texts(*c, QStringLiteral("SELECT title FROM SettingRubric WHERE parentId = 0")),
        QStringList {QStringLiteral("root")});
}

TEST(SeedCatalogue, WorksOfMeasuredSectionsHaveAQuantityKind)
{
    auto c = openSeed();
    for (const SqlRow& work :
        c->query(QStringLiteral("SELECT W.title, W.measurement, A.calc FROM SettingWork W JOIN SettingApplicability A "
                                "ON A.uuid = W.applicability_uuid WHERE A.sort BETWEEN 0 AND 4"))) {
        // Text that isn't valid JSON yields an empty object, so a broken calc fails the check
        // below just as a missing key does.
        const QJsonObject calc
            = QJsonDocument::fromJson(work.value(QStringLiteral("calc")).toString().toUtf8()).object();
        // The measurement is looked up as a text key: a work with measurement 2 needs a "2" in its
        // section's calc.
        EXPECT_TRUE(calc.contains(work.value(QStringLiteral("measurement")).toString()))
            << work.value(QStringLiteral("title")).toString().toStdString();
    }
    // EveryLinkResolves ties applicability to the section's sort, so 4 here means the last section
    // of the range above.
    EXPECT_EQ(texts(*c, QStringLiteral("SELECT count(*) FROM SettingWork WHERE sill = 1 AND applicability = 4")),
        QStringList {QStringLiteral("1")});
}

TEST(SeedCatalogue, MaterialUnitsMatchTheirMeasurement)
{
    auto c = openSeed();
    // A material's measurement is an index into this list, so its order matters as much as its
    // texts.
    const QStringList& units = DatabaseUpgrade::russianMaterialUnits();
    for (const SqlRow& m : c->query(QStringLiteral("SELECT title, measurement, unit FROM SettingMaterial"))) {
        const int measurement = m.value(QStringLiteral("measurement")).toInt();
        // Stops the test before an index outside the list is used below.
        ASSERT_TRUE(measurement >= 0 && measurement < units.size());
        EXPECT_EQ(m.value(QStringLiteral("unit")).toString(), units[measurement])
            << m.value(QStringLiteral("title")).toString().toStdString();
    }
}

// Norms in the units a maker states consumption in: the package holds `perPackage`
// of them, and one work unit takes between `low` and `high` of them.
TEST(SeedCatalogue, NormsStayInTheMakersConsumptionRanges)
{
    struct Case {
        const char* work;
        const char* material;
        double perPackage;
        double low;
        double high;
    };
    const std::vector<Case> cases {
        {"Грунтование потолка", "Грунтовка глубокого проникновения, 10 л", 10, 0.1, 0.2}, // l/m²
        {"Грунтование стен", "Грунтовка глубокого проникновения, 10 л", 10, 0.1, 0.2},
        {"Грунтование пола", "Грунтовка глубокого проникновения, 10 л", 10, 0.1, 0.2},
        {"Нанесение бетонконтакта", "Бетонконтакт, 15 кг", 15, 0.2, 0.4}, // kg/m²
        {"Заделка швов гипсокартона на потолке", "Шпаклёвка финишная полимерная, 20 кг", 20, 0.2, 0.5}, // kg/m²
        {"Штукатурка стен по маякам", "Штукатурка гипсовая, 30 кг", 30, 8.5, 17}, // kg/m², 10–20 mm
        {"Шпаклёвка стен финишная", "Шпаклёвка финишная полимерная, 20 кг", 20, 0.5, 1.5}, // kg/m², about 1 mm
        {"Покраска стен в два слоя", "Краска интерьерная матовая, 9 л", 9, 0.16, 0.3}, // l/m², two coats
        {"Устройство наливного пола", "Наливной пол, 20 кг", 20, 8, 25}, // kg/m², 5–15 mm
        {"Гидроизоляция пола", "Гидроизоляция обмазочная, 20 кг", 20, 2, 4}, // kg/m², two coats
    };
    auto c = openSeed();
    for (const Case& norm : cases) {
        SCOPED_TRACE(norm.work);
        // The quotient is the share of a package one work unit takes. SQLite drops the fraction
        // when both operands are integers, so the division relies on a real value in at least one
        // column.
        const SqlRows rows = c->query(QStringLiteral("SELECT N.consumption / N.unit FROM SettingWorkMaterial N "
                                                     "JOIN SettingWork W ON W.id = N.settingWork "
                                                     "JOIN SettingMaterial M ON M.id = N.settingMaterial "
                                                     "WHERE W.title = ? AND M.title = ?"),
            {QString::fromUtf8(norm.work), QString::fromUtf8(norm.material)});
        // Titles must match exactly: a renamed work or material gives no row and a repeated norm
        // gives two. Either ends the test, since front() needs a row.
        ASSERT_EQ(rows.size(), 1u);
        // For example, a share of 0.015 of a 10 l primer gives 0.15 l, inside 0.1 to 0.2; both
        // bounds are allowed.
        const double perWorkUnit = rows.front().values().front().second.toDouble() * norm.perPackage;
        EXPECT_GE(perWorkUnit, norm.low);
        EXPECT_LE(perWorkUnit, norm.high);
    }
}

// A grouting work carries the grout; the work that lays the tiles of the same section
// does not carry it too, or a room with both works would buy the grout twice.
TEST(SeedCatalogue, GroutIsCarriedByTheGroutingWorkOnly)
{
    auto c = openSeed();
    // The inner query gathers whatever the grouting works of the same section use, so any material
    // shared with them is reported, not grout alone. SQLite's LIKE ignores case for ASCII letters
    // only, so the Cyrillic prefix must match in case.
    EXPECT_EQ(
        texts(*c,
            QStringLiteral("SELECT W.title || ': ' || M.title FROM SettingWorkMaterial N "
                           "JOIN SettingWork W ON W.id = N.settingWork "
                           "JOIN SettingMaterial M ON M.id = N.settingMaterial "
                           "WHERE W.title NOT LIKE 'Затирка швов%' AND N.settingMaterial IN ("
                           "SELECT G.settingMaterial FROM SettingWorkMaterial G "
                           "JOIN SettingWork GW ON GW.id = G.settingWork "
                           "WHERE GW.title LIKE 'Затирка швов%' AND GW.applicability_uuid = W.applicability_uuid)")),
        QStringList());
    // Each grouting work keeps its grout.
    EXPECT_EQ(
        texts(*c,
            QStringLiteral("SELECT W.title FROM SettingWork W WHERE W.title LIKE 'Затирка швов%' AND NOT EXISTS ("
                           "SELECT 1 FROM SettingWorkMaterial N JOIN SettingMaterial M ON M.id = N.settingMaterial "
                           "WHERE N.settingWork = W.id AND M.title = 'Затирка для швов') ORDER BY W.title")),
        QStringList());
    // Pins the works the prefix finds; with no match, both checks above would pass without testing
    // anything. The parentheses around the expected list keep its comma from splitting the macro's
    // arguments.
    EXPECT_EQ(texts(*c, QStringLiteral("SELECT title FROM SettingWork WHERE title LIKE 'Затирка швов%' ORDER BY id")),
        (QStringList {
            QStringLiteral("Затирка швов настенной плитки"), QStringLiteral("Затирка швов напольной плитки")}));
}
