// The crop frame's moves and the scaling of a recognised outline into a sketch.
#include "core/sketch/plan_photo_framing.h"

#include <gtest/gtest.h>

namespace {

using namespace PlanPhotoFraming;

// Sides are fractions of the photo that come out of divisions, hence the small tolerance instead
// of equality.
void expectCrop(const PlanCrop& actual, const PlanCrop& expected, const char* label)
{
    EXPECT_NEAR(actual.left, expected.left, 1e-9) << label;
    EXPECT_NEAR(actual.top, expected.top, 1e-9) << label;
    EXPECT_NEAR(actual.right, expected.right, 1e-9) << label;
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-9) << label;
}

TEST(PlanPhotoFraming, CornersResizeTheFrameWithinItsLimits)
{
    // A photo of 1000 × 500 shown at 400 × 200: the minimum is 32 display pixels
    // (0.08 of the width, 0.16 of the height), more than 24 photo pixels.
    const QSizeF display(400, 200);
    const QSizeF photo(1000, 500);
    const PlanCrop full;
    const struct {
        const char* label;
        PlanCrop crop;
        // The signs name the corner: -1 is left or top, 1 is right or bottom. The delta is in
        // display pixels, so (40, 20) on 400 × 200 moves a corner by 0.1 both ways.
        QPoint corner;
        QPointF delta;
        PlanCrop expected;
    } cases[] = {
        {"top left inwards", full, {-1, -1}, {40, 20}, {0.1, 0.1, 1, 1}},
        {"top left out of the photo", full, {-1, -1}, {-40, -20}, {0, 0, 1, 1}},
        {"bottom right past the opposite edge", full, {1, 1}, {-1000, -1000}, {0, 0, 0.08, 0.16}},
        {"top right", {0.2, 0.2, 0.6, 0.6}, {1, -1}, {40, -20}, {0.2, 0.1, 0.7, 0.6}},
        {"bottom left past the right edge", {0.2, 0.2, 0.6, 0.6}, {-1, 1}, {400, 0}, {0.52, 0.2, 0.6, 0.6}},
        {"a small frame cannot shrink", {0.5, 0.5, 0.52, 0.52}, {1, 1}, {-10, -10}, {0.5, 0.5, 0.52, 0.52}},
        {"a small frame can grow", {0.5, 0.5, 0.52, 0.52}, {1, 1}, {40, 20}, {0.5, 0.5, 0.62, 0.62}},
    };
    // Dragged past the right edge, the left side stops at 0.6 - 0.08 = 0.52. The small frame grows
    // by just the drag, from 0.02 to 0.12, and is not pushed up to the minimum height of 0.16.
    for (const auto& c : cases)
        expectCrop(_resizeCrop(c.crop, c.corner, c.delta, display, photo), c.expected, c.label);

    // On a tiny display of a small photo the 24 photo pixels are the larger minimum.
    expectCrop(_resizeCrop(full, {1, 1}, {-900, -900}, QSizeF(1000, 1000), QSizeF(100, 100)), {0, 0, 0.24, 0.24},
        "photo pixels");
}

TEST(PlanPhotoFraming, TheFrameMovesWholeAndStaysInside)
{
    const QSizeF display(400, 200);
    expectCrop(_moveCrop({0.2, 0.2, 0.6, 0.6}, {40, 20}, display), {0.3, 0.3, 0.7, 0.7}, "moved");
    // The drag asks for a shift of 1 and -2, but only 0.4 and -0.2 are left before the edges. The
    // shift is cut, not the frame, which stays 0.4 × 0.4.
    expectCrop(_moveCrop({0.2, 0.2, 0.6, 0.6}, {400, -400}, display), {0.6, 0, 1, 0.4}, "stopped at the edges");
}

TEST(PlanPhotoFraming, ScalesTheOutlineByTheTypedFirstWall)
{
    // Wall 1 is 100 px long, the walls after it 50, 100 and 50.
    const std::vector<PlanePoint> outline = {{10, 10}, {110, 10}, {110, 60}, {10, 60}};
    // The last argument is how many typed units make a metre: 420 with 100 and 4,2 with 1 both
    // mean a first wall of 420 cm. That is 4.2 cm per pixel, so 50 px become 210 cm.
    const std::optional<V2Sketch> sketch = _scaleOutline(outline, QStringLiteral("420"), 100);
    ASSERT_TRUE(sketch.has_value());
    EXPECT_TRUE(sketch->closed);
    ASSERT_EQ(sketch->edges.size(), 4u);
    const double lengths[] = {420, 210, 420, 210};
    // The outline's y grows downwards, so going clockwise on the photo adds 90 degrees at each
    // corner.
    const double angles[] = {0, 90, 180, 270};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(*sketch->edges[i].lengthCm, lengths[i], 1e-9) << i;
        EXPECT_NEAR(sketch->edges[i].sketchLengthCm, lengths[i], 1e-9) << i;
        EXPECT_NEAR(sketch->edges[i].angleDeg, angles[i], 1e-9) << i;
        EXPECT_EQ(sketch->edges[i].radiusCm, 0.0);
    }
    EXPECT_TRUE(sketch->diagonals.empty());
    // A comma is accepted as the decimal separator.
    EXPECT_NEAR(*_scaleOutline(outline, QStringLiteral("4,2"), 1)->edges[1].lengthCm, 210.0, 1e-9);

    const QString refused[] = {QString(), QStringLiteral("0"), QStringLiteral(","), QStringLiteral("-3"),
        QStringLiteral("1.2.3"), QStringLiteral("abc")};
    // The text has to be one number above zero; otherwise there is no sketch.
    for (const QString& text : refused)
        EXPECT_FALSE(_scaleOutline(outline, text, 1).has_value()) << text.toStdString();
    // The typed length is valid here, but the first wall is 0 px long, so no scale can be worked
    // out from it.
    EXPECT_FALSE(_scaleOutline({{0, 0}, {0, 0}, {5, 5}}, QStringLiteral("3"), 1).has_value());
}

} // namespace
