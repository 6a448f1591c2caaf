#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// The company logo as the company screen stores it: decoded, scaled to at most 500
// on its longer side, written as JPEG into the documents folder under a new name.
namespace CompanyLogo {

inline constexpr int kMaxSide = 500;
inline constexpr int kJpegQuality = 85;

// The size a picture is stored at: unchanged up to 500 × 500; otherwise a width
// of 500 when the height is smaller than the width, else a height of 500, keeping
// the ratio.
QSize scaledSize(QSize original);

// "company_logo_<epoch ms>.jpg".
QString fileName(qint64 epochMs);

struct Result {
    QString fileName; // empty on failure
    QString error; // why it failed
    bool undecodable = false; // the bytes are no picture
    bool ok() const { return !fileName.isEmpty(); }
};

// Decodes the bytes, scales them and writes the JPEG into `folder` through a
// temporary file renamed into place, so a failed write leaves no half file.
Result store(const QByteArray& bytes, const QString& folder, qint64 epochMs);

} // namespace CompanyLogo
