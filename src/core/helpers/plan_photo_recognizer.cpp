/*
 * Turns picked image bytes into an upright, opaque JPEG, and turns such a JPEG plus a crop into
 * the polygon of one enclosed light area. The recognition cuts out the crop, shrinks it to a small
 * working image and runs mask, closing, region labelling, boundary trace and simplification in
 * that order, each step consuming the previous result. Coordinates stay in working pixels until
 * the polygon has passed its checks, and are then mapped back to the photo. Mask and labels share
 * the row-major index y * width + x, so the width and height handed along must be those of the
 * working image.
 */
#include "core/helpers/plan_photo_recognizer.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Measured in photo pixels, before any scaling.
constexpr int kMinCropSide = 24;
// Bounds the cost of the mask steps: at most 640 x 640 = 409600 pixels, so int indexes are ample
// there.
constexpr int kWorkingSide = 640;
constexpr int kJpegQuality = 95;
constexpr int kMinPoints = 3;
constexpr int kMaxPoints = 50;

// The size that fits `size` inside a square of `longest`, aspect kept; the size
// itself when it already fits.
QSize fitted(QSize size, int longest)
{
    // 4000 x 3000 with longest = 1600 gives scale 0.4 and 1600 x 1200. The shorter side is held at
    // 1 or more, since a 5000 x 1 strip would otherwise round to height 0.
    const int side = std::max(size.width(), size.height());
    if (side <= longest)
        return size;
    const double scale = static_cast<double>(longest) / side;
    if (size.width() >= size.height())
        return {longest, std::max(1, static_cast<int>(std::lround(size.height() * scale)))};
    return {std::max(1, static_cast<int>(std::lround(size.width() * scale))), longest};
}

// Twice the signed area of the triangle a, b, c. It is 0 when the three are collinear and positive
// when, with y growing downward, c lies to the clockwise side of the direction a to b.
double cross(PlanePoint a, PlanePoint b, PlanePoint c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Meaningful only for a p already known to be collinear with a and b; then lying in their bounding
// box, edges included, means lying on the segment.
bool withinBox(PlanePoint p, PlanePoint a, PlanePoint b)
{
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y)
        && p.y <= std::max(a.y, b.y);
}

// Left without the square root: callers only compare lengths with each other or with a squared
// limit, and the order is the same.
double squaredLength(PlanePoint a, PlanePoint b)
{
    return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
}

QByteArray encodeJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    // The empty array is the failure signal that prepare tests for, so a half-written buffer is
    // not passed on.
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace

QImage PlanPhotoRecognizer::decodeBounded(const QByteArray& bytes, int longestSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size is the stored one, before the orientation is applied. That does no harm, because
    // the pixel product and the longer side are the same after a quarter turn.
    const QSize stored = reader.size();
    if (stored.isValid()) {
        // Widened before multiplying: 50000 x 50000 is 2.5 billion and would overflow an int.
        if (static_cast<qint64>(stored.width()) * stored.height() > kMaxSourcePixels)
            return {};
        const QSize target = fitted(stored, longestSide);
        if (target != stored)
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // A reader that could not tell the size beforehand decoded it whole.
    if (std::max(image.width(), image.height()) > longestSide)
        image = _resize(image, longestSide);
    return image;
}

std::optional<PlanPhoto> PlanPhotoRecognizer::prepare(const QByteArray& bytes)
{
    // Scaling happens in two stages: 4000 x 3000 is decoded to 2048 x 1536 and then smoothed down
    // to 1600 x 1200. An image within 1600 px passes both stages at its own size.
    QImage image = decodeBounded(bytes, kMaxDecodedSide);
    if (image.isNull())
        return std::nullopt;
    image = _resize(image, kPreparedSide);
    // JPEG stores no alpha, and the recognition reads light as floor and dark as wall, so
    // see-through parts have to become white before encoding.
    if (image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(QColor(255, 255, 255));
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        // The painter has to let go of its target before that image is moved away.
        painter.end();
        image = std::move(opaque);
    }
    PlanPhoto photo;
    photo.jpegBytes = encodeJpeg(image);
    if (photo.jpegBytes.isEmpty())
        return std::nullopt;
    // Taken from the encoded image itself, so recognize can turn crop fractions into pixels before
    // it decodes anything.
    photo.width = image.width();
    photo.height = image.height();
    return photo;
}

std::optional<std::vector<PlanePoint>> PlanPhotoRecognizer::recognize(const PlanRecognitionRequest& request)
{
    const int W = request.photo.width;
    const int H = request.photo.height;
    // Left and top round down, right and bottom round up, so partly covered pixels belong to the
    // crop. With W = 1000, left 0.1004 and right 0.5001 give x0 = 100 and w = 501 - 100 = 401.
    const int x0 = static_cast<int>(std::floor(request.crop.left * W));
    const int y0 = static_cast<int>(std::floor(request.crop.top * H));
    const int w = static_cast<int>(std::ceil(request.crop.right * W)) - x0;
    const int h = static_cast<int>(std::ceil(request.crop.bottom * H)) - y0;
    // Also turns away an inverted crop, whose w or h comes out zero or negative.
    if (std::min(w, h) < kMinCropSide)
        return std::nullopt;

    // A prepared photo is at most 1600 px long, so the 2048 px bound leaves it unscaled and x0 and
    // y0 remain valid in its pixels.
    const QImage photo = decodeBounded(request.photo.jpegBytes, kMaxDecodedSide);
    if (photo.isNull())
        return std::nullopt;
    // The intersection keeps the copy on existing pixels, because QImage::copy pads whatever lies
    // outside the image.
    const QImage working = _resize(photo.copy(QRect(x0, y0, w, h).intersected(photo.rect())), kWorkingSide);
    if (working.isNull())
        return std::nullopt;
    const int iw = working.width();
    const int ih = working.height();

    Mask mask = _darkMask(working);
    // The radius follows the shorter side: 480 px gives 4.8, clamped to 4, and 250 px gives 2.5,
    // rounded to 3. A closing with radius r bridges gaps of up to 2r pixels in a line, so 8 pixels
    // at radius 4.
    const int radius = static_cast<int>(std::lround(std::clamp(std::min(iw, ih) / 100.0, 1.0, 4.0)));
    // Dilation has to come first. Eroding first would wipe out wall lines thinner than 2r + 1
    // pixels before their gaps could be sealed.
    mask = _morphology(mask, iw, ih, radius, true);
    mask = _morphology(mask, iw, ih, radius, false);

    const std::optional<_PlanRegion> region = _largestEnclosedRegion(mask, iw, ih);
    if (!region)
        return std::nullopt;
    const std::vector<PlanePoint> contour = region->trace();
    if (contour.size() < kMinPoints)
        return std::nullopt;

    // The tolerance is in working pixels: 4.48 at a longer side of 640, with the 2.8 floor taking
    // over below 400.
    const double epsilon = std::max(0.007 * std::max(iw, ih), 2.8);
    std::vector<PlanePoint> points = _simplify(contour, epsilon);
    if (points.size() < kMinPoints || points.size() > kMaxPoints || !_isSimple(points))
        return std::nullopt;

    // Each axis has its own factor, since rounding can make w / iw and h / ih differ slightly.
    // With x0 = 100, w = 800 and iw = 640, p.x = 320 maps to 100 + 400 = 500. Positive factors
    // keep the direction and the simplicity checked above.
    for (PlanePoint& p : points)
        p = {x0 + p.x * w / iw, y0 + p.y * h / ih};

    // Sides are compared after the mapping, in photo pixels. The strict comparison keeps the
    // earliest of equal sides, and the rotation changes only the starting point, not the cyclic
    // order.
    const size_t n = points.size();
    size_t longest = 0;
    double longestLength = -1.0;
    for (size_t i = 0; i < n; ++i) {
        const double length = squaredLength(points[i], points[(i + 1) % n]);
        if (length > longestLength) {
            longest = i;
            longestLength = length;
        }
    }
    std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(longest), points.end());
    return points;
}

QImage PlanPhotoRecognizer::_resize(const QImage& image, int maximum)
{
    // A null image has sides of 0 and is handed back as it is, so the caller's isNull test still
    // sees it.
    if (std::max(image.width(), image.height()) <= maximum)
        return image;
    return image.scaled(fitted(image.size(), maximum), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

PlanPhotoRecognizer::Mask PlanPhotoRecognizer::_darkMask(const QImage& image)
{
    // Fixes the pixel layout, which the cast of the scan line to QRgb below depends on.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const int width = pixels.width();
    const int height = pixels.height();
    const size_t n = static_cast<size_t>(width) * height;
    std::vector<std::uint8_t> grey(n);
    std::array<qint64, 256> histogram {};
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb rgb = line[x];
            const double luminance = 0.299 * qRed(rgb) + 0.587 * qGreen(rgb) + 0.114 * qBlue(rgb);
            const double alpha = qAlpha(rgb) / 255.0;
            // Blends the pixel over white: at alpha 0 the level is 255 whatever the colour.
            const long level = std::lround(luminance * alpha + (1.0 - alpha) * 255.0);
            const auto g = static_cast<std::uint8_t>(std::clamp(level, 0L, 255L));
            grey[static_cast<size_t>(y) * width + x] = g;
            ++histogram[g];
        }
    }
    // Becomes the lowest level at which at least 85 % of the pixels are that dark or darker.
    int p85 = 255;
    qint64 running = 0;
    for (int level = 0; level < 256; ++level) {
        running += histogram[level];
        if (static_cast<double>(running) >= 0.85 * static_cast<double>(n)) {
            p85 = level;
            break;
        }
    }
    // A p85 of 240 gives min(205, 200) = 200, and a p85 of 180 gives 145. With a p85 below 35 the
    // threshold is negative and no pixel counts as dark.
    const int threshold = std::min(p85 - 35, 200);
    Mask mask(n);
    for (size_t i = 0; i < n; ++i)
        mask[i] = grey[i] <= threshold ? 1 : 0;
    return mask;
}

PlanPhotoRecognizer::Mask PlanPhotoRecognizer::_morphology(
    const Mask& mask, int width, int height, int radius, bool dilate)
{
    // Dilation needs one dark pixel in the window, erosion a full window. Windows are cut off at
    // the image edge, so erosion leaves the outermost `radius` rows and columns light.
    const int required = dilate ? 1 : 2 * radius + 1;
    Mask across(mask.size(), 0);
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        int count = 0;
        // Loads only pixels 0 to radius - 1, because the loop below adds x + radius before it
        // tests. With radius 2, x = 3 adds pixel 5 and drops pixel 0, leaving 1 to 5.
        for (int x = 0; x <= std::min(radius - 1, width - 1); ++x)
            count += mask[row + x];
        for (int x = 0; x < width; ++x) {
            if (x + radius < width)
                count += mask[row + x + radius];
            if (x - radius - 1 >= 0)
                count -= mask[row + x - radius - 1];
            across[row + x] = count >= required ? 1 : 0;
        }
    }
    // The column pass has to read `across`, not the mask; only the two passes chained together
    // cover the full square.
    Mask result(mask.size(), 0);
    for (int x = 0; x < width; ++x) {
        int count = 0;
        for (int y = 0; y <= std::min(radius - 1, height - 1); ++y)
            count += across[static_cast<size_t>(y) * width + x];
        for (int y = 0; y < height; ++y) {
            if (y + radius < height)
                count += across[static_cast<size_t>(y + radius) * width + x];
            if (y - radius - 1 >= 0)
                count -= across[static_cast<size_t>(y - radius - 1) * width + x];
            result[static_cast<size_t>(y) * width + x] = count >= required ? 1 : 0;
        }
    }
    return result;
}

std::optional<PlanPhotoRecognizer::_PlanRegion> PlanPhotoRecognizer::_largestEnclosedRegion(
    const Mask& mask, int width, int height)
{
    const int n = width * height;
    // First the smallest size allowed, later the size of the best region so far: 640 x 480 starts
    // at 307200 / 35 = 8777. A region must exceed it, so of two equal ones the earlier stays.
    int minimum = std::max(n / 35, 64);
    std::vector<std::int32_t> labels(static_cast<size_t>(n), 0);
    // Shared by all fills. A pixel is labelled when it is queued, so it enters once per fill at
    // most; n slots suffice and `tail` ends as the region's pixel count.
    std::vector<int> queue(static_cast<size_t>(n));
    std::int32_t next = 0;
    std::int32_t best = 0;
    int bestSeed = 0;
    for (int start = 0; start < n; ++start) {
        if (mask[start] != 0 || labels[start] != 0)
            continue;
        const std::int32_t label = ++next;
        labels[start] = label;
        int head = 0;
        int tail = 0;
        queue[tail++] = start;
        bool touchesBorder = false;
        while (head < tail) {
            const int index = queue[head++];
            const int x = index % width;
            const int y = index / width;
            // The fill goes on after touching the border, since the whole area must be labelled or
            // its remainder would be taken for a new region.
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                touchesBorder = true;
            const auto visit = [&](int neighbour) {
                if (mask[neighbour] == 0 && labels[neighbour] == 0) {
                    labels[neighbour] = label;
                    queue[tail++] = neighbour;
                }
            };
            // Only the four direct neighbours are joined, so a wall line whose pixels meet just at
            // their corners still separates two areas.
            if (x > 0)
                visit(index - 1);
            if (x < width - 1)
                visit(index + 1);
            if (y > 0)
                visit(index - width);
            if (y < height - 1)
                visit(index + width);
        }
        if (!touchesBorder && tail > minimum) {
            best = label;
            // The scan is row-major, so no region pixel lies above the seed or to its left in the
            // same row. The trace relies on this for its first edge.
            bestSeed = start;
            minimum = tail;
        }
    }
    if (best == 0)
        return std::nullopt;
    _PlanRegion region;
    region.labels = std::move(labels);
    region.label = best;
    region.seed = bestSeed;
    region.width = width;
    region.height = height;
    return region;
}

bool PlanPhotoRecognizer::_PlanRegion::inside(int column, int row) const
{
    // Lets _hasEdge probe one pixel beyond the image, where nothing belongs to the region.
    if (column < 0 || row < 0 || column >= width || row >= height)
        return false;
    return labels[static_cast<size_t>(row) * width + column] == label;
}

// Column and row name a pixel corner, the top left one of that pixel. Directions are 0 right, 1
// down, 2 left, 3 up. An edge exists when the pixel to the right hand of travel is in the region
// and the one to the left hand is not.
bool PlanPhotoRecognizer::_PlanRegion::_hasEdge(int column, int row, int direction) const
{
    const int c = column;
    const int r = row;
    switch (direction) {
    case 0:
        return inside(c, r) && !inside(c, r - 1);
    case 1:
        return inside(c - 1, r) && !inside(c, r);
    case 2:
        return inside(c - 1, r - 1) && !inside(c - 1, r);
    default:
        return inside(c, r - 1) && !inside(c - 1, r - 1);
    }
}

// Walks the outer boundary from the seed's top left corner; dark islands inside the region add no
// points. A lone pixel at (5, 3) yields (5, 3), (6, 3), (6, 4), (5, 4).
std::vector<PlanePoint> PlanPhotoRecognizer::_PlanRegion::trace() const
{
    constexpr int dx[] = {1, 0, -1, 0};
    constexpr int dy[] = {0, 1, 0, -1};
    const int sx = seed % width;
    const int sy = seed / width;
    std::vector<PlanePoint> corners {{static_cast<double>(sx), static_cast<double>(sy)}};
    int cx = sx;
    int cy = sy;
    int direction = 0;
    const qint64 limit = 4LL * width * height;
    for (qint64 step = 0; step < limit; ++step) {
        cx += dx[direction];
        cy += dy[direction];
        int chosen = direction;
        // Tries right, straight, then left. Where two region pixels meet only at a corner, the
        // right turn stays with the current pixel, matching the four-neighbour fill.
        for (const int turn : {1, 0, 3}) {
            const int candidate = (direction + turn) % 4;
            if (_hasEdge(cx, cy, candidate)) {
                chosen = candidate;
                break;
            }
        }
        if (cx == sx && cy == sy && chosen == 0)
            return corners;
        if (chosen != direction)
            corners.push_back({static_cast<double>(cx), static_cast<double>(cy)});
        direction = chosen;
    }
    return {};
}

double PlanPhotoRecognizer::_distanceSquared(PlanePoint p, PlanePoint a, PlanePoint b)
{
    const PlanePoint d = b - a;
    const double length = d.x * d.x + d.y * d.y;
    if (length == 0.0)
        return squaredLength(p, a);
    // Clamping measures to the segment, not the endless line: for a = (0, 0), b = (10, 0) and p =
    // (13, 4), t is cut from 1.3 to 1 and the result is 9 + 16 = 25.
    const double t = std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / length, 0.0, 1.0);
    return squaredLength(p, a + d * t);
}

std::vector<PlanePoint> PlanPhotoRecognizer::_simplify(const std::vector<PlanePoint>& points, double epsilon)
{
    const size_t n = points.size();
    if (n < 2)
        return points;
    // A closed outline has no natural ends, so it is split at point 0 and the point farthest from
    // it, and both halves are simplified separately.
    size_t far = 1;
    double farthest = -1.0;
    for (size_t i = 1; i < n; ++i) {
        const double d = squaredLength(points[0], points[i]);
        if (d > farthest) {
            far = i;
            farthest = d;
        }
    }
    std::vector<PlanePoint> ring = points;
    // Repeating the first point gives the second half, far to n, an end to measure against.
    ring.push_back(points[0]);
    std::vector<bool> kept(n + 1, false);
    kept[0] = true;
    kept[far] = true;
    const double limit = epsilon * epsilon;
    std::vector<std::pair<size_t, size_t>> stack {{0, far}, {far, n}};
    while (!stack.empty()) {
        const auto [s, e] = stack.back();
        stack.pop_back();
        double best = limit;
        // 0 can stand for "no point beyond the limit", because k starts at 1 or higher.
        size_t index = 0;
        for (size_t k = s + 1; k < e; ++k) {
            const double d = _distanceSquared(ring[k], ring[s], ring[e]);
            if (d > best) {
                best = d;
                index = k;
            }
        }
        if (index == 0)
            continue;
        kept[index] = true;
        stack.push_back({s, index});
        stack.push_back({index, e});
    }
    std::vector<PlanePoint> result;
    for (size_t i = 0; i < n; ++i) {
        if (kept[i])
            result.push_back(points[i]);
    }
    // Point 0 was kept only as a split point and may lie along a straight side. It goes if its
    // neighbours' connecting segment passes within the tolerance, but at least three points
    // remain.
    if (result.size() > 3 && _distanceSquared(result[0], result.back(), result[1]) <= limit)
        result.erase(result.begin());
    return result;
}

bool PlanPhotoRecognizer::_isSimple(const std::vector<PlanePoint>& points)
{
    const size_t m = points.size();
    for (size_t i = 0; i < m; ++i) {
        if (points[i] == points[(i + 1) % m])
            return false;
    }
    for (size_t i = 0; i < m; ++i) {
        const PlanePoint a = points[i];
        const PlanePoint b = points[(i + 1) % m];
        for (size_t j = i + 2; j < m; ++j) {
            // The first and last side share point 0, just as side i shares a corner with i + 1, so
            // their contact is no fault of the outline.
            if (i == 0 && j == m - 1)
                continue;
            const PlanePoint c = points[j];
            const PlanePoint d = points[(j + 1) % m];
            const double f = cross(a, b, c);
            const double g = cross(a, b, d);
            const double h = cross(c, d, a);
            const double k = cross(c, d, b);
            // A true crossing: each side's ends lie strictly on opposite sides of the other. Zero
            // products are left to the touch test below.
            if (f * g < 0.0 && h * k < 0.0)
                return false;
            if ((f == 0.0 && withinBox(c, a, b)) || (g == 0.0 && withinBox(d, a, b)) || (h == 0.0 && withinBox(a, c, d))
                || (k == 0.0 && withinBox(b, c, d)))
                return false;
        }
    }
    // The sum is twice the signed area: (0, 0), (10, 0), (10, 10), (0, 10) gives 200, and the
    // reverse order gives -200 and is refused.
    double sum = 0.0;
    for (size_t i = 0; i < m; ++i) {
        const PlanePoint& p = points[i];
        const PlanePoint& q = points[(i + 1) % m];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum > 0.0;
}
