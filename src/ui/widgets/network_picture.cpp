#include "ui/widgets/network_picture.h"

#include "core/services/app_config.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "ui/app_scope.h"
#include "ui/widgets/svg_picture.h"

#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QResizeEvent>

namespace {

const QString kPlaceholder = QStringLiteral("assets/images/no_picture.svg");
// Pictures of the retailer's catalogue, 100 × 100 pixels.
const QString kRetailerPictureFolder = QStringLiteral("/images/kelbrun-catalog/100x100/0/");
// A picture larger than this is not a product thumbnail: refuse it.
constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;

} // namespace

QUrl retailerPictureUrl(const QString& code)
{
    if (code.isEmpty())
        return {};
    QString base = AppConfig::retailerCdnUrl();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The code is one path segment whatever it holds ("/", "?", "#" and blanks are encoded).
    const QString segment = QString::fromUtf8(QUrl::toPercentEncoding(code));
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
    if (m_reply)
        m_reply->abort();
}

void NetworkPicture::setUrl(const QUrl& url)
{
    if (m_reply) {
        QNetworkReply* old = m_reply;
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
    }
    m_url = url;
    m_waitingForScope = false;
    showPlaceholder();
    if (!url.isValid() || url.isEmpty()) {
        Q_EMIT finished(false);
        return;
    }
    load();
}

void NetworkPicture::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    if (m_waitingForScope)
        load();
}

void NetworkPicture::load()
{
    AppScope* scope = m_network ? nullptr : AppScope::of(this);
    QNetworkAccessManager* network = m_network ? m_network : scope ? &scope->container().network() : nullptr;
    m_waitingForScope = !network;
    if (!network)
        return;
    const QUrl url = m_url;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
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
        if (reply->error() == QNetworkReply::NoError && status == 200 && reply->bytesAvailable() <= kMaxPictureBytes)
            image.loadFromData(reply->readAll());
        if (image.isNull()) {
            devLog(QStringLiteral("NetworkPicture"),
                QStringLiteral("no picture at %1 (status %2)").arg(m_url.toDisplayString()).arg(status));
            Q_EMIT finished(false);
            return;
        }
        showImage(image);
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
    m_picture = QPixmap::fromImage(image);
    render();
}

void NetworkPicture::render()
{
    const QSize box = size().isValid() && !size().isEmpty() ? size() : QSize(64, 64);
    if (m_placeholder) {
        const int side = std::min(box.width(), box.height());
        // Lists show the placeholder in many rows of one size: draw it once per size.
        static QHash<QPair<int, qreal>, QPixmap> drawn;
        const QPair<int, qreal> key(side, devicePixelRatioF());
        auto found = drawn.constFind(key);
        if (found == drawn.constEnd()) {
            if (drawn.size() > 32)
                drawn.clear();
            found = drawn.insert(key, SvgPicture::pixmap(kPlaceholder, QSize(side, side), devicePixelRatioF()));
        }
        setPixmap(*found);
        return;
    }
    QPixmap scaled = m_picture.scaled(box * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatioF());
    setPixmap(scaled);
}

void NetworkPicture::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    render();
}

QUrl materialPictureUrl(const QString& code, const QString& uri, bool large)
{
    // A material typed by hand has no product link: the placeholder, whatever its code.
    QUrl url = uri.isEmpty() ? QUrl() : retailerPictureUrl(code);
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
    if (!url.isEmpty())
        picture->setUrl(url);
    return picture;
}
