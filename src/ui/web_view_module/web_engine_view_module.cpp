/*
 * Creates web views that share one on-disk browser profile and one set of restrictions. prepare()
 * makes the profile; each createView() then builds a page on it, applies the settings, and starts
 * loading last, once the page is in its view and the callback is connected.
 */
#include "ui/web_view_module/web_engine_view_module.h"

#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// A page that opens no windows of its own and is granted no device or feature.
class VideoPage : public QWebEnginePage {
public:
    VideoPage(QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent)
    {
        setBackgroundColor(Qt::transparent);
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                // Denied at once, without asking the user; an unanswered request would stay
                // pending.
                setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
        connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.accept(); });
    }

protected:
    // A null page refuses the new window, for links that ask for one as well as for scripts.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

void applyVideoSettings(QWebEngineSettings* settings)
{
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
}

} // namespace

void WebEngineViewModule::prepare(const QString& dataFolder)
{
    // A second call changes nothing: the first folder stays in force.
    if (m_profile)
        return;
    // The name makes the profile persistent; an unnamed one would keep its data in memory only.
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
    auto* page = new VideoPage(m_profile ? m_profile.data() : QWebEngineProfile::defaultProfile(), view);
    applyVideoSettings(page->settings());
    view->setPage(page);
    // No zoom: the page keeps its own scale.
    view->setContextMenuPolicy(Qt::NoContextMenu);
    // The view is the context object, so the callback is dropped with it; connecting before the
    // load lets no result slip by.
    if (loaded)
        QObject::connect(page, &QWebEnginePage::loadFinished, view, std::move(loaded));
    if (html.isEmpty())
        view->load(url);
    else
        view->setHtml(html, url);
    return view;
}
