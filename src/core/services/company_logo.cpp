/*
 * Turns raw picture bytes into a JPEG file in a given folder, shrinking large pictures on the way.
 * store() drives it: decode, size by scaledSize(), name by fileName(), then a write through a
 * temporary file. A failing step returns early with an error text and no file name, which is what
 * makes ok() false.
 */
#include "core/services/company_logo.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSaveFile>

#include <cmath>

namespace CompanyLogo {

QSize scaledSize(QSize original)
{
    const int w = original.width();
    const int h = original.height();
    if (w <= kMaxSide && h <= kMaxSide)
        return original;
    // Wide pictures: 1000 × 400 becomes 500 × 200. The floor of 1 matters for thin strips: 2000 ×
    // 1 gives a height of 0.25, which rounds to 0 and would make an empty image.
    if (h < w)
        return {kMaxSide, std::max(1, static_cast<int>(std::lround(double(h) * kMaxSide / w)))};
    // Squares land here too, so 800 × 800 becomes 500 × 500.
    return {std::max(1, static_cast<int>(std::lround(double(w) * kMaxSide / h))), kMaxSide};
}

QString fileName(qint64 epochMs)
{
    return QStringLiteral("company_logo_%1.jpg").arg(epochMs);
}

Result store(const QByteArray& bytes, const QString& folder, qint64 epochMs)
{
    Result result;
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull()) {
        result.error = QStringLiteral("undecodable");
        result.undecodable = true;
        return result;
    }
    if (folder.isEmpty()) {
        result.error = QStringLiteral("documents folder unknown");
        return result;
    }
    const QSize size = scaledSize(image.size());
    if (size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString name = fileName(epochMs);
    // The result is not looked at: a folder that could not be made shows up as the failed open
    // below.
    QDir().mkpath(folder);
    QSaveFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    // RGB32 drops the alpha channel, which JPEG cannot hold. commit() runs only after a successful
    // save; without it QSaveFile discards the temporary file.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&file, "JPG", kJpegQuality) || !file.commit()) {
        result.error
            = file.errorString().isEmpty() ? QStringLiteral("could not write the picture") : file.errorString();
        return result;
    }
    result.fileName = name;
    return result;
}

} // namespace CompanyLogo
