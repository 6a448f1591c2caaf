#include "ui/services/web_view_environment.h"

#include "core/helpers/dev_log.h"
#include "core/services/web_view_data_folder.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

QWebEngineProfile* WebViewEnvironment::profile()
{
    static QWebEngineProfile* profile = [] {
        const QString folder = webViewDataFolder();
        auto* p = new QWebEngineProfile(QStringLiteral("tarvik"), QCoreApplication::instance());
        p->setPersistentStoragePath(folder + QStringLiteral("/storage"));
        p->setCachePath(folder + QStringLiteral("/cache"));
        p->setDownloadPath(folder + QStringLiteral("/downloads"));
        devLog(QStringLiteral("Main"), QStringLiteral("web view data folder: ") + folder);
        return p;
    }();
    return profile;
}
