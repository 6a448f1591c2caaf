#pragma once

#include "ground/plane_point.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

// A floor-plan photo made ready for recognition: upright, at most 1600 px on its
// longer side, opaque, as JPEG.
struct PlanPhoto {
    QByteArray jpegBytes;
    int width = 0;
    int height = 0;
};

// The part of a photo to look at, as fractions 0..1 of its width and height.
struct PlanCrop {
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;

    bool operator==(const PlanCrop&) const = default;
};

struct PlanRecognitionRequest {
    PlanCrop crop;
    PlanPhoto photo;
};

// Finds the outline of one room on a photographed or scanned floor plan, on the
// device: a darkness mask with a threshold from the brightness distribution, a
// closing that seals small gaps in the wall lines, the largest light region that
// does not touch the crop's border (the floor inside the walls), a trace of its
// boundary along pixel edges, a simplification, and a check that the polygon does
// not cross itself.
//
// Both entry points are pure functions of their argument and keep no state, so each
// call runs as one background job with its input and result copied. Every failure is
// "none", never an exception of their own.
class PlanPhotoRecognizer {
public:
    PlanPhotoRecognizer() = delete;

    // Images whose header claims more pixels than this are refused before decoding.
    static constexpr qint64 kMaxSourcePixels = 100'000'000;
    // The longer side a picked image is decoded to at most (scaled while decoding).
    static constexpr int kMaxDecodedSide = 2048;
    // The longer side of a prepared photo at most.
    static constexpr int kPreparedSide = 1600;

    // Decodes, turns upright, scales down to 1600 px, lays transparent parts on white
    // and encodes as JPEG (quality 95). None when the bytes are no image this program
    // can decode, or an image too large to decode.
    static std::optional<PlanPhoto> prepare(const QByteArray& bytes);
    // The room's outline inside the crop: 3 to 50 points in pixels of the prepared
    // photo, clockwise on the screen, starting at the first corner of the longest
    // side; none when no closed outline is found.
    static std::optional<std::vector<PlanePoint>> recognize(const PlanRecognitionRequest& request);

    // Decodes an image file, at most `longestSide` px on its longer side (scaled while
    // decoding), under an allocation limit, turned upright by its metadata. A null
    // image when it cannot be decoded or its header claims more than
    // kMaxSourcePixels.
    static QImage decodeBounded(const QByteArray& bytes, int longestSide);

    // The steps, open to tests.
    using Mask = std::vector<std::uint8_t>; // 1 dark, 0 light; row-major

    // The chosen light region: the labels of the whole working image and its number.
    struct _PlanRegion {
        std::vector<std::int32_t> labels;
        std::int32_t label = 0;
        int seed = 0; // index of its first pixel in row-major order
        int width = 0;
        int height = 0;

        // Its boundary along pixel corners, clockwise on the screen, one point per
        // turn; empty when it does not close within 4 × the pixel count steps.
        std::vector<PlanePoint> trace() const;
        bool _hasEdge(int column, int row, int direction) const;

    private:
        bool inside(int column, int row) const;
    };

    // Scaled down with area averaging so the longer side is `maximum`; never enlarged.
    static QImage _resize(const QImage& image, int maximum);
    // Dark where the grey level is at most min(p85 − 35, 200).
    static Mask _darkMask(const QImage& image);
    // A square (2r + 1) box dilation or erosion in two separable passes with running
    // sums; outside the image counts as light.
    static Mask _morphology(const Mask& mask, int width, int height, int radius, bool dilate);
    static std::optional<_PlanRegion> _largestEnclosedRegion(const Mask& mask, int width, int height);
    // Ramer-Douglas-Peucker over the closed outline, kept points in index order.
    static std::vector<PlanePoint> _simplify(const std::vector<PlanePoint>& points, double epsilon);
    static double _distanceSquared(PlanePoint p, PlanePoint a, PlanePoint b);
    // No zero-length side, no two sides crossing or touching, and clockwise on the
    // screen (positive shoelace sum in image coordinates).
    static bool _isSimple(const std::vector<PlanePoint>& points);
};
