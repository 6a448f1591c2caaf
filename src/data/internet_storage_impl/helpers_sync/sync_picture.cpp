/*
 * Converts pictures between local files and base64 text, shrinking large ones on the way up and
 * skipping, on the way down, those the local file already holds. Both directions share the upload
 * conversion: the check of a downloaded text repeats it on the local file, so a picture that was
 * scaled for sending is recognised when it comes back.
 */
#include "data/internet_storage_impl/helpers_sync/sync_picture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>

#include <stdexcept>

namespace SyncPicture {

QByteArray uploadForm(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Must be set before read(): the sides are then measured, and the JPEG written, with the
    // picture already turned.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() || (image.width() <= kMaxSide && image.height() <= kMaxSide))
        return bytes;
    // 2000 × 1000 becomes 500 × 250.
    image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(100);
    if (!writer.write(image))
        throw std::runtime_error("the picture cannot be written as JPEG");
    return jpeg;
}

QString encodeFile(const QString& path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return QString::fromLatin1(uploadForm(file.readAll()).toBase64());
}

std::optional<Incoming> incoming(const QString& serverText, const QString& currentPath)
{
    const QByteArray text = serverText.toLatin1();
    if (!currentPath.isEmpty()) {
        QFile file(currentPath);
        // A file that cannot be opened counts as different, and the server's picture is taken.
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray local = file.readAll();
            if (local.toBase64() == text || uploadForm(local).toBase64() == text)
                return std::nullopt;
        }
    }
    // Without the abort option Qt skips foreign characters and would decode damaged text into
    // wrong bytes.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    const QMimeType type = QMimeDatabase().mimeTypeForData(decoded.decoded);
    if (!type.name().startsWith(QLatin1String("image/")) || type.preferredSuffix().isEmpty())
        return std::nullopt;
    return Incoming {decoded.decoded, type.preferredSuffix()};
}

} // namespace SyncPicture
