// The plan-photo import as a user meets it: the button, the picker, framing one room,
// recognising it, typing wall 1 and getting a closed sketch back.
#include "await_task.h"
#include "scoped_window.h"
#include "test_environment.h"
#include "test_shots.h"

#include "constants/stored_settings.h"
#include "core/services/interface_language.h"
#include "domain/entities/night_theme_entity.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "l10n/app_localizations.h"
#include "ui/router/router.h"
#include "ui/screens/projects/room/complex2/plan_photo_import/plan_photo_import.h"
#include "ui/screens/projects/room/complex2/plan_photo_import/plan_photo_import_screen.h"
#include "ui/themes/theme_notifier.h"

#include <QBuffer>
#include <QCursor>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <QCoroTask>

namespace {

// An 800 × 600 sheet with a 600 × 400 room drawn in 12 px walls; blank: no room.
QByteArray planPng(bool blank = false)
{
    // The same drawing serves each test, so the pixel sizes below follow from these numbers.
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    if (!blank) {
        QPainter painter(&image);
        // The pen is centred on the rectangle, 6 px to each side, so the room inside the walls
        // measures 588 × 388 px. Square caps and mitred joins keep the corners sharp.
        painter.setPen(QPen(QColor(20, 20, 20), 12, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(100, 100, 600, 400);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The writer needs an open device, and what it writes lands in bytes.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// Each call makes its own folder, so the fixed file name never meets an earlier picture. The file
// is closed when the function returns, before the picker reads it.
QString planFile(bool blank = false)
{
    const QString path = TestEnvironment::freshFolder() + QStringLiteral("/plan.png");
    QFile file(path);
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(planPng(blank));
    return path;
}

// A window in a pinned language with the length unit set, holding a test page.
struct ImportWindow : ScopedWindow {
    // A multiplier of 100 gives centimetres; any other value gives metres.
    explicit ImportWindow(const char* language = "en", int multiplier = 100)
        : ScopedWindow(ScopedWindow::Picker, QSize(480, 760))
    {
        scope->language().setLanguage(QString::fromLatin1(language));
        const LengthUnit unit = multiplier == 100
            ? LengthUnit {QStringLiteral("Centimetres"), QStringLiteral("cm"), 100}
            : LengthUnit {QStringLiteral("Metres"), QStringLiteral("m"), 1};
        // Stored before a page opens, so the import screen finds the unit already set.
        prefs.storage()->set(PreferenceKeys::unit, unitText(unit));
        home = open(new Page());
        // The layout belongs to the page and is reached later through home->layout().
        new QVBoxLayout(home);
    }

    PlanPhotoImportScreen* screen() { return waitForTop<PlanPhotoImportScreen>(); }

    // Waits until the screen is done preparing or recognising.
    static bool settled(PlanPhotoImportScreen* s)
    {
        // Runs the event loop until the work ends, and gives false after ten seconds. Call it
        // before reading the photo or the outline, since both appear only when that work is over.
        return QTest::qWaitFor([s] { return !s->busy(); }, 10000);
    }

    Page* home = nullptr;
};

TEST(PlanPhotoImport, FromTheButtonToAClosedSketch)
{
    ImportWindow w;
    // The picker answers from this path, so it has to be set before the button is clicked.
    w.picker->answer = planFile();
    std::optional<V2Sketch> received;
    auto* button = new PlanPhotoImportButton(
        [&received](V2Sketch sketch) -> QCoro::Task<> {
            // The callback keeps the sketch in a variable declared before the button, and ends
            // without suspending.
            received = sketch;
            co_return;
        },
        w.home);
    w.home->layout()->addWidget(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // Busy straight after the click, before the screen has opened.
    EXPECT_TRUE(button->busy());

    PlanPhotoImportScreen* s = w.screen();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(ImportWindow::settled(s));
    ASSERT_TRUE(s->photo().has_value());
    EXPECT_TRUE(s->preview()->isVisible());
    EXPECT_TRUE(s->recognizeButton()->isEnabled());

    QTest::mouseClick(s->recognizeButton(), Qt::LeftButton);
    ASSERT_TRUE(ImportWindow::settled(s));
    ASSERT_TRUE(s->outline().has_value());
    ASSERT_EQ(s->outline()->size(), 4u);
    EXPECT_TRUE(s->calibrationPreview()->isVisible());
    // An outline alone has no scale, so the editor stays closed until a length is typed.
    EXPECT_FALSE(s->openEditorButton()->isEnabled());

    // Wall 1 is the room's long side (588 px inside the walls), wall 2 its short one
    // (388 px): typed as 420 cm, wall 2 comes out near 277 cm.
    QTest::keyClicks(s->lengthController(), QStringLiteral("420"));
    const QStringList chips = s->chipTexts();
    // Three chips for four walls: wall 1 is the typed one, the others are estimated from it.
    ASSERT_EQ(chips.size(), 3);
    EXPECT_TRUE(chips[0].startsWith(QStringLiteral("Wall 2  ≈ "))) << chips[0].toStdString();
    EXPECT_TRUE(chips[0].endsWith(QStringLiteral(" cm"))) << chips[0].toStdString();
    // Cuts the number out of the text: from "Wall 2  ≈ 277 cm" the first section leaves "277 cm",
    // the second "277".
    const double wall2 = chips[0].section(QStringLiteral("≈ "), 1).section(QLatin1Char(' '), 0, 0).toDouble();
    // 420 × 388 / 588 is about 277.1; the 3 cm allowance covers the inaccuracy of tracing pixels.
    EXPECT_NEAR(wall2, 420.0 * 388 / 588, 3.0);
    EXPECT_TRUE(s->openEditorButton()->isEnabled());

    QTest::mouseClick(s->openEditorButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.has_value(); }, 5000));
    EXPECT_TRUE(received->closed);
    ASSERT_EQ(received->edges.size(), 4u);
    // The typed wall is taken over exactly, not measured again from the picture.
    EXPECT_DOUBLE_EQ(*received->edges[0].lengthCm, 420.0);
    // The estimated walls arrive confirmed as well, not only the typed one.
    for (const V2Edge& edge : received->edges)
        EXPECT_TRUE(edge.hasConfirmedLength());
    // The button stays busy until the whole import is over, which may be a little after the sketch
    // arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button->busy(); }, 5000));
    EXPECT_EQ(w.nav()->currentPage(), w.home);
}

TEST(PlanPhotoImport, TypedLengthsThatAreNoLengthKeepTheEditorClosed)
{
    ImportWindow w;
    // Opens the screen with the picture's bytes as the route argument, leaving out the button and
    // the picker.
    auto* s = static_cast<PlanPhotoImportScreen*>(
        w.nav()->pushNamed(QString::fromLatin1(Routes::roomRecognizeDrawing), QVariant(planPng())));
    ASSERT_TRUE(ImportWindow::settled(s));
    s->_recognize();
    ASSERT_TRUE(ImportWindow::settled(s));
    ASSERT_TRUE(s->outline().has_value());
    // Empty, zero, a lone separator and a written-out zero: none of them gives a scale, so there
    // are no estimates either.
    for (const QString& typed : {QString(), QStringLiteral("0"), QStringLiteral(","), QStringLiteral("0.0")}) {
        s->lengthController()->setText(typed);
        EXPECT_FALSE(s->openEditorButton()->isEnabled()) << typed.toStdString();
        EXPECT_TRUE(s->chipTexts().isEmpty()) << typed.toStdString();
        // Enter must not get round the disabled button.
        QTest::keyClick(s->lengthController(), Qt::Key_Return);
        EXPECT_EQ(w.nav()->currentPage(), s) << typed.toStdString();
    }

    // Back to framing keeps the frame; recognising again gives the outline again.
    s->_setCrop(PlanCrop {0.05, 0.05, 0.95, 0.95});
    s->backButton()->click();
    EXPECT_FALSE(s->outline().has_value());
    EXPECT_EQ(s->crop(), (PlanCrop {0.05, 0.05, 0.95, 0.95}));
    EXPECT_TRUE(s->preview()->isVisible());
    s->_recognize();
    ASSERT_TRUE(ImportWindow::settled(s));
    EXPECT_TRUE(s->outline().has_value());
}

TEST(PlanPhotoImport, APoorPhotoSaysSoAndLetsTheUserReframe)
{
    ImportWindow w;
    // The blank sheet can be read as a picture but has no walls, so the failure comes from
    // recognising and not from loading.
    auto* s = static_cast<PlanPhotoImportScreen*>(
        w.nav()->pushNamed(QString::fromLatin1(Routes::roomRecognizeDrawing), QVariant(planPng(true))));
    ASSERT_TRUE(ImportWindow::settled(s));
    QTest::mouseClick(s->recognizeButton(), Qt::LeftButton);
    ASSERT_TRUE(ImportWindow::settled(s));
    EXPECT_FALSE(s->outline().has_value());
    EXPECT_TRUE(s->notFound());
    EXPECT_TRUE(s->notFoundLabel()->isVisible());
    EXPECT_EQ(s->notFoundLabel()->text(), s->l10n()->plan_photo_no_outline());

    // Dragging the bottom-right handle inwards shrinks the frame and clears the note.
    PlanPhotoPreview* preview = s->preview();
    const QPoint handle = preview->handleRect({1, 1}).center().toPoint();
    // Hovering over the top-right handle first gives the other diagonal cursor, so the next check
    // sees a real change.
    QTest::mouseMove(preview, preview->handleRect({1, -1}).center().toPoint());
    EXPECT_EQ(preview->cursor().shape(), Qt::SizeBDiagCursor);
    QTest::mouseMove(preview, handle);
    EXPECT_EQ(preview->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mousePress(preview, Qt::LeftButton, {}, handle);
    // 40 px left and 30 px up, so both the right and the bottom edge must come in.
    QTest::mouseMove(preview, handle - QPoint(40, 30));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, handle - QPoint(40, 30));
    EXPECT_LT(s->crop().right, 1.0);
    EXPECT_LT(s->crop().bottom, 1.0);
    // The corner opposite the dragged one stays where it was.
    EXPECT_EQ(s->crop().left, 0.0);
    EXPECT_FALSE(s->notFound());
    EXPECT_FALSE(s->notFoundLabel()->isVisible());
}

TEST(PlanPhotoImport, UnreadablePicturesEndInImageUnavailable)
{
    // Bytes no codec reads: the screen says so instead of loading for ever.
    {
        ImportWindow w;
        auto* s = static_cast<PlanPhotoImportScreen*>(w.nav()->pushNamed(
            QString::fromLatin1(Routes::roomRecognizeDrawing), QVariant(QByteArray("not a picture"))));
        // Failing to read the bytes must also end the busy state, otherwise this wait would run
        // out.
        ASSERT_TRUE(ImportWindow::settled(s));
        EXPECT_FALSE(s->photo().has_value());
        auto* label = s->findChild<QLabel*>(QStringLiteral("imageUnavailable"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), QStringLiteral("Image unavailable"));
    }
    // A picked file that cannot be read: a snack bar, no screen.
    {
        ImportWindow w;
        // The folder exists but the file does not, so the picker succeeds and the reading fails.
        w.picker->answer = TestEnvironment::freshFolder() + QStringLiteral("/missing.png");
        const std::optional<V2Sketch> result = TestAwait::await(importPlanPhoto(w.home, PlanPhotoSource::gallery));
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(w.waitForSnack(), QStringLiteral("Image unavailable"));
        EXPECT_EQ(w.nav()->currentPage(), w.home);
    }
}

// Without a camera no shot is attempted; with one there is a single attempt, which gives nothing
// here. Both end as a quiet cancel: no sketch, no screen and no snack bar.
TEST(PlanPhotoImport, TheCameraIsUsedOnlyWhereThereIsOne)
{
    const struct {
        bool camera;
        int shots;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        ImportWindow w;
        w.picker->camera = c.camera; // nothing picked, nothing shot: cancelled
        const std::optional<V2Sketch> result = TestAwait::await(importPlanPhoto(w.home, PlanPhotoSource::camera));
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(w.picker->shots, c.shots);
        EXPECT_EQ(w.nav()->currentPage(), w.home);
        EXPECT_TRUE(w.snacks().isEmpty());
    }
}

TEST(PlanPhotoImportScreenshots, RenderScreens)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        // Metres here, unlike the tests above, so the length typed further down is 4,2 and not
        // 420.
        ImportWindow w(look.language, 1);
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.home->layout()->addWidget(new PlanPhotoImportButton([](V2Sketch) -> QCoro::Task<> { co_return; }, w.home));
        QApplication::processEvents();
        EXPECT_TRUE(TestShots::save(w.window.get(), QStringLiteral("plan_photo_button") + look.suffix()));

        auto* s = static_cast<PlanPhotoImportScreen*>(
            w.nav()->pushNamed(QString::fromLatin1(Routes::roomRecognizeDrawing), QVariant(planPng())));
        QApplication::processEvents();
        // Taken before the wait below, while the screen may still be preparing the photo.
        EXPECT_TRUE(TestShots::save(w.window.get(), QStringLiteral("plan_photo_preparing") + look.suffix()));
        ASSERT_TRUE(ImportWindow::settled(s));
        s->_setCrop(PlanCrop {0.05, 0.08, 0.95, 0.92});
        QApplication::processEvents();
        EXPECT_TRUE(TestShots::save(w.window.get(), QStringLiteral("plan_photo_framing") + look.suffix()));
        // This frame covers 240..560 by 180..420 px, wholly inside the room, whose walls begin
        // outside 106..694 by 106..494. No wall is in view, so nothing is found.
        s->_setCrop(PlanCrop {0.3, 0.3, 0.7, 0.7});
        s->_recognize();
        ASSERT_TRUE(ImportWindow::settled(s));
        QApplication::processEvents();
        EXPECT_TRUE(TestShots::save(w.window.get(), QStringLiteral("plan_photo_not_found") + look.suffix()));
        // Widening the frame to 40..760 by 48..552 px brings all four walls back, so the same
        // photo now gives an outline.
        s->_setCrop(PlanCrop {0.05, 0.08, 0.95, 0.92});
        s->_recognize();
        ASSERT_TRUE(ImportWindow::settled(s));
        // The comma is accepted as the decimal separator in each look's language.
        s->lengthController()->setText(QStringLiteral("4,2"));
        QApplication::processEvents();
        EXPECT_TRUE(TestShots::save(w.window.get(), QStringLiteral("plan_photo_calibration") + look.suffix()));
    });
}

} // namespace
