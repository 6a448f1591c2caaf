/*
 * Opens a link after strict parsing, a scheme test and the launcher's own check.
 */
#include "core/services/url_launcher.h"

bool UrlLauncher::openLink(UrlLauncher& launcher, const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    if (!launcher.canLaunch(url))
        return false;
    return launcher.launchExternally(url);
}
