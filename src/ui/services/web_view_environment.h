#pragma once

#include <QPointer>

class QObject;
class QWebEngineProfile;

// The web-view environment of the program: a profile whose storage and cache live
// in the private per-user folder (never the shared temporary folder). The
// push-message video view opens its pages in it. The profile is made on its first
// use, not at start-up: preparing it costs time that no first screen needs.
class WebViewEnvironment {
public:
    explicit WebViewEnvironment(QObject* owner);

    QWebEngineProfile* profile();
    bool isPrepared() const { return !m_profile.isNull(); }

private:
    QObject* m_owner;
    QPointer<QWebEngineProfile> m_profile;
};
