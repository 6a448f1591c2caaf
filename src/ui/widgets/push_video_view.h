#pragma once

#include "core/services/app_config.h"

#include <QFrame>
#include <QString>

class WebViewModule;

// What the video view loads for a push message's video link: the embed address of a
// known video service, or, for a direct video file, a small page of ours around it.
struct PushVideoSource {
    QString url; // the address to load
    QString html; // a page to load instead (direct video files only)

    // First match wins: YouTube, Rutube, VK Video, OK, a direct video file, the link
    // itself (trimmed).
    static PushVideoSource resolve(const QString& link, const VideoServices& services);
    // Text escaped for an HTML attribute: & first, then ", ', < and >.
    static QString htmlAttr(const QString& text);
    // Whether the view may load the source: an embed address on one of the services'
    // hosts, or our page around an http(s) video file. Anything else is played outside.
    static bool isPlayable(const PushVideoSource& source, const QString& link, const VideoServices& services);

    bool operator==(const PushVideoSource&) const = default;
};

// A push message's video inside the page: an embedded web view, as wide as it is
// given and 9/16 of that high (160 to 420), on black with rounded corners. When the
// web-view module is missing, the source is not one it may load, or the page fails,
// a dark surface with a play mark opens the link outside the program instead.
class PushVideoView : public QFrame {
    Q_OBJECT
public:
    // The module is taken from the page's scope on first show unless given.
    explicit PushVideoView(QString link, QWidget* parent = nullptr, WebViewModule* module = nullptr);

    static int heightFor(int width);

    bool failed() const { return m_failed; }
    QWidget* player() const { return m_player; }
    QWidget* fallback() const { return m_fallback; }
    // Opens the link outside the program (the fallback's tap).
    void openOutside();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startPlayer();
    void showFallback();

    QString m_link;
    WebViewModule* m_module = nullptr;
    bool m_started = false;
    bool m_failed = false;
    QWidget* m_player = nullptr;
    QWidget* m_fallback = nullptr;
};
