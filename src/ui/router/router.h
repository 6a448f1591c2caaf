#pragma once

#include "ui/router/route_arguments.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class Page;

// Route names. The three estimate-document viewers end in "vewer" and the rework
// viewer in "viewer"; "reports_exec" has an underscore where its siblings have "/".
namespace Routes {
inline constexpr char welcome[] = "welcome";
inline constexpr char splash[] = "/";
inline constexpr char about[] = "about";
inline constexpr char support[] = "support";
inline constexpr char exchange[] = "exchange";
inline constexpr char settings[] = "settings";
inline constexpr char settingsCompany[] = "settings/company";
inline constexpr char settingsDetails[] = "settings/details";
inline constexpr char deleteAccount[] = "delete_account";
inline constexpr char userLogin[] = "user_login";
inline constexpr char userRegister[] = "user_register";
inline constexpr char userPassword[] = "user_password";
inline constexpr char cityFirstTimeChoice[] = "city_first_time_choice";
inline constexpr char pushList[] = "push_list";
inline constexpr char syncData[] = "sync_data";
inline constexpr char wizard[] = "wizard";
inline constexpr char wizardOnboarding[] = "wizard_onboarding";

inline constexpr char settingsMaterials[] = "settings/materials";
inline constexpr char settingsMaterialsEdit[] = "settings/materials/edit";
inline constexpr char settingsMaterialsRubric[] = "settings/materials/rubric"; // matched anywhere in a name
inline constexpr char settingsApplicabilitiesEdit[] = "settings/applicabilities/edit";
inline constexpr char settingsWorksApplicabilities[] = "settings/works/applicabilities";
inline constexpr char settingsWorksEdit[] = "settings/works/edit";
inline constexpr char settingsWorksGroup[] = "settings/works/group";
inline constexpr char settingsRooms[] = "settings/rooms";
inline constexpr char settingsRoomsEdit[] = "settings/rooms/edit";
inline constexpr char settingsSteps[] = "settings/steps";
inline constexpr char settingsStepsEdit[] = "settings/steps/edit";

inline constexpr char projects[] = "projects";
inline constexpr char projectsDetail[] = "projects/detail";
inline constexpr char projectsEdit[] = "projects/edit";
inline constexpr char room[] = "projects/detail/room";
inline constexpr char roomEdit[] = "projects/detail/room/edit";
inline constexpr char roomEditHole[] = "projects/detail/room/edit/hole";
inline constexpr char roomEditComplex[] = "projects/detail/room/edit/complex";
inline constexpr char roomEditComplex2[] = "projects/detail/room/edit/complex2";
inline constexpr char roomRecognizeDrawing[] = "projects/detail/room/recognize-drawing";

inline constexpr char refreshPrices[] = "refresh_prices";
inline constexpr char estimate[] = "projects/detail/estimate";
inline constexpr char estimateExec[] = "projects/detail/estimate/exec";
inline constexpr char estimateViewer[] = "projects/detail/estimate/vewer";
inline constexpr char reports[] = "projects/detail/estimate/reports";
inline constexpr char reportsExec[] = "projects/detail/estimate/reports_exec";
inline constexpr char reportsDetail[] = "projects/detail/estimate/reports/detail";
inline constexpr char reportsViewer[] = "projects/detail/estimate/reports/vewer";
inline constexpr char reworks[] = "projects/detail/estimate/reworks";
inline constexpr char reworksDetail[] = "projects/detail/estimate/reworks/detail";
inline constexpr char reworksViewer[] = "projects/detail/estimate/reworks/viewer";
inline constexpr char accounts[] = "projects/detail/estimate/accounts";
inline constexpr char accountsDetail[] = "projects/detail/estimate/accounts/detail";
inline constexpr char accountsViewer[] = "projects/detail/estimate/accounts/vewer";
inline constexpr char contract[] = "projects/detail/contract";
inline constexpr char finances[] = "projects/detail/finances";
inline constexpr char financesIncome[] = "projects/detail/finances/income";
inline constexpr char financesIncomeEdit[] = "projects/detail/finances/income/edit";
inline constexpr char financesExpense[] = "projects/detail/finances/expense";
inline constexpr char financesExpenseEdit[] = "projects/detail/finances/expense/edit";
inline constexpr char financesDocuments[] = "projects/detail/finances/documents";
} // namespace Routes

// A navigation request: the route name and its argument (none, one value, or a
// QVariantMap read by key).
struct RouteSettings {
    QString name;
    QVariant arguments;
};

// Makes a screen from the values its route read; it reads them through the
// accessor, which refuses keys the route does not declare.
using ScreenFactory = std::function<Page*(const RouteArguments& arguments)>;

// One row of the route table: the route, the screen it opens, how its argument is
// read and the factory that makes the screen. A row without a factory (its screen is
// not built yet) opens a placeholder page that names the screen.
struct RouteDefinition {
    QString name;
    QString screen; // class name of the screen, e.g. "ProjectEditScreen"
    RouteArgumentForm form = RouteArgumentForm::None;
    QList<RouteArgument> arguments;
    QVariantMap fixedArguments; // values the route always hands to its screen
    ScreenFactory factory;

    // The keys a screen may read: the passed-on arguments and the fixed values.
    QStringList declaredKeys() const;
};

// What a request resolves to, before any page is made.
struct RouteResolution {
    enum class Outcome { Screen, UnknownName, WrongArgument };
    Outcome outcome = Outcome::UnknownName;
    const RouteDefinition* route = nullptr; // the row (UnknownName: none)
    QString screen; // the screen class name (empty for an unknown name)
    QVariantMap arguments; // the values handed to the screen
    QString error; // for UnknownName and WrongArgument
};

// Turns a route name and its argument into a page.
class RouteGenerator {
public:
    // The exact names are compared first; any other name containing
    // "settings/materials/rubric" opens the materials screen of the rubric passed as
    // the argument; anything else, and any argument that the route cannot read, gives
    // the error page (and a log line).
    static Page* generateRoute(const RouteSettings& settings);

    static RouteResolution resolve(const RouteSettings& settings);

    // The route table, in its documented order.
    static const QList<RouteDefinition>& routes();

    // The page of a resolved request: the row's screen, a placeholder for a row
    // without a factory, or the error page (with a log line) for an unknown name, an
    // argument the route cannot read, or a factory that asks for an undeclared key.
    static Page* pageFor(const RouteResolution& resolution, const RouteSettings& settings);
};
