#pragma once

class QWebEngineProfile;

// The one web-view environment of the process: a profile whose storage and cache
// live in the private per-user folder (never the shared temporary folder). The
// push-message video view opens its pages in it.
class WebViewEnvironment {
public:
    // Made on first use.
    static QWebEngineProfile* profile();
};
