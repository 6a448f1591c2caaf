/*
 * Hands a link to the launcher held by the container of the widget's app scope; an empty link or
 * missing scope ends it early, and a std::exception only reaches the log.
 */
#include "ui/screens/about/about_links.h"

#include "core/services/url_launcher.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "ui/app_scope.h"

void openAboutLink(const QWidget* from, const QString& link)
{
    if (link.isEmpty())
        return;
    AppScope* scope = AppScope::of(from);
    if (!scope)
        return;
    try {
        UrlLauncher::openLink(*scope->container().get<UrlLauncher>(), link);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("About"), QStringLiteral("link not opened: ") + QString::fromUtf8(e.what()));
    }
}
