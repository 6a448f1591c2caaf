/*
 * Checks PainterClass, which draws a room outline with its length labels and a summary line.
 * Painted puts one outline into a worker and paints it once onto an image; the tests then read the
 * labels, projections, path and summary that the painter keeps from that paint. The geometry tests
 * call static helpers without painting. Number texts depend on process-wide language settings, so
 * the tests that compare them set those first and put them back at the end.
 */
#include "outline_fixture.h"

#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/stores/credential_store.h"
#include "test_environment.h"
#include "ui/screens/projects/room/complex/painter_class.h"

#include <QImage>
#include <QPainter>

namespace {

// A worker with an outline, painted once on a 1000 × 800 canvas.
struct Painted {
    // The order of these members matters: preferences is built from store and credentials, worker
    // from preferences, painter from theme and worker. C++ constructs them as declared, so moving
    // a user above what it uses would hand it an object not yet built.
    PreferenceStore store {TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini")};
    InMemoryCredentialStore credentials;
    PreferenceStorageImpl preferences {store, credentials};
    ComplexWorker worker {preferences};
    Theme theme = Theme::makeLight();
    PainterClass painter {theme, worker};
    // QImage leaves its pixels uninitialised, so a test may read only pixels that the painter has
    // covered.
    QImage image {1000, 800, QImage::Format_ARGB32};

    explicit Painted(const Json& data, double height = 2.7)
    {
        worker.setComplex(outlineOf(data, height));
        worker.saveToHistory();
        paint();
    }
    // The QPainter ends with this scope, so the image is free to be read afterwards.
    void paint()
    {
        QPainter p(&image);
        painter.paint(p, QSizeF(image.size()));
    }
    // Keeps the painter's own order, so the tests compare a side's whole chain, not just which
    // texts occur.
    QStringList labels(PainterClass::Side side) const
    {
        QStringList out;
        for (const PainterClass::Label& l : painter.labels())
            if (l.side == side)
                out << l.text;
        return out;
    }
};

NumberFormat metres()
{
    return NumberHelper::formatterPerimeter();
}

// Sets English (US) for its lifetime; the destructor undoes it even when an ASSERT leaves the test
// early. Each change is followed by updateFormat() to refresh the number formats. Create it before
// formatting expected texts and before painting.
struct PinnedNumbers {
    PinnedNumbers()
    {
        setLanguageShortening(QStringLiteral("en"));
        setSystemPreferredLocales(QStringList {QStringLiteral("en-US")});
        NumberHelper::updateFormat();
    }
    ~PinnedNumbers()
    {
        setSystemPreferredLocales(std::nullopt);
        resetProcessSettings();
        NumberHelper::updateFormat();
    }
};

} // namespace

TEST(OutlinePainterGeometry, LineNotInPathIsAnAreaTest)
{
    // The L room: the inner corner (400, 400) is inside-adjacent.
    QPainterPath l;
    l.addPolygon(QPolygonF {QPointF(200, 200), QPointF(400, 200), QPointF(400, 400), QPointF(600, 400),
        QPointF(600, 600), QPointF(200, 600)});
    // addPolygon() leaves the path open; closing it adds the left wall from (200, 600) back to
    // (200, 200).
    l.closeSubpath();
    struct Case {
        QPointF p, q;
        bool clear;
    };
    // Lying on a wall does not decide the result: the bottom wall from (200, 600) to (600, 600) is
    // clear, while the wall x = 400 from (400, 400) up to (400, 200) is not.
    const Case cases[] = {
        {{400, 400}, {400, 200}, false}, // up along the wall x = 400, but inside the room
        {{600, 400}, {600, 200}, true}, // up through empty space
        {{200, 200}, {200, 200}, true}, // a corner on the box's side projects to itself
        {{400, 200}, {400, 200}, true}, {{600, 600}, {600, 600}, true},
        {{200, 600}, {600, 600}, true}, // along the bottom wall only
        {{400, 400}, {600, 400}, false}, // the triangle lies below the inner wall, in the room
        {{200, 400}, {600, 400}, false}, // straight across the room
    };
    for (const Case& c : cases)
        EXPECT_EQ(PainterClass::lineNotInPath(c.p, c.q, l), c.clear)
            << c.p.x() << "," << c.p.y() << " → " << c.q.x() << "," << c.q.y();
}

TEST(OutlinePainterGeometry, LabelRowsTakeTheFirstFreeRow)
{
    PainterClass::Rows rows;
    EXPECT_EQ(PainterClass::reserveLabelRow(rows, 0, 100), 0);
    EXPECT_EQ(PainterClass::reserveLabelRow(rows, 150, 50), 1); // overlaps row 0; ends given backwards
    EXPECT_EQ(PainterClass::reserveLabelRow(rows, 100, 140), 0); // only touches row 0's interval
    // 90–145 overlaps 0–100 in row 0 and 50–150 in row 1, so a third row is opened.
    EXPECT_EQ(PainterClass::reserveLabelRow(rows, 90, 145), 2);
    // Free in all three rows, so the lowest wins; row 0 now holds 0–100, 100–140 and 200–300.
    EXPECT_EQ(PainterClass::reserveLabelRow(rows, 200, 300), 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].size(), 3u);
}

TEST(OutlinePainterLabels, TemplatesGiveTheirChains)
{
    PinnedNumbers pinned;
    struct Case {
        const char* name;
        Json points;
        QStringList top, bottom, left, right;
    };
    const QString two = metres().format(2.0);
    const QString four = metres().format(4.0);
    const QString six = metres().format(6.0);
    // A side's labels are the gaps between the corners projected onto it. The T's top gets x =
    // 100, 300, 500 and 700, three gaps of 2 m, while its bottom has corners only at 100 and 700,
    // one gap of 6 m.
    const Case cases[] = {
        {"R", cornerList({{200, 200}, {600, 200}, {600, 600}, {200, 600}}), {four}, {four}, {four}, {four}},
        {"L", cornerList({{200, 200}, {400, 200}, {400, 400}, {600, 400}, {600, 600}, {200, 600}}), {two, two}, {four},
            {four}, {two, two}},
        {"T",
            cornerList(
                {{300, 200}, {500, 200}, {500, 400}, {700, 400}, {700, 600}, {100, 600}, {100, 400}, {300, 400}}),
            {two, two, two}, {six}, {two, two}, {two, two}},
    };
    for (const Case& c : cases) {
        Painted painted(Json {{"points", c.points}});
        EXPECT_EQ(painted.labels(PainterClass::Top), c.top) << c.name;
        EXPECT_EQ(painted.labels(PainterClass::Bottom), c.bottom) << c.name;
        EXPECT_EQ(painted.labels(PainterClass::Left), c.left) << c.name;
        EXPECT_EQ(painted.labels(PainterClass::Right), c.right) << c.name;
    }
    // The L's top chain: the inner corner (400, 400) does not reach the top.
    Painted l(Json {{"points", cornerList({{200, 200}, {400, 200}, {400, 400}, {600, 400}, {600, 600}, {200, 600}})}});
    // (600, 400) has empty space above it and lands on (600, 200), the end of the chain.
    const std::vector<QPointF> top = l.painter.projections()[PainterClass::Top];
    EXPECT_EQ(top, (std::vector<QPointF> {{200, 200}, {400, 200}, {600, 200}}));
}

TEST(OutlinePainterLabels, SummaryLineReadsMetresAndHeight)
{
    PinnedNumbers pinned;
    Painted painted(Json {{"points", cornerList({{200, 200}, {600, 200}, {600, 600}, {200, 600}})}}, 2.7);
    // Four sides of 4 m give P = 16 m, and 4 × 4 gives S = 16 m². The blanks at both ends are part
    // of the text.
    EXPECT_EQ(painted.painter.summaryText(),
        QStringLiteral(" P=") + metres().format(16.0) + QStringLiteral(", S=")
            + NumberHelper::formatterSquare().format(16.0) + QStringLiteral(", H=") + metres().format(2.7)
            + QStringLiteral(" "));
    // A height of 0 is still written out, not dropped from the line.
    Painted flat(Json {{"points", cornerList({{200, 200}, {600, 200}, {600, 600}, {200, 600}})}}, 0.0);
    EXPECT_TRUE(
        flat.painter.summaryText().endsWith(QStringLiteral(", H=") + metres().format(0.0) + QStringLiteral(" ")));
}

TEST(OutlinePainterLayers, ArcsBulgeByTheirSideAndEmptyOutlinesDrawNoOutline)
{
    // Wall 1 (top, 200,200 → 600,200) with radius 40: out of the room (up), or in.
    for (const bool inside : {false, true}) {
        const Json walls = Json::array({Json {
            {"wallId", 1}, {"lengthLock", false}, {"positionLock", false}, {"inside", inside}, {"radius", 40.0}}});
        Painted painted(
            Json {{"points", cornerList({{200, 200}, {600, 200}, {600, 600}, {200, 600}})}, {"walls", walls}});
        const QRectF bounds = painted.painter.outlinePath().boundingRect();
        // An inward arc leaves the corners at y = 200 as the highest points; an outward one rises
        // 0.975 × 40 = 39 units, to y = 161.
        if (inside)
            EXPECT_DOUBLE_EQ(bounds.top(), 200.0);
        else
            EXPECT_NEAR(bounds.top(), 200.0 - 0.975 * 40.0, 0.5);
        // One unit short of the arc's peak: y = 162 is within the outward bulge and so in the
        // room, while y = 238 is in the part that the inward arc cuts away.
        const QPointF middle(400, inside ? 200.0 + 0.975 * 40.0 - 1.0 : 200.0 - 0.975 * 40.0 + 1.0);
        EXPECT_EQ(painted.painter.outlinePath().contains(middle), !inside);
    }
    Painted empty(Json {{"points", Json::array()}, {"diagonals", Json::array()}});
    EXPECT_TRUE(empty.painter.outlinePath().isEmpty());
    EXPECT_TRUE(empty.painter.labels().empty());
    EXPECT_TRUE(empty.painter.summaryText().isEmpty());
    // Only the sheet and its grid: the pixel at the centre of a metre square is the sheet's.
    EXPECT_EQ(empty.image.pixelColor(125, 125), OutlineColours::of(Theme::makeLight()).sheet);
}

// In Russian the summary line writes every measure, the height too, in the Russian
// number style and with the Russian metre.
TEST(OutlinePainterLabels, SummaryLineInRussian)
{
    setLanguageShortening(QStringLiteral("ru"));
    setSystemPreferredLocales(QStringList {QStringLiteral("ru-RU")});
    NumberHelper::updateFormat();
    {
        Painted painted(Json {{"points", cornerList({{200, 200}, {600, 200}, {600, 600}, {200, 600}})}}, 2.7);
        // A second painter on the same worker, this one given the Russian metre sign.
        PainterClass russian(painted.theme, painted.worker, nullptr, QStringLiteral("м"));
        QPainter p(&painted.image);
        russian.paint(p, QSizeF(painted.image.size()));
        // A no-break space stands between number and unit; an ordinary blank would not compare
        // equal.
        const QChar nbsp(0x00A0);
        EXPECT_EQ(russian.summaryText(),
            QStringLiteral(" P=16,00") + nbsp + QStringLiteral("м, S=16,00") + nbsp + QStringLiteral("м², H=2,70")
                + nbsp + QStringLiteral("м "));
        for (const PainterClass::Label& label : russian.labels())
            EXPECT_TRUE(label.text.endsWith(QStringLiteral("м"))) << label.text.toStdString();
    }
    // These settings outlive the test, so without the reset later tests would format in Russian.
    setSystemPreferredLocales(std::nullopt);
    resetProcessSettings();
    NumberHelper::updateFormat();
}
