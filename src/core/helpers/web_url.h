#pragma once

#include <QUrl>

// A valid http or https address: the only kind the program fetches, posts to or
// offers to open (never file:, javascript: or other schemes from outside input).
inline bool isWebUrl(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}
