/*
 * Holds the table of the application's routes and turns a requested route name with its argument
 * into a page. resolve finds the matching definition and has its argument checked, giving a
 * RouteResolution that either names the screen and its values or describes an error; pageFor then
 * builds the screen, a placeholder or an error page from it. The table is built once on first use,
 * and resolutions point into it. A row's declared keys and the keys its factory reads must agree,
 * because a factory that asks for another key gets an exception, which pageFor turns into an error
 * page.
 */
#include "ui/router/router.h"

#include "ground/dev_log.h"
#include "ui/router/error_page.h"
#include "ui/router/placeholder_page.h"
#include "ui/screens/about/about_screen.h"
#include "ui/screens/about/exchange_screen.h"
#include "ui/screens/about/support_screen.h"
#include "ui/screens/account/account_page.h"
#include "ui/screens/account/city_first_time_choice_page.h"
#include "ui/screens/account/user_login.h"
#include "ui/screens/account/user_password.h"
#include "ui/screens/account/user_register.h"
#include "ui/screens/accounts/account_viewer.h"
#include "ui/screens/accounts/project_accounts_detail_screen.h"
#include "ui/screens/accounts/project_accounts_screen.h"
#include "ui/screens/contracts/contract_form_screen.h"
#include "ui/screens/estimate/estimate_viewer.h"
#include "ui/screens/estimate/project_estimate_screen.h"
#include "ui/screens/onboarding/wizard_screen.h"
#include "ui/screens/projects/finance/project_expense_edit_screen.h"
#include "ui/screens/projects/finance/project_expense_list_screen.h"
#include "ui/screens/projects/finance/project_finance_documents_screen.h"
#include "ui/screens/projects/finance/project_finances_screen.h"
#include "ui/screens/projects/finance/project_income_edit_screen.h"
#include "ui/screens/projects/finance/project_income_list_screen.h"
#include "ui/screens/projects/project_detail_screen.h"
#include "ui/screens/projects/project_edit_screen.h"
#include "ui/screens/projects/projects_screen.h"
#include "ui/screens/projects/room/complex/room_data_complex_edit_widget.h"
#include "ui/screens/projects/room/complex2/edit/room_data_complex2_edit_widget.h"
#include "ui/screens/projects/room/complex2/plan_photo_import/plan_photo_import_screen.h"
#include "ui/screens/projects/room/project_room_detail_screen.h"
#include "ui/screens/projects/room/project_room_edit_screen.h"
#include "ui/screens/projects/room/room_data_holes_edit_widget.h"
#include "ui/screens/push/push_list_screen.h"
#include "ui/screens/refresh_prices/refresh_prices_screen.h"
#include "ui/screens/reports/project_reports_detail_screen.h"
#include "ui/screens/reports/project_reports_screen.h"
#include "ui/screens/reports/report_viewer.h"
#include "ui/screens/reworks/project_reworks_detail_screen.h"
#include "ui/screens/reworks/project_reworks_screen.h"
#include "ui/screens/reworks/rework_viewer.h"
#include "ui/screens/settings/settings_company_screen.h"
#include "ui/screens/settings/settings_details_screen.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/settings_materials/settings_materials_edit_screen.h"
#include "ui/screens/settings_materials/settings_materials_screen.h"
#include "ui/screens/settings_rooms/settings_rooms_screen.h"
#include "ui/screens/settings_steps/settings_steps_screen.h"
#include "ui/screens/settings_works/setting_applicability_edit_screen.h"
#include "ui/screens/settings_works/settings_work_edit_screen.h"
#include "ui/screens/settings_works/settings_work_group_screen.h"
#include "ui/screens/settings_works/settings_works_applicabilities_screen.h"
#include "ui/screens/sync_data/sync_data_screen.h"
#include "ui/screens/welcome/main_screen.h"
#include "ui/screens/welcome/welcome_screen.h"

namespace {

using namespace RouteArgs;

// These counts bound the positions that the income edit route accepts before they are looked up
// through FinanceTypes. A group count of 3 lets 0 to 2 through; when a list changes its length,
// its count here has to follow.
constexpr int kFinanceGroupCount = 3; // works, materials, other
constexpr int kIncomeSourceTypeCount
    = 7; // estimate, prepayment, interim, finalPayment, extraWork, materialsSale, other
constexpr int kIncomeStatusCount = 4; // expected, invoiced, partial, paid

// Rows of the table. A screen that exists passes its factory as the last argument:
//   object(Routes::projectsDetail, "ProjectDetailScreen", intRequired(projectId),
//          [](const RouteArguments& a) { return new ProjectDetailScreen(a.toInt(QStringLiteral("projectId"))); })
RouteDefinition none(const char* name, const char* screen, QVariantMap fixed = {}, ScreenFactory factory = {})
{
    // The braces fill the definition by position, so the empty list is the declared arguments and
    // the map after it the fixed ones. With the form None, whatever the caller passes along is
    // ignored rather than rejected.
    return RouteDefinition {QString::fromUtf8(name), QString::fromUtf8(screen), RouteArgumentForm::None, {},
        std::move(fixed), std::move(factory)};
}

// For a route whose argument is the value itself and not a map. The key in the declaration is just
// the name under which the factory finds it.
RouteDefinition object(const char* name, const char* screen, RouteArgument argument, ScreenFactory factory = {})
{
    return RouteDefinition {QString::fromUtf8(name), QString::fromUtf8(screen), RouteArgumentForm::Object, {argument},
        {}, std::move(factory)};
}

// For a route that reads several values by key. A caller that passes nothing is treated as passing
// an empty map, so the route still opens if none of its arguments is required.
RouteDefinition map(const char* name, const char* screen, QList<RouteArgument> arguments, ScreenFactory factory = {})
{
    return RouteDefinition {QString::fromUtf8(name), QString::fromUtf8(screen), RouteArgumentForm::Map,
        std::move(arguments), {}, std::move(factory)};
}

// Used by the materials row and by rubricRule, so both must declare the key "rubric". Without a
// rubric the screen gets nullopt.
Page* materialsScreen(const RouteArguments& a)
{
    return new SettingsMaterialsScreen(a.object<SettingRubricEntity>(QStringLiteral("rubric")));
}

Page* accountsScreen(const RouteArguments& a)
{
    // toInt would turn a missing value into 0, but the row declares projectId as required, so a
    // missing one has already ended in an error page.
    return new ProjectAccountsScreen(a.toInt(QStringLiteral("projectId")));
}

Page* accountsDetailScreen(const RouteArguments& a)
{
    // Relies on accountId being required in the row, for the same reason as the project id above.
    return new ProjectAccountsDetailScreen(a.toInt(QStringLiteral("accountId")));
}

// The row for this screen declares no arguments, so any key read here would throw.
Page* accountViewer(const RouteArguments&)
{
    return new AccountViewer;
}

// Shared by the reports and the executed reports rows, which must therefore declare the same three
// keys. Only projectId is required; type and isExec become 0 when the caller leaves them out.
ProjectReportsScreen::Arguments reportListArguments(const RouteArguments& a)
{
    ProjectReportsScreen::Arguments r;
    r.projectId = a.toInt(QStringLiteral("projectId"));
    r.type = a.optionalInt(QStringLiteral("type")).value_or(0);
    r.isExec = a.optionalInt(QStringLiteral("isExec")).value_or(0);
    return r;
}

// The row checks projectId but does not pass it on, so asking for it here would throw
// UndeclaredRouteArgument. Everything else is optional, and values that were not given reach the
// screen as none.
Page* incomeEditScreen(const RouteArguments& a)
{
    ProjectIncomeEditScreen::Arguments r;
    r.incomeId = a.optionalInt(QStringLiteral("incomeId"));
    // text() gives an empty string for none, so has() is asked first; otherwise the screen could
    // not tell a missing value from an empty one.
    if (a.has(QStringLiteral("reportUUID")))
        r.reportUUID = a.text(QStringLiteral("reportUUID"));
    if (a.has(QStringLiteral("accountUUID")))
        r.accountUUID = a.text(QStringLiteral("accountUUID"));
    r.initialSum = a.optionalReal(QStringLiteral("initialSum"));
    // The three positions below have been held to the counts at the top of the file when the route
    // was read. A value that was not an integer arrives here as nullopt, while one outside its
    // list never gets this far.
    r.initialGroup = FinanceTypes::financeGroupAt(a.optionalInt(QStringLiteral("initialGroup")));
    r.initialSourceType = FinanceTypes::incomeSourceTypeAt(a.optionalInt(QStringLiteral("initialSourceType")));
    r.initialStatus = FinanceTypes::incomeStatusAt(a.optionalInt(QStringLiteral("initialStatus")));
    if (a.has(QStringLiteral("initialComment")))
        r.initialComment = a.text(QStringLiteral("initialComment"));
    return new ProjectIncomeEditScreen(std::move(r));
}

// Here the group and category arrive as typed objects, unlike the income screen, which gets list
// positions. As there, projectId is checked by the row but cannot be read here.
Page* expenseEditScreen(const RouteArguments& a)
{
    ProjectExpenseEditScreen::Arguments r;
    r.expenseId = a.optionalInt(QStringLiteral("expenseId"));
    r.initialCategory = a.object<ExpenseCategory>(QStringLiteral("initialCategory"));
    r.initialGroup = a.object<FinanceGroup>(QStringLiteral("initialGroup"));
    return new ProjectExpenseEditScreen(r);
}

// The tax arguments common to the estimate, report and rework viewers. Each has a fallback, so a
// caller that says nothing about tax gets false, 0.0 and false. The percentage may be given as an
// integer: 20 is read as 20.0.
QList<RouteArgument> viewerTax()
{
    return {boolOr(QStringLiteral("includeTax"), false), realOr(QStringLiteral("taxPercent"), 0.0),
        boolOr(QStringLiteral("taxIncludedInPrice"), false)};
}

// The tax choice that viewerTax() lets into a viewer's arguments.
TaxChoice viewerTaxChoice(const RouteArguments& a)
{
    // The plain getters are enough because every one of the three keys has a fallback and so
    // always holds a value. A row using this function has to include viewerTax(), or the first
    // read throws.
    TaxChoice tax;
    tax.includeTax = a.toBool(QStringLiteral("includeTax"));
    tax.taxPercent = a.toReal(QStringLiteral("taxPercent"));
    tax.taxIncludedInPrice = a.toBool(QStringLiteral("taxIncludedInPrice"));
    return tax;
}

// Runs once, from routes(). Names are compared in table order and the first match wins, so a
// second row with the same name would never be reached.
QList<RouteDefinition> buildTable()
{
    // Shared spellings for the declarations only. The factory lambdas capture nothing and write
    // their keys out again, so renaming a key means changing both places; a mismatch shows up only
    // when the screen is opened.
    const QString projectId = QStringLiteral("projectId");
    const QString rubricType = QStringLiteral("SettingRubricEntity");
    const QString applicabilityType = QStringLiteral("SettingApplicabilityEntity");
    const QString sketchType = QStringLiteral("V2Sketch");

    QList<RouteDefinition> table;
    // Start, account and shell screens.
    table << none(Routes::welcome, "WelcomeScreen", {}, [](const RouteArguments&) { return new WelcomeScreen(); })
          << none(Routes::splash, "MainScreen", {}, [](const RouteArguments&) { return new MainScreen(); })
          << none(Routes::about, "AboutScreen", {}, [](const RouteArguments&) { return new AboutScreen(); })
          << none(Routes::support, "SupportScreen", {}, [](const RouteArguments&) { return new SupportScreen(); })
          << none(Routes::exchange, "ExchangeScreen", {}, [](const RouteArguments&) { return new ExchangeScreen(); })
          << none(Routes::settings, "SettingsScreen", {}, [](const RouteArguments&) { return new SettingsScreen(); })
          << none(Routes::settingsCompany, "SettingsCompanyScreen", {},
                 [](const RouteArguments&) { return new SettingsCompanyScreen(); })
          << none(Routes::settingsDetails, "SettingsDetailsScreen", {},
                 [](const RouteArguments&) { return new SettingsDetailsScreen(); })
          << none(Routes::deleteAccount, "AccountPage", {}, [](const RouteArguments&) { return new AccountPage(); })
          << none(Routes::userLogin, "UserLogin", {}, [](const RouteArguments&) { return new UserLogin(); })
          << none(Routes::userRegister, "UserRegister", {}, [](const RouteArguments&) { return new UserRegister(); })
          << none(Routes::userPassword, "UserPassword", {}, [](const RouteArguments&) { return new UserPassword(); })
          << none(Routes::cityFirstTimeChoice, "CityFirstTimeChoicePage", {},
                 [](const RouteArguments&) { return new CityFirstTimeChoicePage(); })
          << none(Routes::pushList, "PushListScreen", {}, [](const RouteArguments&) { return new PushListScreen(); })
          << object(Routes::syncData, "SyncDataScreen",
                 objectRequired(QStringLiteral("event"), QStringLiteral("SyncRequest")),
                 [](const RouteArguments& a) {
                     // The event is required, so a missing or wrongly typed one has already failed
                     // the reading. The empty SyncRequest merely gives value_or something to
                     // return.
                     return new SyncDataScreen(a.object<SyncRequest>(QStringLiteral("event")).value_or(SyncRequest {}));
                 })
          << none(Routes::wizard, "ProjectWizardScreen", {{QStringLiteral("onboarding"), false}},
                 [](const RouteArguments&) { return new ProjectWizardScreen(false); })
          << none(Routes::wizardOnboarding, "ProjectWizardScreen", {{QStringLiteral("onboarding"), true}},
                 [](const RouteArguments&) { return new ProjectWizardScreen(true); });

    // Work and material catalogues.
    table << object(Routes::settingsMaterials, "SettingsMaterialsScreen",
        objectOrNone(QStringLiteral("rubric"), rubricType), materialsScreen)
          << map(Routes::settingsMaterialsEdit, "SettingsMaterialsEditScreen",
                 {objectOrNone(QStringLiteral("rubric"), rubricType),
                     objectOrNone(QStringLiteral("material"), QStringLiteral("SettingMaterialEntity"))},
                 [](const RouteArguments& a) {
                     // Both objects are optional and independent of each other, so the screen has
                     // to handle all four combinations of given and missing.
                     return new SettingsMaterialsEditScreen(a.object<SettingRubricEntity>(QStringLiteral("rubric")),
                         a.object<SettingMaterialEntity>(QStringLiteral("material")));
                 })
          << object(Routes::settingsApplicabilitiesEdit, "SettingApplicabilityEditScreen",
                 objectOrNone(QStringLiteral("applicability"), applicabilityType),
                 [](const RouteArguments& a) {
                     // Opening the route without an argument is allowed and gives the screen
                     // nullopt.
                     return new SettingApplicabilityEditScreen(
                         a.object<SettingApplicabilityEntity>(QStringLiteral("applicability")));
                 })
          << none(Routes::settingsWorksApplicabilities, "SettingsWorksApplicabilitiesScreen", {},
                 [](const RouteArguments&) { return new SettingsWorksApplicabilitiesScreen(); })
          << map(Routes::settingsWorksEdit, "SettingsWorkEditScreen",
                 {objectRequired(QStringLiteral("applicability"), applicabilityType),
                     objectOrNone(QStringLiteral("settingWork"), QStringLiteral("SettingWorkEntity"))},
                 [](const RouteArguments& a) {
                     // Dereferencing the optional is valid only because applicability is declared
                     // with objectRequired. If it is ever made optional, this line has to handle
                     // none first, since dereferencing an empty optional is undefined behaviour.
                     return new SettingsWorkEditScreen(
                         *a.object<SettingApplicabilityEntity>(QStringLiteral("applicability")),
                         a.object<SettingWorkEntity>(QStringLiteral("settingWork")));
                 })
          << map(Routes::settingsWorksGroup, "SettingsWorkGroupScreen",
                 {objectRequired(QStringLiteral("applicability"), applicabilityType),
                     objectOrNone(QStringLiteral("settingWork"), QStringLiteral("SettingWorkEntity"))},
                 [](const RouteArguments& a) {
                     // Takes the same two arguments as the work edit route and depends in the same
                     // way on applicability being required.
                     return new SettingsWorkGroupScreen(
                         *a.object<SettingApplicabilityEntity>(QStringLiteral("applicability")),
                         a.object<SettingWorkEntity>(QStringLiteral("settingWork")));
                 })
          << none(Routes::settingsRooms, "SettingsRoomsScreen", {},
                 [](const RouteArguments&) { return new SettingsRoomsScreen(); })
          << object(Routes::settingsRoomsEdit, "SettingsRoomsEditScreen",
                 objectOrNone(QStringLiteral("room"), QStringLiteral("SettingRoomEntity")),
                 [](const RouteArguments& a) {
                     // A null passed as the argument counts as absent, so it also gives nullopt
                     // here.
                     return new SettingsRoomsEditScreen(a.object<SettingRoomEntity>(QStringLiteral("room")));
                 })
          << none(Routes::settingsSteps, "SettingsStepsScreen", {},
                 [](const RouteArguments&) { return new SettingsStepsScreen(); })
          << object(Routes::settingsStepsEdit, "SettingsStepsEditScreen",
                 objectOrNone(QStringLiteral("step"), QStringLiteral("SettingStepEntity")),
                 [](const RouteArguments& a) {
                     // The argument is the step itself, not a map: a map holding a step under
                     // "step" would be refused as a value of the wrong type.
                     return new SettingsStepsEditScreen(a.object<SettingStepEntity>(QStringLiteral("step")));
                 });

    // Projects, rooms and outlines.
    table << none(Routes::projects, "ProjectsScreen", {}, [](const RouteArguments&) { return new ProjectsScreen(); })
          << object(Routes::projectsDetail, "ProjectDetailScreen", intRequired(projectId),
                 [](const RouteArguments& a) { return new ProjectDetailScreen(a.toInt(QStringLiteral("projectId"))); })
          << map(Routes::projectsEdit, "ProjectEditScreen",
                 {intOrNone(QStringLiteral("id")), intOr(QStringLiteral("copy"), 0)},
                 [](const RouteArguments& a) {
                     // Ids are read as int, so one beyond the int range fails the reading instead
                     // of being cut down.
                     const std::optional<int> id = a.optionalInt(QStringLiteral("id"));
                     // Widens the id to the qint64 the screen takes while keeping none as none, so
                     // a missing id does not turn into id 0. copy falls back to 0 in the
                     // declaration and needs no such care.
                     return new ProjectEditScreen(
                         id ? std::optional<qint64>(*id) : std::nullopt, a.toInt(QStringLiteral("copy")));
                 })
          << map(Routes::room, "ProjectRoomDetailScreen",
                 {intRequired(projectId), intRequired(QStringLiteral("roomId"))},
                 [](const RouteArguments& a) {
                     // Both ids are required by the row, so neither 0 can stand for a missing
                     // value.
                     return new ProjectRoomDetailScreen(
                         a.toInt(QStringLiteral("projectId")), a.toInt(QStringLiteral("roomId")));
                 })
          << map(Routes::roomEdit, "ProjectRoomEditScreen",
                 {intOrNone(projectId), intOrNone(QStringLiteral("roomId")),
                     objectOrNone(QStringLiteral("initialSketch"), sketchType)},
                 [](const RouteArguments& a) {
                     // Either id may be missing on its own; they are kept as optionals so that the
                     // screen can tell a missing id from 0.
                     const std::optional<int> project = a.optionalInt(QStringLiteral("projectId"));
                     const std::optional<int> room = a.optionalInt(QStringLiteral("roomId"));
                     // The sketch is handed over as the raw QVariant, invalid when none was given,
                     // while the complex2 route below unpacks it into a V2Sketch.
                     return new ProjectRoomEditScreen(project ? std::optional<qint64>(*project) : std::nullopt,
                         room ? std::optional<qint64>(*room) : std::nullopt, a.value(QStringLiteral("initialSketch")));
                 })
          << map(Routes::roomEditHole, "RoomDataHolesEditWidget",
                 {objectRequired(QStringLiteral("hole"), QStringLiteral("HoleEntity")),
                     intOrNone(QStringLiteral("index"))},
                 [](const RouteArguments& a) {
                     // The hole is required, which is what permits the dereference. The index
                     // stays optional, and none must not be confused with index 0, the first
                     // position.
                     return new RoomDataHolesEditWidget(
                         *a.object<HoleEntity>(QStringLiteral("hole")), a.optionalInt(QStringLiteral("index")));
                 })
          << map(Routes::roomEditComplex, "RoomDataComplexEditWidget", {intOrNone(QStringLiteral("index"))},
                 [](const RouteArguments& a) {
                     // The index is passed on as an optional for the same reason: 0 is a usable
                     // index and cannot serve as a mark for none.
                     return new RoomDataComplexEditWidget(a.optionalInt(QStringLiteral("index")));
                 })
          << map(Routes::roomEditComplex2, "RoomDataComplex2EditWidget",
                 {intOrNone(QStringLiteral("index")), objectOrNone(QStringLiteral("initialSketch"), sketchType)},
                 [](const RouteArguments& a) {
                     // Both values are optional, so the widget can be opened with no argument at
                     // all.
                     return new RoomDataComplex2EditWidget(
                         a.optionalInt(QStringLiteral("index")), a.object<V2Sketch>(QStringLiteral("initialSketch")));
                 })
          << object(Routes::roomRecognizeDrawing, "PlanPhotoImportScreen", bytesOrNone(QStringLiteral("photo")),
                 [](const RouteArguments& a) {
                     // Without a photo the value is an invalid QVariant, and toByteArray turns
                     // that into an empty array. The screen therefore sees no difference between
                     // no photo and an empty one.
                     return new PlanPhotoImportScreen(a.value(QStringLiteral("photo")).toByteArray());
                 });

    // Estimate, documents and finances. The refresh's event is known by its alias name.
    qRegisterMetaType<EstimateEvent>("EstimateEvent");
    // projectId and type are checked but not handed over: a caller that omits either gets the
    // error page, and a factory that asks for them gets an exception. The alias registered above
    // lets readValue match an estimate event by name; it is in place before any reading, because
    // resolve builds the table first.
    table << map(Routes::refreshPrices, "RefreshPricesScreen",
        {objectOrNone(QStringLiteral("refreshEvent"), QStringLiteral("SettingMaterialEvent")),
            objectOrNone(QStringLiteral("estimateRefreshEvent"), QStringLiteral("EstimateEvent")),
            notPassedOn(intRequired(projectId)), notPassedOn(intRequired(QStringLiteral("type")))},
        [](const RouteArguments& a) {
            // The event is optional, so a refresh opened without one reaches the screen as
            // nullopt.
            return new RefreshPricesScreen(a.object<EstimateEvent>(QStringLiteral("estimateRefreshEvent")));
        })
          << map(Routes::estimate, "ProjectEstimateScreen",
                 {intRequired(projectId), intOrNone(QStringLiteral("type")), intOrNone(QStringLiteral("autoOpenSend")),
                     intOrNone(QStringLiteral("sendFormat")), intOrNone(QStringLiteral("sendWithMaterials"))},
                 [](const RouteArguments& a) {
                     // type falls back to 0 when it is missing, while projectId is required and
                     // needs no fallback.
                     ProjectEstimateScreen::Arguments e;
                     e.projectId = a.toInt(QStringLiteral("projectId"));
                     e.type = a.optionalInt(QStringLiteral("type")).value_or(0);
                     // The three switches come as integers. Comparing the optional with 1 is true
                     // only for exactly 1, so none, 0 and 2 all mean false, and no separate check
                     // for none is needed.
                     e.autoOpenSend = a.optionalInt(QStringLiteral("autoOpenSend")) == 1;
                     e.sendExcel = a.optionalInt(QStringLiteral("sendFormat")) == 1;
                     e.sendWithMaterials = a.optionalInt(QStringLiteral("sendWithMaterials")) == 1;
                     return new ProjectEstimateScreen(e);
                 })
          << map(Routes::estimateExec, "ProjectEstimateExecScreen",
                 {intRequired(projectId), intOrNone(QStringLiteral("type"))},
                 [](const RouteArguments& a) {
                     // This row declares only projectId and type, so the send options keep the
                     // defaults of the Arguments struct. Reading them here as the row above does
                     // would throw.
                     ProjectEstimateScreen::Arguments e;
                     e.projectId = a.toInt(QStringLiteral("projectId"));
                     e.type = a.optionalInt(QStringLiteral("type")).value_or(0);
                     return new ProjectEstimateExecScreen(e);
                 })
          << map(Routes::estimateViewer, "EstimateViewer",
                 QList<RouteArgument> {boolRequired(QStringLiteral("withMaterials")),
                     boolRequired(QStringLiteral("splitMaterials")), boolRequired(QStringLiteral("isExec")),
                     boolRequired(QStringLiteral("isStep"))}
                     + viewerTax(),
                 [](const RouteArguments& a) {
                     // Starts the options from the tax choice and then sets the four flags. These
                     // are required, unlike the tax values, so a caller that forgets one gets an
                     // error page naming the key instead of a document with the wrong layout.
                     EstimateViewer::Options o {viewerTaxChoice(a)};
                     o.withMaterials = a.toBool(QStringLiteral("withMaterials"));
                     o.splitMaterials = a.toBool(QStringLiteral("splitMaterials"));
                     o.isExec = a.toBool(QStringLiteral("isExec"));
                     o.isStep = a.toBool(QStringLiteral("isStep"));
                     return new EstimateViewer(o);
                 })
          << map(Routes::reports, "ProjectReportsScreen",
                 {intRequired(projectId), intOrNone(QStringLiteral("type")), intOrNone(QStringLiteral("isExec"))},
                 [](const RouteArguments& a) { return new ProjectReportsScreen(reportListArguments(a)); })
          << map(Routes::reportsExec, "ProjectReportsExecScreen",
                 {intRequired(projectId), intOrNone(QStringLiteral("type")), intOrNone(QStringLiteral("isExec"))},
                 [](const RouteArguments& a) { return new ProjectReportsExecScreen(reportListArguments(a)); })
          << map(Routes::reportsDetail, "ProjectReportsDetailScreen",
                 {intOrNone(QStringLiteral("reportId")), intOrNone(QStringLiteral("type")),
                     intOrNone(QStringLiteral("isExec"))},
                 [](const RouteArguments& a) {
                     // All three values are optional, reportId included, so a call without
                     // arguments opens the screen with three zeros.
                     ProjectReportsDetailScreen::Arguments d;
                     d.reportId = a.optionalInt(QStringLiteral("reportId")).value_or(0);
                     d.type = a.optionalInt(QStringLiteral("type")).value_or(0);
                     d.isExec = a.optionalInt(QStringLiteral("isExec")).value_or(0);
                     return new ProjectReportsDetailScreen(d);
                 })
          << map(Routes::reportsViewer, "ReportViewer", viewerTax(),
                 [](const RouteArguments& a) { return new ReportViewer(viewerTaxChoice(a)); })
          << map(Routes::reworks, "ProjectReworksScreen", {intRequired(projectId)},
                 [](const RouteArguments& a) { return new ProjectReworksScreen(a.toInt(QStringLiteral("projectId"))); })
          << map(Routes::reworksDetail, "ProjectReworksDetailScreen",
                 {intOrNone(QStringLiteral("reworkId")), intOrNone(projectId)},
                 [](const RouteArguments& a) {
                     // Neither id is required; a missing one is passed as 0, so the screen cannot
                     // tell none from an explicit 0.
                     return new ProjectReworksDetailScreen(a.optionalInt(QStringLiteral("reworkId")).value_or(0),
                         a.optionalInt(QStringLiteral("projectId")).value_or(0));
                 })
          << map(Routes::reworksViewer, "ReworkViewer",
                 viewerTax() + QList<RouteArgument> {textOrNone(QStringLiteral("deadline"))},
                 [](const RouteArguments& a) {
                     // The deadline is the only argument added to the tax ones; the rest of the
                     // options keep their defaults.
                     ReworkViewer::Options o {viewerTaxChoice(a)};
                     // Sets the deadline only if one was given, so that none is not replaced by an
                     // empty text.
                     if (a.has(QStringLiteral("deadline")))
                         o.deadline = a.text(QStringLiteral("deadline"));
                     return new ReworkViewer(o);
                 })
          << map(Routes::accounts, "ProjectAccountsScreen", {intRequired(projectId)}, accountsScreen)
          << map(Routes::accountsDetail, "ProjectAccountsDetailScreen", {intRequired(QStringLiteral("accountId"))},
                 accountsDetailScreen)
          << none(Routes::accountsViewer, "AccountViewer", {}, accountViewer)
          << object(Routes::contract, "ContractFormScreen",
                 objectRequired(QStringLiteral("project"), QStringLiteral("ProjectEntity")),
                 [](const RouteArguments& a) {
                     // The project itself is the argument and is required, so the empty
                     // ProjectEntity is not what a caller gets for leaving it out; that ends in an
                     // error page.
                     return new ContractFormScreen(
                         a.object<ProjectEntity>(QStringLiteral("project")).value_or(ProjectEntity {}));
                 })
          << map(Routes::finances, "ProjectFinancesScreen", {intRequired(projectId)},
                 [](const RouteArguments& a) {
                     // The project id is required here and in the other finance lists, so toInt
                     // never has to stand in for a missing value.
                     return new ProjectFinancesScreen(a.toInt(QStringLiteral("projectId")));
                 })
          << map(Routes::financesIncome, "ProjectIncomeListScreen", {intRequired(projectId)},
                 [](const RouteArguments& a) {
                     // Takes its id from a map under "projectId"; a bare integer as the argument
                     // would be refused, unlike on the project detail route.
                     return new ProjectIncomeListScreen(a.toInt(QStringLiteral("projectId")));
                 })
          << map(Routes::financesIncomeEdit, "ProjectIncomeEditScreen",
                 {notPassedOn(intRequired(projectId)), intOrNone(QStringLiteral("incomeId")),
                     textOrNone(QStringLiteral("reportUUID")), textOrNone(QStringLiteral("accountUUID")),
                     realOrNone(QStringLiteral("initialSum")),
                     positionOrNone(QStringLiteral("initialGroup"), kFinanceGroupCount),
                     positionOrNone(QStringLiteral("initialSourceType"), kIncomeSourceTypeCount),
                     positionOrNone(QStringLiteral("initialStatus"), kIncomeStatusCount),
                     textOrNone(QStringLiteral("initialComment"))},
                 incomeEditScreen)
          << map(Routes::financesExpense, "ProjectExpenseListScreen", {intRequired(projectId)},
                 [](const RouteArguments& a) {
                     // An integer of another Qt type, such as a qint64, is accepted too as long as
                     // its value fits an int.
                     return new ProjectExpenseListScreen(a.toInt(QStringLiteral("projectId")));
                 })
          << map(Routes::financesExpenseEdit, "ProjectExpenseEditScreen",
                 {notPassedOn(intRequired(projectId)), intOrNone(QStringLiteral("expenseId")),
                     objectOrNone(QStringLiteral("initialCategory"), QStringLiteral("ExpenseCategory")),
                     objectOrNone(QStringLiteral("initialGroup"), QStringLiteral("FinanceGroup"))},
                 expenseEditScreen)
          << map(Routes::financesDocuments, "ProjectFinanceDocumentsScreen", {intRequired(projectId)},
                 [](const RouteArguments& a) {
                     // A project id given as text is refused by the reading, so it cannot arrive
                     // here as a converted number.
                     return new ProjectFinanceDocumentsScreen(a.toInt(QStringLiteral("projectId")));
                 });
    return table;
}

const RouteDefinition& rubricRule()
{
    // Not a row of the table, because it is matched by a part of the name and not by the whole. It
    // is static so that the pointer a resolution keeps to it stays valid after the call.
    static const RouteDefinition rule = object(Routes::settingsMaterialsRubric, "SettingsMaterialsScreen",
        objectOrNone(QStringLiteral("rubric"), QStringLiteral("SettingRubricEntity")), materialsScreen);
    return rule;
}

// Checks the argument for a route that has already been chosen. The resolution keeps a pointer to
// the definition, so route must outlive it; the table and the rubric rule do, both being static.
RouteResolution resolveWith(const RouteDefinition& route, const RouteSettings& settings)
{
    RouteResolution resolution;
    resolution.route = &route;
    // Set before the argument is read, so that a failed resolution can still name the screen in
    // the log.
    resolution.screen = route.screen;
    const RouteArgumentReading reading = readRouteArguments(route.form, route.arguments, settings.arguments);
    if (!reading.ok) {
        // Returns without arguments: values read before the failing one are dropped, and no screen
        // is built from half an argument.
        resolution.outcome = RouteResolution::Outcome::WrongArgument;
        resolution.error = reading.error;
        return resolution;
    }
    resolution.outcome = RouteResolution::Outcome::Screen;
    resolution.arguments = reading.values;
    // Fixed values go in last, so they would replace a read value under the same key. For the
    // onboarding wizard, which reads nothing, the result is just "onboarding" set to true.
    for (auto it = route.fixedArguments.begin(); it != route.fixedArguments.end(); ++it)
        resolution.arguments.insert(it.key(), it.value());
    return resolution;
}

} // namespace

// Lists the keys a factory may ask for, whether or not a value was given for them. Arguments that
// are checked but not passed on are left out: the income edit route declares nine arguments and
// yields eight keys, without projectId. Fixed keys follow at the end.
QStringList RouteDefinition::declaredKeys() const
{
    QStringList keys;
    for (const RouteArgument& argument : arguments)
        if (argument.passedOn)
            keys << argument.key;
    keys << fixedArguments.keys();
    return keys;
}

// Built on the first call and constant afterwards. Resolutions hold pointers to its elements, so
// the list must not be rebuilt or changed while the program runs.
const QList<RouteDefinition>& RouteGenerator::routes()
{
    static const QList<RouteDefinition> table = buildTable();
    return table;
}

// Only looks up and checks; no page is created, so a route can be tested without building its
// screen.
RouteResolution RouteGenerator::resolve(const RouteSettings& settings)
{
    for (const RouteDefinition& route : routes()) {
        if (route.name == settings.name)
            return resolveWith(route, settings);
    }
    // Tried only after every exact name has failed, so a table row wins even if its name contains
    // this text. Since a part of the name is enough, names with something before or after the
    // rubric route's name open the materials screen as well.
    if (settings.name.contains(QLatin1String(Routes::settingsMaterialsRubric)))
        return resolveWith(rubricRule(), settings);
    // Has no route set. Code that uses a resolution must look at the outcome before it follows the
    // pointer.
    RouteResolution unknown;
    unknown.outcome = RouteResolution::Outcome::UnknownName;
    unknown.error = QStringLiteral("no route named \"%1\"").arg(settings.name);
    return unknown;
}

Page* RouteGenerator::generateRoute(const RouteSettings& settings)
{
    return pageFor(resolve(settings), settings);
}

// Gives back a page for every outcome, so the caller has no null to handle. Errors in the name or
// the argument become an ErrorPage instead of an exception.
Page* RouteGenerator::pageFor(const RouteResolution& resolution, const RouteSettings& settings)
{
    const QString tag = QStringLiteral("RouteGenerator");
    Page* page = nullptr;
    switch (resolution.outcome) {
    case RouteResolution::Outcome::UnknownName:
        devLog(tag, resolution.error);
        page = new ErrorPage(resolution.error);
        break;
    case RouteResolution::Outcome::WrongArgument:
        // The log line adds the route and the screen to the error, which the page does not show;
        // the message alone names only the key.
        devLog(tag, QStringLiteral("route \"%1\" (%2): %3").arg(settings.name, resolution.screen, resolution.error));
        page = new ErrorPage(resolution.error);
        break;
    case RouteResolution::Outcome::Screen: {
        // The route pointer is set whenever the outcome is Screen, so it can be followed here
        // without a check.
        const ScreenFactory& factory = resolution.route->factory;
        // Calling an empty factory would throw, so a row without one is sent to the placeholder,
        // which shows the values the route read.
        if (!factory) {
            page = new PlaceholderPage(resolution.screen, settings.name, resolution.arguments);
            break;
        }
        // Only a read of an undeclared key is caught. Any other exception from a screen's
        // constructor passes through to the caller.
        try {
            page = factory(RouteArguments(resolution.arguments, resolution.route->declaredKeys()));
        } catch (const UndeclaredRouteArgument& e) {
            // The message was built from the key with toStdString, which gives UTF-8, so it is
            // read back the same way and keys outside ASCII survive.
            const QString error = QString::fromUtf8(e.what());
            devLog(tag, QStringLiteral("route \"%1\" (%2): %3").arg(settings.name, resolution.screen, error));
            page = new ErrorPage(error);
        }
        // Covers a factory that returns null. page is still null only in that case, since the
        // catch branch above has set an error page, and the call after the switch needs a page.
        if (!page)
            page = new PlaceholderPage(resolution.screen, settings.name, resolution.arguments);
        break;
    }
    }
    // Done here for all kinds of page, so error and placeholder pages carry the requested name
    // too. It is the name as the caller gave it, which for the rubric rule can be longer than the
    // rule's own name.
    page->setRouteName(settings.name);
    return page;
}
