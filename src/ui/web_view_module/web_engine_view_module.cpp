#include "ui/web_view_module/web_engine_view_module.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

void WebEngineViewModule::prepare(const QString& dataFolder)
{
    if (m_profile)
        return;
    m_profile = new QWebEngineProfile(QStringLiteral("tarvik"), this);
    m_profile->setPersistentStoragePath(dataFolder + QStringLiteral("/storage"));
    m_profile->setCachePath(dataFolder + QStringLiteral("/cache"));
    m_profile->setDownloadPath(dataFolder + QStringLiteral("/downloads"));
}

QWidget* WebEngineViewModule::createView(
    const QUrl& url, const QString& html, std::function<void(bool ok)> loaded, QWidget* parent)
{
    auto* view = new QWebEngineView(parent);
    // The page goes with its view, so no page outlives the profile.
    auto* page = m_profile ? new QWebEnginePage(m_profile, view) : new QWebEnginePage(view);
    view->setPage(page);
    if (loaded)
        QObject::connect(page, &QWebEnginePage::loadFinished, view, std::move(loaded));
    if (html.isEmpty())
        view->load(url);
    else
        view->setHtml(html, url);
    return view;
}
