#pragma once

#include "ui/services/web_view_module.h"

#include <QObject>
#include <QPointer>

class QWebEngineProfile;

// The web-view module: Qt WebEngine views over one profile whose storage lives in
// the folder the program hands over (never the shared temporary folder). Built as a
// plugin of its own; only this file and its source include the web engine.
class WebEngineViewModule : public QObject, public WebViewModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TARVIK_WEB_VIEW_MODULE_IID)
    Q_INTERFACES(WebViewModule)
public:
    void prepare(const QString& dataFolder) override;
    QWidget* createView(
        const QUrl& url, const QString& html, std::function<void(bool ok)> loaded, QWidget* parent) override;

private:
    QPointer<QWebEngineProfile> m_profile;
};
