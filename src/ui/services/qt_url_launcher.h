#pragma once

#include "core/services/url_launcher.h"

// Opens links with the desktop's handler for their scheme.
class QtUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) override;
    bool launchExternally(const QUrl& url) override;
};
