/*
 * Loads a picture from an address and shows it scaled into a label, with a placeholder until it
 * arrives. setUrl() drops any earlier download and starts load(), whose reply handler sets the
 * status and emits finished(). A download needs a network manager, set directly or found through
 * the surrounding AppScope; without one the load waits for the next show event. Hiding the widget
 * interrupts a download and showing it starts again. The free functions build the catalogue
 * addresses and ready-sized picture widgets.
 */
#include "ui/widgets/network_picture.h"

#include "core/services/app_config.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "ui/app_scope.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/svg_picture.h"

#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QResizeEvent>

namespace {

const QString kPlaceholder = QStringLiteral("assets/images/no_picture.svg");
const QString kErrorPicture = QStringLiteral("assets/images/picture_error.svg");
// Pictures of the retailer's catalogue, 100 × 100 pixels.
const QString kRetailerPictureFolder = QStringLiteral("/images/kelbrun-catalog/100x100/0/");
// A picture larger than this is not a product thumbnail: refuse it.
constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;

// A code that could leave the pictures' folder or end the path early gets no address.

bool safePathSegment(const QString& code)
{
    if (code.isEmpty() || code.contains(QLatin1Char('/')) || code.contains(QStringLiteral(".."))
        || code.contains(QLatin1Char('?')) || code.contains(QLatin1Char('#')))
        return false;
    for (const QChar c : code)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

QUrl retailerPictureUrl(const QString& code)
{
    if (!safePathSegment(code))
        return {};
    QString base = AppConfig::retailerCdnUrl();
    // The folder starts with a slash, so trailing ones are removed to avoid a doubled slash in the
    // path.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The code is one path segment (blanks and the like are encoded).
    const QString segment = QString::fromUtf8(QUrl::toPercentEncoding(code));
    // A code such as "10 200" ends the address as "10%20200.jpg". Strict parsing gives an invalid
    // address instead of repairing a malformed one.
    return QUrl(base + kRetailerPictureFolder + segment + QStringLiteral(".jpg"), QUrl::StrictMode);
}

NetworkPicture::NetworkPicture(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(24, 24);
    showPlaceholder();
}

NetworkPicture::~NetworkPicture()
{
    drop();
}

void NetworkPicture::setShowsProgress(bool shows)
{
    m_showsProgress = shows;
    // Setting the same status again creates, shows or hides the spinner to match the new flag.
    setStatus(m_status);
}

void NetworkPicture::drop()
{
    if (!m_reply)
        return;
    QNetworkReply* old = m_reply;
    // Cleared before abort(), which emits finished() itself: a dropped download must not change
    // the status or report a result.
    m_reply = nullptr;
    old->disconnect(this);
    old->abort();
}

void NetworkPicture::setStatus(Status status)
{
    m_status = status;
    const bool turning = m_showsProgress && status == Status::Loading;
    // The spinner is created the first time it is needed, so pictures that never show progress
    // carry no extra widget or timer.
    if (turning && !m_progress) {
        m_progress = new CircularProgress(24, 3.0, this);
        m_progress->setObjectName(QStringLiteral("pictureProgress"));
    }
    if (m_progress) {
        m_progress->move(
            (width() - m_progress->sizeHint().width()) / 2, (height() - m_progress->sizeHint().height()) / 2);
        m_progress->resize(m_progress->sizeHint());
        m_progress->setVisible(turning);
    }
    // Drawn again even for an unchanged status, because the status decides which placeholder is
    // used.
    render();
}

void NetworkPicture::setUrl(const QUrl& url)
{
    drop();
    m_url = url;
    m_waitingForScope = false;
    showPlaceholder();
    if (!url.isValid() || url.isEmpty()) {
        setStatus(Status::Empty);
        // Emitted from within setUrl(), so a listener must be connected before the call to hear
        // it.
        Q_EMIT finished(false);
        return;
    }
    load();
}

void NetworkPicture::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    // Loading without a reply means that hideEvent() interrupted the download. The other case is a
    // load that found no network manager earlier.
    if (m_waitingForScope || (m_status == Status::Loading && !m_reply && !m_url.isEmpty()))
        load();
}

void NetworkPicture::hideEvent(QHideEvent* event)
{
    // A minimised window also sends hide events while its widgets still count as visible, so the
    // check below lets those downloads run on. The status stays Loading, which is how showEvent()
    // knows to start over.
    QLabel::hideEvent(event);
    // A closed tile loads nothing; shown again, it starts over.
    if (m_reply && !isVisible())
        drop();
}

void NetworkPicture::load()
{
    AppScope* scope = m_network ? nullptr : AppScope::of(this);
    QNetworkAccessManager* network = m_network ? m_network : scope ? &scope->container().network() : nullptr;
    // The widget may not yet sit under an AppScope when its address is set; the flag makes
    // showEvent() try again.
    m_waitingForScope = !network;
    if (!network)
        return;
    const QUrl url = m_url;
    setStatus(Status::Loading);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Pictures do not change under their address: a cached one serves at once.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // In milliseconds: a transfer that stalls for 20 seconds is aborted and ends in the failure
    // branch below.
    request.setTransferTimeout(20000);
    QNetworkReply* reply = network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (m_reply != reply)
            return;
        m_reply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QImage image;
        // A network error, another status, a body over the limit and data that cannot be decoded
        // all leave the image null, so one branch handles every failure.
        if (reply->error() == QNetworkReply::NoError && status == 200 && reply->bytesAvailable() <= kMaxPictureBytes)
            image.loadFromData(reply->readAll());
        if (image.isNull()) {
            devLog(QStringLiteral("NetworkPicture"),
                QStringLiteral("no picture at %1 (status %2)").arg(m_url.toDisplayString()).arg(status));
            setStatus(Status::Failed);
            Q_EMIT finished(false);
            return;
        }
        showImage(image);
        setStatus(Status::Loaded);
        Q_EMIT finished(true);
    });
}

void NetworkPicture::showPlaceholder()
{
    m_placeholder = true;
    m_picture = {};
    render();
}

void NetworkPicture::showImage(const QImage& image)
{
    m_placeholder = false;
    // The picture is kept at full size, so each resize scales from the original and not from an
    // already reduced copy.
    m_picture = QPixmap::fromImage(image);
    render();
}

void NetworkPicture::render()
{
    // Before the widget has a usable size, 64 × 64 stands in, since scaling to an empty box would
    // give no picture.
    const QSize box = size().isValid() && !size().isEmpty() ? size() : QSize(64, 64);
    if (m_placeholder) {
        const int side = std::min(box.width(), box.height());
        // The error drawing appears only where progress is shown; elsewhere a failed picture looks
        // like a missing one.
        const QString drawing = m_showsProgress && m_status == Status::Failed ? kErrorPicture : kPlaceholder;
        // Lists show the placeholder in many rows of one size: draw it once per size.
        static QHash<QPair<QString, QPair<int, qreal>>, QPixmap> drawn;
        // The pixel ratio is part of the key, so a screen with another density gets its own sharp
        // drawing.
        const QPair<QString, QPair<int, qreal>> key(drawing, QPair<int, qreal>(side, devicePixelRatioF()));
        auto found = drawn.constFind(key);
        if (found == drawn.constEnd()) {
            // Continuous resizing would add an entry per size, so the cache is emptied once it
            // holds more than 32.
            if (drawn.size() > 32)
                drawn.clear();
            found = drawn.insert(key, SvgPicture::pixmap(drawing, QSize(side, side), devicePixelRatioF()));
        }
        setPixmap(*found);
        return;
    }
    // Scaled in device pixels: a 400 × 300 picture in a 100 × 100 box at ratio 2 becomes 200 × 150
    // pixels and is shown as 100 × 75.
    QPixmap scaled = m_picture.scaled(box * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatioF());
    setPixmap(scaled);
}

void NetworkPicture::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // Goes through setStatus() and not just render(), because the spinner must be centred again
    // too.
    setStatus(m_status);
}

QUrl materialPictureUrl(const QString& code, const QString& uri, bool large)
{
    // A material typed by hand has no product link: the placeholder, whatever its code.
    QUrl url = uri.isEmpty() ? QUrl() : retailerPictureUrl(code);
    // The larger picture differs only in its size folder. Working on the fully encoded form keeps
    // escapes such as %20 intact for the strict parse.
    if (large && !url.isEmpty())
        url = QUrl(url.toString(QUrl::FullyEncoded).replace(QStringLiteral("/100x100/"), QStringLiteral("/800x800/")),
            QUrl::StrictMode);
    return url;
}

QWidget* materialPicture(const QString& code, const QString& uri, int side, bool large, QWidget* parent)
{
    auto* picture = new NetworkPicture(parent);
    picture->setFixedSize(side, side);
    const QUrl url = materialPictureUrl(code, uri, large);
    // Without an address setUrl() is not called: the constructor's placeholder stays and
    // finished() is not emitted.
    if (!url.isEmpty())
        picture->setUrl(url);
    return picture;
}
