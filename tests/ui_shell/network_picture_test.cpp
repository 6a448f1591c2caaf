// The network picture: a picture served over HTTP, the placeholder for a missing
// one, and the retailer's picture address.
#include "test_environment.h"

#include "core/services/app_config.h"
#include "ui/widgets/network_picture.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Encodes a small picture in memory, so the servers below can hand out a real JPEG without a file
// on disk. The QBuffer writes into `bytes`, which is why it is opened for writing before the save.
QByteArray jpegBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

TEST(NetworkPictureTest, LoadsAServedPictureAndFallsBackOnAMissingOne)
{
    QHttpServer server;
    const QByteArray jpeg = jpegBytes();
    server.route(
        QStringLiteral("/p.jpg"), [jpeg] { return QHttpServerResponse(QByteArrayLiteral("image/jpeg"), jpeg); });
    // Port 0 asks the system for a free port, so parallel runs do not collide; a result of 0 means
    // the server is not listening.
    const quint16 port = server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    ASSERT_NE(port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    QNetworkAccessManager network;
    NetworkPicture picture;
    picture.setNetwork(&network);
    picture.resize(100, 100);
    // Connected before the first setUrl(), so an early finish cannot be missed. takeFirst() below
    // empties the spy, and the second wait then reads the second load's answer.
    QSignalSpy done(&picture, &NetworkPicture::finished);

    picture.setUrl(QUrl(base + QStringLiteral("/p.jpg")));
    // Server, network access and picture share this thread; wait() runs the event loop they need
    // to talk to one another.
    ASSERT_TRUE(done.wait(5000));
    EXPECT_TRUE(done.takeFirst().at(0).toBool());
    EXPECT_FALSE(picture.showsPlaceholder());

    picture.setUrl(QUrl(base + QStringLiteral("/missing.jpg"))); // 404
    ASSERT_TRUE(done.wait(5000));
    EXPECT_FALSE(done.takeFirst().at(0).toBool());
    EXPECT_TRUE(picture.showsPlaceholder());
    EXPECT_FALSE(picture.pixmap().isNull());

    // No wait here: an empty address has to bring the placeholder back within the call itself.
    picture.setUrl(QUrl());
    EXPECT_TRUE(picture.showsPlaceholder());
}

TEST(NetworkPictureTest, RetailerAddressTakesOnlyCodesThatStayOneSegment)
{
    // The base ends in a slash, yet the expected address has a single one before "images".
    qputenv("TARVIK_RETAILER_CDN_URL", "https://cdn.example.test/");
    EXPECT_EQ(retailerPictureUrl(QStringLiteral("12345")).toString(),
        QStringLiteral("https://cdn.example.test/images/kelbrun-catalog/100x100/0/12345.jpg"));
    // A plain toString() would show the space decoded; full encoding proves that "d e%" travels as
    // "d%20e%25".
    EXPECT_EQ(retailerPictureUrl(QStringLiteral("d e%")).toString(QUrl::FullyEncoded),
        QStringLiteral("https://cdn.example.test/images/kelbrun-catalog/100x100/0/d%20e%25.jpg"));
    // A slash or ".." could leave the folder, and "?" or "#" would end the path. "x..y" is refused
    // as well, although it is no parent step by itself.
    for (const QString& bad : {QString(), QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("x..y"),
             QStringLiteral("a?b"), QStringLiteral("a#b"), QStringLiteral("a\nb"), QStringLiteral("a") + QChar(0x7f)})
        EXPECT_TRUE(retailerPictureUrl(bad).isEmpty()) << bad.toStdString();
    // The environment belongs to the whole process, so later tests must find the closed address
    // again.
    qputenv("TARVIK_RETAILER_CDN_URL", TestEnvironment::kClosedAddress);
}

TEST(NetworkPictureTest, ShowsTheArcWhileLoadingAndTheErrorPictureOnFailure)
{
    QHttpServer server;
    const QByteArray jpeg = jpegBytes();
    int requests = 0;
    server.route(QStringLiteral("/slow.jpg"), [&] {
        ++requests;
        return QHttpServerResponse(QByteArrayLiteral("image/jpeg"), jpeg);
    });
    server.route(QStringLiteral("/missing.jpg"), [&] {
        ++requests;
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    });
    const quint16 port = server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    ASSERT_NE(port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    QNetworkAccessManager network;
    NetworkPicture picture;
    picture.setNetwork(&network);
    picture.setShowsProgress(true);
    picture.resize(80, 80);
    // A child counts as visible only while its parents are shown, so the arc checks need this.
    picture.show();
    QSignalSpy done(&picture, &NetworkPicture::finished);

    picture.setUrl(QUrl(base + QStringLiteral("/slow.jpg")));
    // The arc turns from the request until the answer (which needs the event loop).
    EXPECT_EQ(picture.status(), NetworkPicture::Status::Loading);
    auto* arc = picture.findChild<QWidget*>(QStringLiteral("pictureProgress"));
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(arc->isVisible());
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(picture.status(), NetworkPicture::Status::Loaded);
    // Asked through the pointer taken before the load, so the arc must be hidden, not deleted.
    EXPECT_FALSE(arc->isVisible());
    EXPECT_FALSE(picture.showsPlaceholder());

    picture.setUrl(QUrl(base + QStringLiteral("/missing.jpg")));
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(picture.status(), NetworkPicture::Status::Failed);
    EXPECT_FALSE(arc->isVisible());
    EXPECT_EQ(requests, 2);

    // A code that would leave the folder: no address, the placeholder, no request.
    qputenv("TARVIK_RETAILER_CDN_URL", base.toUtf8());
    // The base now names the running server, so that a request sent by mistake could reach the
    // counter.
    picture.setUrl(retailerPictureUrl(QStringLiteral("../secret")));
    EXPECT_EQ(picture.status(), NetworkPicture::Status::Empty);
    EXPECT_TRUE(picture.showsPlaceholder());
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 2);
    qputenv("TARVIK_RETAILER_CDN_URL", TestEnvironment::kClosedAddress);
}
