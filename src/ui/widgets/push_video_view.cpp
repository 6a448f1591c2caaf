/*
 * Turns the video link of a push message into something a web view can load, and shows it in a
 * rounded frame. resolve() maps the link to an address or a small page, isPlayable() decides
 * whether that may load inside the program, and startPlayer() runs both on the first show before
 * asking the module for a view. A refusal or a failed load ends in showFallback(), which puts up a
 * surface that opens the original link outside. The frame's height follows its width through
 * resizes.
 */
#include "ui/widgets/push_video_view.h"

#include "core/helpers/web_url.h"
#include "core/services/url_launcher.h"
#include "injection/app_container.h"
#include "ui/app_scope.h"
#include "ui/services/web_view_environment.h"
#include "ui/services/web_view_module.h"
#include "ui/widgets/click_action.h"

#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The host lower-cased, without one leading "www.".
QString foldedHost(const QUrl& url)
{
    QString host = url.host().toLower();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

// Expects a full address with its scheme: QUrl reads a bare "example.org" as a path, which gives
// an empty host.
QString foldedHost(const QString& address)
{
    return foldedHost(QUrl(address));
}

// The path's segments as sent (still percent-encoded), without the leading slash.
QStringList segmentsOf(const QUrl& url)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // Splitting an empty path would give one empty segment, so it is caught first. A slash at the
    // end still leaves an empty last one: "/video/12/" gives "video", "12" and "".
    if (path.isEmpty())
        return {};
    return path.split(QLatin1Char('/'));
}

// The segment right after the first occurrence of the first marker that has one.
QString idAfter(const QStringList& segments, std::initializer_list<const char*> markers)
{
    // Markers are tried in their given order, not in path order: with "video" before "embed",
    // "/embed/video/ab" gives "ab". A marker with nothing after it passes the turn to the next.
    for (const char* marker : markers) {
        const qsizetype at = segments.indexOf(QLatin1String(marker));
        if (at >= 0 && at + 1 < segments.size() && !segments.at(at + 1).isEmpty())
            return segments.at(at + 1);
    }
    return {};
}

// An empty result makes resolve() move on to the next service. The short host has the id as its
// first segment, "/shorts/abc" has it second, and other paths are read from the v parameter, as in
// "/watch?v=abc". Ids stay percent-encoded because they are pasted into a new address.
QString youtubeId(const QUrl& url, const QString& host, const VideoServices& services)
{
    const QStringList segments = segmentsOf(url);
    if (host == services.youtubeShortHost)
        return segments.isEmpty() ? QString() : segments.first();
    const QString embedHost = foldedHost(services.youtubeEmbedUrl);
    if (host != services.youtubeHost && host != services.youtubeMobileHost && host != embedHost)
        return {};
    static const QStringList kinds {QStringLiteral("embed"), QStringLiteral("shorts"), QStringLiteral("live")};
    if (segments.size() >= 2 && kinds.contains(segments.first()))
        return segments.at(1);
    return QUrlQuery(url).queryItemValue(QStringLiteral("v"), QUrl::FullyEncoded);
}

QString videoPage(const QString& source)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<style>html,body{margin:0;background:#000;height:100%;}"
                          "video{width:100%;height:100%;background:#000;object-fit:contain;}</style></head>"
                          "<body><video controls playsinline src=\"")
        + PushVideoSource::htmlAttr(source) + QStringLiteral("\"></video></body></html>");
}

} // namespace

QString PushVideoSource::htmlAttr(const QString& text)
{
    QString escaped = text;
    // Has to come first: run later, it would escape the entities made by the other steps, turning
    // &quot; into &amp;quot;.
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

PushVideoSource PushVideoSource::resolve(const QString& link, const VideoServices& services)
{
    const QString trimmed = link.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    // Such a text has no usable host to match, so it goes back trimmed and without a page, which
    // isPlayable() refuses.
    if (!url.isValid() || url.scheme().isEmpty())
        return {trimmed, {}};
    const QString host = foldedHost(url);

    if (const QString id = youtubeId(url, host, services); !id.isEmpty())
        return {services.youtubeEmbedUrl + QStringLiteral("/embed/") + id + QStringLiteral("?playsinline=1"), {}};

    if (host == foldedHost(services.rutubeUrl)) {
        if (const QString id = idAfter(segmentsOf(url), {"video", "embed"}); !id.isEmpty())
            return {services.rutubeUrl + QStringLiteral("/play/embed/") + id, {}};
    }

    // Searches the whole link text, so a pair inside a query is found too. "video-12_345" gives
    // oid=-12 and id=345; the minus belongs to the first number.
    static const QRegularExpression vk(QStringLiteral("video(-?\\d+)_(\\d+)"));
    if (const QRegularExpressionMatch match = vk.match(link); match.hasMatch())
        return {services.vkUrl + QStringLiteral("/video_ext.php?oid=") + match.captured(1) + QStringLiteral("&id=")
                + match.captured(2) + QStringLiteral("&hd=2"),
            {}};

    if (host == foldedHost(services.okUrl)) {
        if (const QString id = idAfter(segmentsOf(url), {"video", "videoembed"}); !id.isEmpty())
            return {services.okUrl + QStringLiteral("/videoembed/") + id, {}};
    }

    static const QStringList files {QStringLiteral(".mp4"), QStringLiteral(".webm"), QStringLiteral(".mov"),
        QStringLiteral(".m4v"), QStringLiteral(".m3u8"), QStringLiteral(".ogg")};
    // Only the path is checked, in lower case, so "/Clip.MP4?x=1" still counts as .mp4.
    const QString path = url.path().toLower();
    if (std::any_of(files.begin(), files.end(), [&path](const QString& ending) { return path.endsWith(ending); }))
        return {trimmed, videoPage(trimmed)};

    return {trimmed, {}};
}

bool PushVideoSource::isPlayable(const PushVideoSource& source, const QString& link, const VideoServices& services)
{
    const QUrl address(source.url, QUrl::StrictMode);
    if (!isWebUrl(address))
        return false;
    // resolve() sets a page only for a direct file, whose address has just passed the web check.
    if (!source.html.isEmpty())
        return true;
    // Only an embed address built from the configured services, never the link itself.
    if (source.url == link.trimmed())
        return false;
    const QString host = foldedHost(address);
    // A service without an address is skipped, as its empty host must not count as a match.
    for (const QString& service : {services.youtubeEmbedUrl, services.rutubeUrl, services.vkUrl, services.okUrl})
        if (!service.isEmpty() && host == foldedHost(service))
            return true;
    return false;
}

PushVideoView::PushVideoView(QString link, QWidget* parent, WebViewModule* module)
    : QFrame(parent)
    , m_link(std::move(link))
    , m_module(module)
{
    setObjectName(QStringLiteral("pushVideoView"));
    setStyleSheet(QStringLiteral("QFrame#pushVideoView { background: #000; border-radius: 8px; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A first guess until a resize brings the real width; without a parent, 320 gives 180.
    setFixedHeight(heightFor(parent ? parent->width() : 320));
}

int PushVideoView::heightFor(int width)
{
    // Multiplies before dividing, since 9 / 16 in whole numbers is 0. A width of 400 gives 225,
    // 200 gives 112 and is raised to 160, and 800 gives 450 and is cut to 420.
    return std::clamp(width * 9 / 16, 160, 420);
}

void PushVideoView::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Hiding and showing the view again must not create a second player.
    if (!m_started) {
        m_started = true;
        startPlayer();
    }
}

void PushVideoView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const int height = heightFor(width());
    // Setting the height brings another resize; the width is unchanged then, so the heights agree
    // and it stops.
    if (height != this->height())
        setFixedHeight(height);
    // The style sheet rounds only the frame's own background; the mask also clips the player lying
    // on top of it.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 8, 8);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

void PushVideoView::startPlayer()
{
    const VideoServices services = AppConfig::videoServices();
    const PushVideoSource source = PushVideoSource::resolve(m_link, services);
    if (!PushVideoSource::isPlayable(source, m_link, services)) {
        showFallback();
        return;
    }
    // A module given to the constructor wins over the one from the scope.
    WebViewModule* module = m_module;
    if (!module) {
        AppScope* scope = AppScope::of(this);
        module = scope ? scope->webView().module() : nullptr;
    }
    if (!module) {
        showFallback();
        return;
    }
    // The load result may arrive after the view is gone, so the callback tests a QPointer instead
    // of using `this`.
    QPointer<PushVideoView> self(this);
    m_player = module->createView(
        QUrl(source.url), source.html,
        [self](bool ok) {
            if (!ok && self)
                self->showFallback();
        },
        this);
    m_player->setObjectName(QStringLiteral("pushVideoPlayer"));
    layout()->addWidget(m_player);
}

void PushVideoView::showFallback()
{
    m_failed = true;
    // A failed load leads here from the module's callback, so the player is hidden now and deleted
    // later from the event loop.
    if (m_player) {
        m_player->hide();
        m_player->deleteLater();
        m_player = nullptr;
    }
    // A repeated failure keeps the surface that is already there.
    if (m_fallback)
        return;
    m_fallback = new QFrame(this);
    m_fallback->setObjectName(QStringLiteral("pushVideoFallback"));
    m_fallback->setCursor(Qt::PointingHandCursor);
    m_fallback->setStyleSheet(
        QStringLiteral("QFrame#pushVideoFallback { background: rgba(0, 0, 0, 222); border-radius: 8px; }"));
    auto* column = new QVBoxLayout(m_fallback);
    auto* play = new QLabel(QStringLiteral("▶"), m_fallback);
    play->setObjectName(QStringLiteral("pushVideoPlay"));
    play->setAlignment(Qt::AlignCenter);
    play->setFixedSize(56, 56);
    play->setStyleSheet(QStringLiteral("QLabel#pushVideoPlay { color: #fff; border: 3px solid #fff;"
                                       " border-radius: 28px; font-size: 24px; padding-left: 4px; }"));
    column->addWidget(play, 0, Qt::AlignCenter);
    onClick(m_fallback, [this] { openOutside(); });
    layout()->addWidget(m_fallback);
    m_fallback->show();
}

void PushVideoView::openOutside()
{
    // Uses the link as received, not the embed address. If it is not a web address, the tap has no
    // effect.
    const QUrl address(m_link.trimmed(), QUrl::StrictMode);
    AppScope* scope = AppScope::of(this);
    if (scope && isWebUrl(address))
        scope->container().get<UrlLauncher>()->launchExternally(address);
}
