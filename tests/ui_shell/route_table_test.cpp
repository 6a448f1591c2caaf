// The named-route table: which screen each name opens and what its argument gives.
#include "ui/router/error_page.h"
#include "ui/router/placeholder_page.h"
#include "ui/router/router.h"

#include <QByteArray>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

// Stand-ins for values of types the route table passes whole (matched by class name).
namespace route_test {
// Its id lets a test see that the very value given as the argument came through, not just some
// value of the same type. The namespace is part of the type's full name, so matching has to cope
// with a qualified name.
struct SettingRubricEntity {
    int id = 0;
};
struct SettingApplicabilityEntity {
    int id = 0;
};
// Given inside the map of the opening route, where leaving "hole" out is a wrong argument while
// "index" may be absent.
struct HoleEntity {
    int type = 0;
};
struct V2Sketch {
    int corners = 0;
};
// Given as the whole argument of the contract route, not inside a map; a bare project id is
// refused there.
struct ProjectEntity {
    int id = 0;
};
} // namespace route_test

namespace {

using Outcome = RouteResolution::Outcome;

// One row of the table test: a route name and argument, and what resolve() must make of them.
// `expected` need not list all the values, since keys it leaves out are not checked.
struct Case {
    const char* label;
    QString name;
    QVariant argument;
    Outcome outcome;
    // Filled for a wrong argument too, because the name was recognised; empty when the name is
    // unknown.
    QString screen;
    // An invalid QVariant as a value means that the key must be present but unset, which is
    // different from a missing key.
    QVariantMap expected; // checked key by key when the outcome is Screen
};

// The invalid QVariant stands for opening a route without an argument, which differs from passing
// an empty map: "settings/works/edit" gets a map and still fails for want of its applicability.
QVariant none()
{
    return {};
}

// Builds the table when called. Where a value is passed whole, the same QVariant serves as
// argument and as expectation, so the comparison later is between a value and itself after its way
// through resolve().
std::vector<Case> cases()
{
    const QVariant rubric = QVariant::fromValue(route_test::SettingRubricEntity {4});
    const QVariant applicability = QVariant::fromValue(route_test::SettingApplicabilityEntity {2});
    // Number types are brought to the type the screen reads: the long id 9 becomes an int and a
    // tax of 20 becomes 20.0, but the text "7" is no id. An initial status given as text is
    // dropped and left unset, while the number 4 is a wrong argument. Optional values get
    // defaults, such as copy 0 and tax 0.0.
    return {
        {"welcome", "welcome", none(), Outcome::Screen, "WelcomeScreen", {}},
        {"splash", "/", none(), Outcome::Screen, "MainScreen", {}},
        {"account page", "delete_account", none(), Outcome::Screen, "AccountPage", {}},
        {"wizard", "wizard", none(), Outcome::Screen, "ProjectWizardScreen", {{"onboarding", false}}},
        {"wizard onboarding", "wizard_onboarding", none(), Outcome::Screen, "ProjectWizardScreen",
            {{"onboarding", true}}},
        {"argument of a none route is ignored", "about", QVariant(12), Outcome::Screen, "AboutScreen", {}},
        // Contains rule.
        {"rubric rule", "settings/materials/rubric/17", rubric, Outcome::Screen, "SettingsMaterialsScreen",
            {{"rubric", rubric}}},
        {"rubric rule without rubric", "x/settings/materials/rubric", none(), Outcome::Screen,
            "SettingsMaterialsScreen", {{"rubric", QVariant()}}},
        {"material edit is not the rubric page", "settings/materials/edit", QVariantMap {{"rubric", rubric}},
            Outcome::Screen, "SettingsMaterialsEditScreen", {{"rubric", rubric}, {"material", QVariant()}}},
        {"works edit needs its applicability", "settings/works/edit", QVariantMap {}, Outcome::WrongArgument,
            "SettingsWorkEditScreen", {}},
        {"works group", "settings/works/group", QVariantMap {{"applicability", applicability}}, Outcome::Screen,
            "SettingsWorkGroupScreen", {{"applicability", applicability}, {"settingWork", QVariant()}}},
        {"rubric of the wrong type", "settings/materials", QVariant(QStringLiteral("rubric")), Outcome::WrongArgument,
            "SettingsMaterialsScreen", {}},
        // Projects.
        {"project detail", "projects/detail", QVariant(7), Outcome::Screen, "ProjectDetailScreen", {{"projectId", 7}}},
        {"project detail with a long id", "projects/detail", QVariant(qlonglong(9)), Outcome::Screen,
            "ProjectDetailScreen", {{"projectId", 9}}},
        {"project detail without id", "projects/detail", none(), Outcome::WrongArgument, "ProjectDetailScreen", {}},
        {"project detail with a text id", "projects/detail", QVariant(QStringLiteral("7")), Outcome::WrongArgument,
            "ProjectDetailScreen", {}},
        {"new project", "projects/edit", none(), Outcome::Screen, "ProjectEditScreen",
            {{"id", QVariant()}, {"copy", 0}}},
        {"project copy", "projects/edit", QVariantMap {{"id", 5}, {"copy", 1}}, Outcome::Screen, "ProjectEditScreen",
            {{"id", 5}, {"copy", 1}}},
        {"project edit with a list", "projects/edit", QVariant(QVariantList {5}), Outcome::WrongArgument,
            "ProjectEditScreen", {}},
        {"room detail", "projects/detail/room", QVariantMap {{"projectId", 1}, {"roomId", 2}}, Outcome::Screen,
            "ProjectRoomDetailScreen", {{"projectId", 1}, {"roomId", 2}}},
        {"room detail without room", "projects/detail/room", QVariantMap {{"projectId", 1}}, Outcome::WrongArgument,
            "ProjectRoomDetailScreen", {}},
        {"room edit without argument", "projects/detail/room/edit", none(), Outcome::Screen, "ProjectRoomEditScreen",
            {{"projectId", QVariant()}, {"roomId", QVariant()}, {"initialSketch", QVariant()}}},
        {"opening", "projects/detail/room/edit/hole",
            QVariantMap {{"hole", QVariant::fromValue(route_test::HoleEntity {1})}}, Outcome::Screen,
            "RoomDataHolesEditWidget", {{"index", QVariant()}}},
        {"opening missing", "projects/detail/room/edit/hole", QVariantMap {{"index", 0}}, Outcome::WrongArgument,
            "RoomDataHolesEditWidget", {}},
        {"outline", "projects/detail/room/edit/complex", QVariantMap {{"index", 3}}, Outcome::Screen,
            "RoomDataComplexEditWidget", {{"index", 3}}},
        {"sketch of the wrong type", "projects/detail/room/edit/complex2", QVariantMap {{"initialSketch", 3}},
            Outcome::WrongArgument, "RoomDataComplex2EditWidget", {}},
        {"plan photo", "projects/detail/room/recognize-drawing", QVariant(QByteArray("jpeg")), Outcome::Screen,
            "PlanPhotoImportScreen", {{"photo", QByteArray("jpeg")}}},
        {"plan photo without bytes", "projects/detail/room/recognize-drawing", none(), Outcome::Screen,
            "PlanPhotoImportScreen", {{"photo", QVariant()}}},
        // Estimate, documents and finances.
        {"refresh prices keeps its ids to itself", "refresh_prices", QVariantMap {{"projectId", 1}, {"type", 0}},
            Outcome::Screen, "RefreshPricesScreen",
            {{"refreshEvent", QVariant()}, {"estimateRefreshEvent", QVariant()}}},
        {"refresh prices without type", "refresh_prices", QVariantMap {{"projectId", 1}}, Outcome::WrongArgument,
            "RefreshPricesScreen", {}},
        {"estimate", "projects/detail/estimate", QVariantMap {{"projectId", 3}, {"type", 1}, {"autoOpenSend", 1}},
            Outcome::Screen, "ProjectEstimateScreen",
            {{"projectId", 3}, {"type", 1}, {"autoOpenSend", 1}, {"sendFormat", QVariant()}}},
        {"estimate viewer defaults", "projects/detail/estimate/vewer",
            QVariantMap {{"withMaterials", true}, {"splitMaterials", false}, {"isExec", false}, {"isStep", true}},
            Outcome::Screen, "EstimateViewer",
            {{"withMaterials", true}, {"isStep", true}, {"includeTax", false}, {"taxPercent", 0.0},
                {"taxIncludedInPrice", false}}},
        {"estimate viewer with an integer tax", "projects/detail/estimate/vewer",
            QVariantMap {{"withMaterials", true}, {"splitMaterials", false}, {"isExec", false}, {"isStep", true},
                {"taxPercent", 20}},
            Outcome::Screen, "EstimateViewer", {{"taxPercent", 20.0}}},
        {"estimate viewer missing a flag", "projects/detail/estimate/vewer", QVariantMap {{"withMaterials", true}},
            Outcome::WrongArgument, "EstimateViewer", {}},
        {"estimate viewer spelt viewer", "projects/detail/estimate/viewer", none(), Outcome::UnknownName, "", {}},
        {"rework viewer spelt vewer", "projects/detail/estimate/reworks/vewer", none(), Outcome::UnknownName, "", {}},
        {"rework viewer", "projects/detail/estimate/reworks/viewer",
            QVariantMap {{"deadline", QStringLiteral("01.02.2026")}}, Outcome::Screen, "ReworkViewer",
            {{"deadline", QStringLiteral("01.02.2026")}, {"includeTax", false}}},
        {"act viewer without map", "projects/detail/estimate/reports/vewer", none(), Outcome::Screen, "ReportViewer",
            {{"includeTax", false}, {"taxPercent", 0.0}, {"taxIncludedInPrice", false}}},
        {"acts of the executor", "projects/detail/estimate/reports_exec", QVariantMap {{"projectId", 2}, {"isExec", 1}},
            Outcome::Screen, "ProjectReportsExecScreen", {{"projectId", 2}, {"isExec", 1}, {"type", QVariant()}}},
        {"acts spelt with a slash", "projects/detail/estimate/reports/exec", none(), Outcome::UnknownName, "", {}},
        {"invoices need the project", "projects/detail/estimate/accounts", QVariantMap {}, Outcome::WrongArgument,
            "ProjectAccountsScreen", {}},
        {"invoice viewer", "projects/detail/estimate/accounts/vewer", QVariant(5), Outcome::Screen, "AccountViewer",
            {}},
        {"contract", "projects/detail/contract", QVariant::fromValue(route_test::ProjectEntity {8}), Outcome::Screen,
            "ContractFormScreen", {}},
        {"contract with an id", "projects/detail/contract", QVariant(8), Outcome::WrongArgument, "ContractFormScreen",
            {}},
        {"income status paid", "projects/detail/finances/income/edit",
            QVariantMap {{"projectId", 1}, {"initialStatus", 3}}, Outcome::Screen, "ProjectIncomeEditScreen",
            {{"initialStatus", 3}, {"initialGroup", QVariant()}, {"incomeId", QVariant()}}},
        {"income status as text", "projects/detail/finances/income/edit",
            QVariantMap {{"projectId", 1}, {"initialStatus", QStringLiteral("paid")}}, Outcome::Screen,
            "ProjectIncomeEditScreen", {{"initialStatus", QVariant()}}},
        {"income status outside the list", "projects/detail/finances/income/edit",
            QVariantMap {{"projectId", 1}, {"initialStatus", 4}}, Outcome::WrongArgument, "ProjectIncomeEditScreen",
            {}},
        {"income source and sum", "projects/detail/finances/income/edit",
            QVariantMap {{"projectId", 1}, {"initialSourceType", 6}, {"initialSum", 1500.5},
                {"reportUUID", QStringLiteral("u-1")}},
            Outcome::Screen, "ProjectIncomeEditScreen",
            {{"initialSourceType", 6}, {"initialSum", 1500.5}, {"reportUUID", QStringLiteral("u-1")}}},
        {"expense edit", "projects/detail/finances/expense/edit", QVariantMap {{"projectId", 1}, {"expenseId", 4}},
            Outcome::Screen, "ProjectExpenseEditScreen", {{"expenseId", 4}, {"initialCategory", QVariant()}}},
        {"finances need the project", "projects/detail/finances", none(), Outcome::WrongArgument,
            "ProjectFinancesScreen", {}},
        {"unknown", "nowhere", none(), Outcome::UnknownName, "", {}},
        {"empty name", "", none(), Outcome::UnknownName, "", {}},
    };
}

} // namespace

TEST(RouteTable, ResolvesEveryCase)
{
    for (const Case& c : cases()) {
        // Puts the row's label into failure messages, since all rows share the same checks.
        SCOPED_TRACE(c.label);
        const RouteResolution r = RouteGenerator::resolve(RouteSettings {c.name, c.argument});
        // The route's own error text is added to a mismatch, so a row that fails to resolve tells
        // why.
        EXPECT_EQ(r.outcome, c.outcome) << r.error.toStdString();
        EXPECT_EQ(r.screen, c.screen);
        // Rows without a screen have no values to compare; what they must give instead is a text
        // for the error page.
        if (c.outcome != Outcome::Screen) {
            EXPECT_FALSE(r.error.isEmpty());
            continue;
        }
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // Asked before the value is read, because value() gives the same invalid QVariant for
            // a missing key as for an unset one. The assertion ends the whole test, so later rows
            // are not tried.
            ASSERT_TRUE(r.arguments.contains(it.key()));
            const QVariant got = r.arguments.value(it.key());
            // An unset value has no useful type or content, so the closer checks below are kept
            // for valid ones.
            EXPECT_EQ(got.isValid(), it.value().isValid());
            if (it.value().isValid()) {
                // QVariant compares numbers across types, so an int 20 would equal the expected
                // 20.0. Checking the type first proves that the tax really reached the screen as a
                // double.
                EXPECT_EQ(got.metaType(), it.value().metaType());
                if (got.metaType() == QMetaType::fromType<route_test::SettingRubricEntity>())
                    EXPECT_EQ(got.value<route_test::SettingRubricEntity>().id,
                        it.value().value<route_test::SettingRubricEntity>().id);
                else if (got.metaType() == QMetaType::fromType<route_test::SettingApplicabilityEntity>())
                    EXPECT_EQ(got.value<route_test::SettingApplicabilityEntity>().id,
                        it.value().value<route_test::SettingApplicabilityEntity>().id);
                else
                    EXPECT_EQ(got, it.value());
            }
        }
    }
}

TEST(RouteTable, NamesAreUniqueAndComplete)
{
    QStringList names;
    for (const RouteDefinition& route : RouteGenerator::routes())
        names << route.name;
    // The size is taken before duplicates are removed. Adding or dropping a route means changing
    // this number.
    EXPECT_EQ(names.size(), 57);
    // removeDuplicates() returns how many entries it took out, so 0 means that the names are
    // unique.
    EXPECT_EQ(names.removeDuplicates(), 0);
    // The spelling is part of the route names, and callers must match it. The table above shows
    // that "projects/detail/estimate/viewer" is unknown, just as the rework route is with "vewer".
    for (const char* name : {Routes::estimateViewer, Routes::reportsViewer, Routes::accountsViewer})
        EXPECT_TRUE(QString::fromUtf8(name).endsWith(QLatin1String("/vewer")));
    EXPECT_TRUE(QString::fromUtf8(Routes::reworksViewer).endsWith(QLatin1String("/viewer")));
}

TEST(RouteTable, ValuesNotPassedOnStayWithTheRoute)
{
    // The route needs the project id but its screen does not get it; the expense id is passed on,
    // as the table above shows.
    const RouteResolution r = RouteGenerator::resolve(
        RouteSettings {Routes::financesExpenseEdit, QVariantMap {{"projectId", 1}, {"expenseId", 2}}});
    ASSERT_EQ(r.outcome, Outcome::Screen);
    EXPECT_FALSE(r.arguments.contains(QStringLiteral("projectId")));
}

TEST(RouteGeneratorPages, UnknownNameGivesTheErrorPage)
{
    // The page comes back without an owner, so the test takes it into a unique_ptr.
    std::unique_ptr<Page> page(RouteGenerator::generateRoute(RouteSettings {QStringLiteral("nowhere"), {}}));
    auto* error = qobject_cast<ErrorPage*>(page.get());
    ASSERT_NE(error, nullptr);
    // The error page keeps the name that was asked for, so it can still be told apart on the
    // navigator.
    EXPECT_EQ(page->routeName(), QStringLiteral("nowhere"));
}

TEST(RouteGeneratorPages, WrongArgumentGivesTheErrorPage)
{
    // The name is known here but "seven" is no project id, so this reaches the error page by the
    // wrong-argument way, not by the unknown name.
    std::unique_ptr<Page> page(
        RouteGenerator::generateRoute(RouteSettings {Routes::projectsDetail, QStringLiteral("seven")}));
    EXPECT_NE(qobject_cast<ErrorPage*>(page.get()), nullptr);
}

// Every screen of the table is built; a row without a factory would give a placeholder
// naming its screen and the values the route read.
TEST(RouteGeneratorPages, ScreenWithoutFactoryGivesALabelledPlaceholder)
{
    // The table itself must have no row without a factory; that is why the placeholder below needs
    // a row made by hand.
    for (const RouteDefinition& row : RouteGenerator::routes())
        EXPECT_TRUE(static_cast<bool>(row.factory)) << row.name.toStdString();
    // A fresh row has an empty factory, which is the condition that leads pageFor() to the
    // placeholder.
    RouteDefinition row;
    row.name = QStringLiteral("someday");
    row.screen = QStringLiteral("SomedayScreen");
    RouteResolution resolution;
    resolution.outcome = RouteResolution::Outcome::Screen;
    // The resolution holds a pointer, not a copy, so `row` has to live until pageFor() has
    // returned.
    resolution.route = &row;
    resolution.screen = row.screen;
    resolution.arguments = QVariantMap {{QStringLiteral("projectId"), 7}};
    // Called with a resolution filled in by hand, because resolve() looks names up in the table
    // and would not know "someday".
    std::unique_ptr<Page> page(RouteGenerator::pageFor(resolution, RouteSettings {row.name, QVariant()}));
    auto* placeholder = qobject_cast<PlaceholderPage*>(page.get());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->screenName(), QStringLiteral("SomedayScreen"));
    // The placeholder shows its values as text, so the test looks for the key inside it.
    EXPECT_TRUE(placeholder->arguments().contains(QStringLiteral("projectId")));
}

// A row's own factory makes the screen from the values the row read.
TEST(RouteGeneratorPages, TheRowsFactoryGetsTheReadValues)
{
    const RouteSettings settings {Routes::projectsEdit, QVariantMap {{"id", 5}, {"copy", 1}}};
    RouteResolution resolution = RouteGenerator::resolve(settings);
    ASSERT_EQ(resolution.outcome, Outcome::Screen);
    // A copy, so that giving it another factory leaves the shared route table as it was for the
    // tests that follow.
    RouteDefinition row = *resolution.route;
    // Start values that differ from the expected 5 and 1, so the checks fail if the factory was
    // not run or read nothing.
    std::optional<int> id;
    int copy = -1;
    // Captures by reference to carry the values out. That is sound because the factory runs inside
    // pageFor(), while `id` and `copy` are alive.
    row.factory = [&](const RouteArguments& a) -> Page* {
        id = a.optionalInt(QStringLiteral("id"));
        copy = a.toInt(QStringLiteral("copy"));
        return new Page;
    };
    // Points the resolution at the changed copy; without this line pageFor() would use the table's
    // own factory and build the real screen.
    resolution.route = &row;
    std::unique_ptr<Page> page(RouteGenerator::pageFor(resolution, settings));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(qobject_cast<PlaceholderPage*>(page.get()), nullptr);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(copy, 1);
    // The factory returned a bare Page, so the name must have been set by pageFor() from the
    // settings.
    EXPECT_EQ(page->routeName(), QStringLiteral("projects/edit"));
}

// A factory that reads a key its route does not declare gets the error page, not a
// silent default.
TEST(RouteGeneratorPages, AnUndeclaredKeyGivesTheErrorPage)
{
    const RouteSettings settings {Routes::projectsDetail, 7};
    // Resolving succeeds, since 7 is a good project id. The failure under test comes later, when
    // the factory asks for a value.
    RouteResolution resolution = RouteGenerator::resolve(settings);
    ASSERT_EQ(resolution.outcome, Outcome::Screen);
    RouteDefinition row = *resolution.route;
    // "projectID" differs from the declared "projectId" by the case of one letter. Reading it as 0
    // would open a screen on no project, so the slip has to show as an error page.
    row.factory
        = [](const RouteArguments& a) -> Page* { return a.toInt(QStringLiteral("projectID")) ? new Page : nullptr; };
    resolution.route = &row;
    std::unique_ptr<Page> page(RouteGenerator::pageFor(resolution, settings));
    EXPECT_NE(qobject_cast<ErrorPage*>(page.get()), nullptr);

    // Built by hand from the values and the keys the row declares, to test the check apart from
    // pageFor(). The keys come from the resolved row, so they follow the table if it changes.
    const RouteArguments wizard(QVariantMap {{"onboarding", true}},
        RouteGenerator::resolve({Routes::wizardOnboarding, {}}).route->declaredKeys());
    EXPECT_TRUE(wizard.toBool(QStringLiteral("onboarding")));
    // The key is asked for by its correct spelling, but the wizard's route does not declare it.
    // The exception tells this mistake apart from a declared key that was left unset, which reads
    // as an invalid value.
    EXPECT_THROW(wizard.value(QStringLiteral("projectId")), UndeclaredRouteArgument);
}
