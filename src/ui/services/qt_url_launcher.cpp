#include "ui/services/qt_url_launcher.h"

#include <QDesktopServices>

bool QtUrlLauncher::canLaunch(const QUrl& url)
{
    // The desktop answers only by trying; the schemes of our links are all ones a
    // desktop opens with the browser or a registered messenger.
    static const QStringList schemes {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("tg"),
        QStringLiteral("mailto"), QStringLiteral("tel"), QStringLiteral("whatsapp")};
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

bool QtUrlLauncher::launchExternally(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
