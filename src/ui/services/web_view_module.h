#pragma once

#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QWidget;

// What the web-view module offers the program. The web engine's libraries cost a
// quarter of a second to load, and no first screen shows a web page, so the engine
// lives in a module of its own that WebViewEnvironment opens on first use; the
// program itself never links it.
class WebViewModule {
public:
    virtual ~WebViewModule() = default;

    // Sets up the engine's profile with its storage, cache and downloads under
    // dataFolder. Called once, before the first view.
    virtual void prepare(const QString& dataFolder) = 0;

    // A view showing url, or html (with url as its base) when html is not empty.
    // loaded(ok) follows every page load that ends. The page opens no windows of its
    // own, is granted no permission, reads no local file, plays media without a
    // click and may go full screen.
    virtual QWidget* createView(
        const QUrl& url, const QString& html, std::function<void(bool ok)> loaded, QWidget* parent)
        = 0;
};

#define TARVIK_WEB_VIEW_MODULE_IID "app.tarvik.WebViewModule/1"
Q_DECLARE_INTERFACE(WebViewModule, TARVIK_WEB_VIEW_MODULE_IID)
