#pragma once

#include <QString>
#include <QUrl>

// Opens links in another program (the browser, a messenger). The container holds
// the program's one; tests hand in a fake that records what was opened.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether some program on this machine can open the address.
    virtual bool canLaunch(const QUrl& url) = 0;
    // Opens the address outside the program; false when that failed.
    virtual bool launchExternally(const QUrl& url) = 0;

    // Parses the text, asks whether it can be opened and only then opens it. A text
    // that is no address, or one nothing can open, is passed over silently.
    static bool openLink(UrlLauncher& launcher, const QString& link);
};
