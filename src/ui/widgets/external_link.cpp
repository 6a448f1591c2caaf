/*
 * Asks the container's UrlLauncher to open the link and turns each failure, whether no scope, a
 * blank link, a refusal or an exception, into the same error snack bar.
 */
#include "ui/widgets/external_link.h"

#include "core/services/url_launcher.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/widgets/page.h"
#include "ui/widgets/snack_bar.h"

void openExternalLink(QWidget* from, const QString& link)
{
    bool opened = false;
    // A link of spaces only counts as empty and is not passed on.
    if (AppScope* scope = AppScope::of(from); scope && !link.trimmed().isEmpty()) {
        try {
            opened = UrlLauncher::openLink(*scope->container().get<UrlLauncher>(), link);
        } catch (const std::exception& e) {
            devLog(QStringLiteral("ExternalLink"), QStringLiteral("link not opened: ") + QString::fromUtf8(e.what()));
        }
    }
    if (!opened)
        SnackBar::showError(from, currentAppLocalizations(from)->cannot_open_link());
}
