#include "ui/router/router.h"

// The screen factories of the application, one line per screen:
//
//   RouteGenerator::registerScreen(QStringLiteral("ProjectDetailScreen"), [](const QVariantMap& a) -> Page* {
//       return new ProjectDetailScreen(a.value(QStringLiteral("projectId")).toInt());
//   });
//
// A route whose screen is not registered here opens a placeholder page that names it.
void registerAppScreens()
{
}
