#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The pictures of projects and rooms as they travel: base64 text inside the records.
namespace SyncPicture {

inline constexpr int kMaxSide = 500;

// The bytes as they go up: a picture whose width or height is above 500 pixels is
// scaled to fit 500 × 500 with its proportions kept (after its orientation tag) and
// sent as JPEG; anything else (a smaller picture, bytes no decoder knows) goes as it is.
QByteArray uploadForm(const QByteArray& bytes);
// The base64 text of the file's upload form; empty text for an empty path or a
// missing file. Throws std::runtime_error when the file cannot be read.
QString encodeFile(const QString& path);

// A downloaded picture for a record whose picture file is `currentPath` (empty when
// it has none): none when the local file already holds it (its bytes, or its upload
// form, as base64 equal the server's text), when the text is not base64, or when
// its type cannot be told from its leading bytes. Otherwise the decoded bytes and the
// extension of their type.
struct Incoming {
    QByteArray bytes;
    QString extension;
};
std::optional<Incoming> incoming(const QString& serverText, const QString& currentPath);

} // namespace SyncPicture
