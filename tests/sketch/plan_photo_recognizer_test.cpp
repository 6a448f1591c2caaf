// Recognising a room on floor plans the tests draw: what is found, and every way of
// finding nothing.
#include "core/helpers/plan_photo_recognizer.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPolygon>

#include <gtest/gtest.h>

namespace {

// For JPEG the writer stores `turn` as an orientation mark and leaves the pixels as they are, so
// the reader has to do the turning.
QByteArray encode(const QImage& image, const char* format, std::optional<QImageIOHandler::Transformations> turn = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (turn)
        writer.setTransformation(*turn);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// A white sheet of 800 × 600 with the room's walls drawn 12 px thick in black along
// `walls` (a closed polygon); `gap` leaves a door of that width in the middle of the
// first wall.
QImage plan(const QPolygon& walls, int gap = 0, bool transparent = false)
{
    QImage image(800, 600, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(transparent ? QColor(0, 0, 0, 0) : QColor(255, 255, 255));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(20, 20, 20), 12, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPolygon(walls);
    if (gap > 0) {
        const QPoint middle = (walls[0] + walls[1]) / 2;
        // Source mode replaces the pixels outright. With the default mode a fully transparent fill
        // would change nothing and the wall would stay closed.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The strip is 20 px high around the wall's line, enough to cut through its 12 px. It fits
        // a horizontal first wall, which both room shapes below have.
        painter.fillRect(QRect(middle.x() - gap / 2, middle.y() - 10, gap, 20),
            transparent ? QColor(0, 0, 0, 0) : QColor(255, 255, 255));
    }
    return image;
}

const QPolygon kRectangle({{100, 100}, {700, 100}, {700, 500}, {100, 500}});
const QPolygon kLShape({{100, 100}, {400, 100}, {400, 300}, {700, 300}, {700, 500}, {100, 500}});

// The 800 × 600 sheets are under the 1600 px limit and keep their size, so results can be compared
// in sheet pixels.
PlanPhoto prepared(const QImage& image, const char* format = "png")
{
    const std::optional<PlanPhoto> photo = PlanPhotoRecognizer::prepare(encode(image, format));
    EXPECT_TRUE(photo.has_value());
    // A failed preparation is recorded above, and the empty photo lets the calling test go on
    // without reading a missing value.
    return photo.value_or(PlanPhoto {});
}

std::optional<std::vector<PlanePoint>> recognise(const PlanPhoto& photo, PlanCrop crop = {})
{
    return PlanPhotoRecognizer::recognize(PlanRecognitionRequest {crop, photo});
}

TEST(PlanPhotoRecognizer, FindsARectangularRoomClockwiseFromItsLongestWall)
{
    const auto points = recognise(prepared(plan(kRectangle)));
    ASSERT_TRUE(points.has_value());
    // The floor inside the walls: the walls' inner faces, 6 px in from their lines.
    const PlanePoint expected[] = {{106, 106}, {694, 106}, {694, 494}, {106, 494}};
    ASSERT_EQ(points->size(), 4u);
    // Comparing by index also fixes the start and the direction: the 588 px top wall comes first,
    // ahead of the 388 px sides, then the outline goes down the right.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR((*points)[i].x, expected[i].x, 3.0) << i;
        EXPECT_NEAR((*points)[i].y, expected[i].y, 3.0) << i;
    }
}

TEST(PlanPhotoRecognizer, TellsWhatItFindsOnEachDrawing)
{
    const struct {
        const char* label;
        QImage image;
        PlanCrop crop;
        std::optional<size_t> corners; // none: no outline
    } cases[] = {
        {"an L-shaped room", plan(kLShape), {}, 6},
        {"a door gap the closing seals", plan(kRectangle, 6), {}, 4},
        {"a door gap too wide to seal", plan(kRectangle, 60), {}, std::nullopt},
        {"a transparent drawing, laid on white", plan(kRectangle, 0, true), {}, 4},
        {"a crop with a margin", plan(kRectangle), {0.05, 0.05, 0.95, 0.95}, 4},
        {"a crop through the room", plan(kRectangle), {0.3, 0.3, 0.7, 0.7}, std::nullopt},
        {"an all-dark sheet",
            [] {
                QImage dark(800, 600, QImage::Format_RGB32);
                dark.fill(QColor(10, 10, 10));
                return dark;
            }(),
            {}, std::nullopt},
        {"a blank sheet", plan(QPolygon()), {}, std::nullopt},
    };
    // The crop with a margin spans 40 to 760 by 30 to 570 and holds all the walls, which reach
    // from 94 to 706 by 94 to 506. The crop through the room spans 240 to 560 by 180 to 420 and
    // holds bare floor without a wall, so there is nothing to enclose an outline.
    for (const auto& c : cases) {
        const auto points = recognise(prepared(c.image), c.crop);
        EXPECT_EQ(points.has_value(), c.corners.has_value()) << c.label;
        if (points && c.corners) {
            EXPECT_EQ(points->size(), *c.corners) << c.label;
        }
    }
}

TEST(PlanPhotoRecognizer, RefusesSmallCropsAndUnreadablePhotos)
{
    const PlanPhoto good = prepared(plan(kRectangle));
    // Keeps the good photo's width and height, so only the picture bytes differ.
    PlanPhoto unreadable = good;
    unreadable.jpegBytes = "not a picture";
    // One photo pixel as a fraction of the width. The crops below are 23 px wide but 480 px high,
    // so one short side is enough for a refusal.
    const double px = 1.0 / 800.0;
    EXPECT_FALSE(recognise(good, {0.1, 0.1, 0.1 + 23 * px, 0.9}).has_value());
    EXPECT_FALSE(recognise(unreadable, {0.1, 0.1, 0.1 + 23 * px, 0.9}).has_value());
    EXPECT_FALSE(recognise(unreadable).has_value());
    EXPECT_FALSE(PlanPhotoRecognizer::prepare("not a picture").has_value());
    EXPECT_FALSE(PlanPhotoRecognizer::prepare({}).has_value());
}

TEST(PlanPhotoRecognizer, PreparesUprightPhotosOfAtMost1600Pixels)
{
    // The longer side is brought down to 1600 and the other follows: 3000 × 4000 shrinks by 0.4 to
    // 1200 × 1600, 5000 × 1000 by 0.32 to 1600 × 320. A smaller photo is not enlarged.
    const struct {
        QSize size;
        QSize expected;
    } sizes[] = {{{3000, 4000}, {1200, 1600}}, {{1000, 800}, {1000, 800}}, {{5000, 1000}, {1600, 320}}};
    for (const auto& c : sizes) {
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(QColor(255, 255, 255));
        const PlanPhoto photo = prepared(image, "jpeg");
        EXPECT_EQ(QSize(photo.width, photo.height), c.expected);
        EXPECT_EQ(QImage::fromData(photo.jpegBytes, "JPEG").size(), c.expected);
    }

    // Stored sideways, 400 × 200 with a black block at its top left, and marked to be
    // turned a quarter clockwise: prepared upright, 200 × 400, the block top right.
    QImage sideways(400, 200, QImage::Format_RGB32);
    sideways.fill(QColor(255, 255, 255));
    // The temporary painter ends with this statement, so drawing is finished before the image is
    // encoded.
    QPainter(&sideways).fillRect(0, 0, 60, 60, QColor(0, 0, 0));
    const std::optional<PlanPhoto> upright
        = PlanPhotoRecognizer::prepare(encode(sideways, "jpeg", QImageIOHandler::TransformationRotate90));
    ASSERT_TRUE(upright.has_value());
    EXPECT_EQ(QSize(upright->width, upright->height), QSize(200, 400));
    const QImage turned = QImage::fromData(upright->jpegBytes, "JPEG");
    // After the turn the 60 px block covers x from 140 to 199 at the top, so (180, 20) is dark and
    // (20, 20) is white. The limits of 60 and 200 leave room for JPEG losses.
    EXPECT_LT(qGray(turned.pixel(180, 20)), 60);
    EXPECT_GT(qGray(turned.pixel(20, 20)), 200);
}

// A BMP header of 12 000 × 9 000 pixels (108 megapixels) without its pixels.
QByteArray hugeBitmapHeader()
{
    // The 14-byte file header and the 40-byte info header. Fields not set below stay 0, which for
    // the compression field means uncompressed.
    QByteArray bytes(54, '\0');
    // Writes the lowest byte first, as BMP requires: 12000 is 0x2EE0 and becomes E0 2E 00 00. The
    // caller keeps `at + size` within the 54 bytes.
    const auto put = [&bytes](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The headers plus 3 bytes for each of the 108 million pixels, 324 000 054 in all. Rows of 36
    // 000 bytes need no padding, being a multiple of 4.
    put(2, 54 + 12000u * 9000u * 3u, 4); // file size
    put(10, 54, 4); // pixel data offset
    put(14, 40, 4); // info header size
    put(18, 12000, 4);
    put(22, 9000, 4);
    put(26, 1, 2); // planes
    put(28, 24, 2); // bits per pixel
    return bytes;
}

TEST(PlanPhotoRecognizer, RefusesImagesClaimingMoreThan100Megapixels)
{
    EXPECT_TRUE(PlanPhotoRecognizer::decodeBounded(hugeBitmapHeader(), 2048).isNull());
    EXPECT_FALSE(PlanPhotoRecognizer::prepare(hugeBitmapHeader()).has_value());
}

TEST(PlanPhotoRecognizer, StepsFollowTheirRules)
{
    // Closing seals a one-pixel hole and keeps the border band light after erosion.
    const int w = 7;
    const int h = 7;
    PlanPhotoRecognizer::Mask mask(w * h, 1);
    mask[3 * w + 3] = 0;
    // Radius 1; true grows the dark cells and false shrinks them again. The mask is stored row by
    // row, so a cell is at y * w + x.
    const auto dilated = PlanPhotoRecognizer::_morphology(mask, w, h, 1, true);
    const auto closed = PlanPhotoRecognizer::_morphology(dilated, w, h, 1, false);
    EXPECT_EQ(closed[3 * w + 3], 1);
    // A cell on the rim has neighbours outside the mask and comes out light, while (1, 1), one
    // step in, stays dark.
    EXPECT_EQ(closed[0], 0);
    EXPECT_EQ(closed[3 * w + 0], 0);
    EXPECT_EQ(closed[1 * w + 1], 1);

    // A square with a dent of one point on a straight side loses the dent and its
    // start corner when that lies on a straight run.
    const std::vector<PlanePoint> outline = {{50, 0}, {100, 0}, {100, 100}, {51, 100}, {0, 100}, {0, 0}};
    const std::vector<PlanePoint> simple = PlanPhotoRecognizer::_simplify(outline, 2.8);
    // The order is kept and only the start moves: (50, 0) lies on the side from (0, 0) to (100,
    // 0), so the result begins at (100, 0).
    EXPECT_EQ(simple, (std::vector<PlanePoint> {{100, 0}, {100, 100}, {0, 100}, {0, 0}}));

    EXPECT_DOUBLE_EQ(PlanPhotoRecognizer::_distanceSquared({5, 5}, {0, 0}, {10, 0}), 25.0);
    // The distance is to the segment, not to the endless line: (-3, 4) lies before its start, so 9
    // + 16 = 25 counts, not 16. The next line has a segment of no length, which is measured as a
    // point.
    EXPECT_DOUBLE_EQ(PlanPhotoRecognizer::_distanceSquared({-3, 4}, {0, 0}, {10, 0}), 25.0);
    EXPECT_DOUBLE_EQ(PlanPhotoRecognizer::_distanceSquared({3, 4}, {0, 0}, {0, 0}), 25.0);

    const struct {
        const char* label;
        std::vector<PlanePoint> points;
        bool simple;
    } polygons[] = {
        {"clockwise square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
        {"counter-clockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, false},
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false},
        {"repeated point", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
        {"a corner touching a side", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, false},
    };
    // Clockwise order, with y downwards, is part of the rule, so the counter-clockwise square
    // fails without crossing itself. Touching counts as crossing: (5, 0) lies on the first side.
    for (const auto& c : polygons)
        EXPECT_EQ(PlanPhotoRecognizer::_isSimple(c.points), c.simple) << c.label;
}

} // namespace
