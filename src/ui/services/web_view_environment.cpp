#include "ui/services/web_view_environment.h"

#include "core/services/web_view_data_folder.h"
#include "ground/dev_log.h"

#include <QWebEngineProfile>

WebViewEnvironment::WebViewEnvironment(QObject* owner)
    : m_owner(owner)
{
}

QWebEngineProfile* WebViewEnvironment::profile()
{
    if (!m_profile) {
        const QString folder = webViewDataFolder();
        m_profile = new QWebEngineProfile(QStringLiteral("tarvik"), m_owner);
        m_profile->setPersistentStoragePath(folder + QStringLiteral("/storage"));
        m_profile->setCachePath(folder + QStringLiteral("/cache"));
        m_profile->setDownloadPath(folder + QStringLiteral("/downloads"));
        devLog(QStringLiteral("Main"), QStringLiteral("web view data folder: ") + folder);
    }
    return m_profile;
}
