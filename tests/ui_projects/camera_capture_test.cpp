// The capture page that takes a project or room photo with a camera, driven as the
// camera side drives it (frames, problems, the saved shot) with a painted frame in
// place of a camera. TARVIK_SHOT_DIR also renders it to PNG files in both themes and
// in Russian and English.
#include "projects_window.h"
#include "test_shots.h"

#include "core/services/interface_language.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/camera_capture_page.h"
#include "ui/widgets/my_button.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A picture such as a camera delivers: 640 × 480 with something to recognise.
QImage fakeFrame()
{
    QImage frame(640, 480, QImage::Format_RGB32);
    QPainter p(&frame);
    // The gradient covers the whole frame first, because a new QImage has uninitialised pixels.
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(0x87, 0xCE, 0xEB));
    sky.setColorAt(1, QColor(0xF5, 0xDE, 0xB3));
    p.fillRect(frame.rect(), sky);
    p.fillRect(QRect(120, 160, 400, 320), QColor(0xB0, 0x6A, 0x3B)); // a wall
    p.fillRect(QRect(200, 220, 100, 120), QColor(0xE0, 0xF0, 0xFF)); // a window
    p.fillRect(QRect(360, 300, 90, 180), QColor(0x5B, 0x3A, 0x1E)); // a door
    return frame;
}

// Pushes the page and keeps the value it closes with.
struct OpenedPage {
    CameraCapturePage* page = nullptr;
    // Set after result, so whoever sees it true can read the result.
    bool closed = false;
    std::optional<QString> result;
    // Holds the task of the coroutine that waits for the page.
    QCoro::Task<> waiting;
};

// Starts at once, so the page is pushed during the call, and then sleeps until the page closes. It
// writes through the opened pointer, so that object must keep its address and outlive the wait;
// open() therefore keeps it in a unique_ptr.
QCoro::Task<> waitForResult(Navigator* nav, CameraCapturePage* page, OpenedPage* opened)
{
    opened->result = co_await nav->pushForResult<QString>(page);
    opened->closed = true;
}

class CameraCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.window->show();
        w.window->start(QStringLiteral("projects"));
    }

    std::unique_ptr<OpenedPage> open()
    {
        auto opened = std::make_unique<OpenedPage>();
        opened->page = new CameraCapturePage;
        opened->waiting = waitForResult(w.window->navigator(), opened->page, opened.get());
        // Lets the pushed page appear before the test works with it.
        QCoreApplication::processEvents();
        return opened;
    }
    QString lastSnack() const
    {
        // Several bars may exist at once, so the last one found is read; with none the text is
        // empty.
        const auto bars = w.window->findChildren<QLabel*>(QStringLiteral("snackBar"));
        return bars.isEmpty() ? QString() : bars.last()->text();
    }

    ProjectsWindow w;
};

TEST_F(CameraCaptureTest, TakesOnlyWhilePicturesComeAndClosesWithTheSavedShot)
{
    auto opened = open();
    CameraCapturePage* page = opened->page;
    const auto loc = currentAppLocalizations(page);
    QSignalSpy asked(page, &CameraCapturePage::takeRequested);
    EXPECT_EQ(page->mode(), CameraCapturePage::Mode::Starting);
    EXPECT_FALSE(page->takeButton()->isEnabled());
    // Called directly, past the disabled button: the page itself must refuse while no picture has
    // come.
    page->take();
    EXPECT_EQ(asked.count(), 0);

    const QImage frame = fakeFrame();
    page->showFrame(frame);
    EXPECT_EQ(page->mode(), CameraCapturePage::Mode::Preview);
    // QImage compares by content, so this checks the pixels, not that it is the same object.
    EXPECT_EQ(page->preview()->frame(), frame);
    EXPECT_TRUE(page->takeButton()->isEnabled());
    QTest::mouseClick(page->takeButton(), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(page->isTaking());
    EXPECT_TRUE(page->takeButton()->isLoading());
    page->take(); // one shot at a time
    EXPECT_EQ(asked.count(), 1);

    // A failed shot or save is said, and the next press tries again.
    struct Case {
        CameraCapturePage::Problem problem;
        QString reason;
        QString said;
    };
    // A reason goes on a second line under the message; an empty reason adds no line break.
    const QList<Case> cases {
        {CameraCapturePage::Problem::Shot, QStringLiteral("Camera not ready"),
            loc->camera_shot_failed() + QStringLiteral("\nCamera not ready")},
        {CameraCapturePage::Problem::Save, QString(), loc->camera_save_failed()},
    };
    // Each problem ends the pending shot and returns to the preview, and the take() at the end of
    // the pass starts the next one. The click above and two passes make 1 + 2 = 3 requests.
    for (const Case& c : cases) {
        page->showProblem(c.problem, c.reason);
        EXPECT_EQ(lastSnack(), c.said);
        EXPECT_EQ(page->mode(), CameraCapturePage::Mode::Preview);
        EXPECT_FALSE(page->isTaking());
        page->take();
    }
    EXPECT_EQ(asked.count(), 3);

    // The path is only handed through as the page's result; no such file is made by the test.
    page->finish(QStringLiteral("/tmp/photo-x.jpg"));
    // The coroutine resumes after the page has closed, so the result is read only once closed is
    // set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->closed; }, 5000));
    EXPECT_EQ(opened->result, QStringLiteral("/tmp/photo-x.jpg"));
}

TEST_F(CameraCaptureTest, CancelAndBackCloseWithoutAPhoto)
{
    for (bool back : {false, true}) {
        // Both ways out share the same checks, so the trace tells which pass failed.
        SCOPED_TRACE(back);
        auto opened = open();
        // With a picture showing, a photo could have been taken, yet leaving must still give none.
        opened->page->showFrame(fakeFrame());
        if (back)
            QTest::mouseClick(opened->page->findChild<AppBar*>()->backButton(), Qt::LeftButton);
        else
            QTest::mouseClick(opened->page->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened->closed; }, 5000));
        // No value at all, which differs from an empty path.
        EXPECT_EQ(opened->result, std::nullopt);
    }
}

TEST_F(CameraCaptureTest, ACameraThatCannotBeUsedSaysSoAndTakesNothing)
{
    auto opened = open();
    CameraCapturePage* page = opened->page;
    const auto loc = currentAppLocalizations(page);
    QSignalSpy asked(page, &CameraCapturePage::takeRequested);
    page->showFrame(fakeFrame());
    // A shot is pending when the camera fails, so the problem has to end that as well.
    page->take();
    EXPECT_TRUE(page->isTaking());
    page->showProblem(CameraCapturePage::Problem::Camera, QStringLiteral("Device or resource busy"));
    // Shot and Save problems go back to Preview, but a Camera problem moves the page to
    // Unavailable, where later frames and take() have no effect.
    EXPECT_EQ(page->mode(), CameraCapturePage::Mode::Unavailable);
    // The message, the hint and the camera's own reason, one to a line.
    EXPECT_EQ(page->problemText(),
        QStringList(
            {loc->camera_unavailable(), loc->camera_unavailable_hint(), QStringLiteral("Device or resource busy")})
            .join(QLatin1Char('\n')));
    EXPECT_FALSE(page->isTaking());
    EXPECT_FALSE(page->takeButton()->isEnabled());
    page->showFrame(fakeFrame()); // a late picture does not bring the preview back
    EXPECT_EQ(page->mode(), CameraCapturePage::Mode::Unavailable);
    page->take();
    // Still the one request made before the failure.
    EXPECT_EQ(asked.count(), 1);
    // Cancelling has to work in this state too, or the user could not leave by it.
    QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->closed; }, 5000));
    EXPECT_EQ(opened->result, std::nullopt);
}

TEST(CameraCaptureScreenshots, RenderPage)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        ProjectsWindow w;
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.scope->language().setLanguage(look.languageCode());
        w.window->show();
        w.window->start(QStringLiteral("projects"));
        auto shoot = [&](const QString& name) {
            // One round of events can post further layout and paint events, so several rounds run
            // before the window is grabbed.
            for (int pass = 0; pass < 6; ++pass)
                QApplication::processEvents();
            EXPECT_TRUE(w.window->grab().save(folder + QLatin1Char('/') + name + look.suffix()));
        };
        auto* page = new CameraCapturePage;
        w.window->navigator()->push(page);
        shoot(QStringLiteral("camera_starting"));
        page->showFrame(fakeFrame());
        shoot(QStringLiteral("camera_preview"));
        // Needs the frame shown above; without a picture take() is refused and the page would not
        // change.
        page->take();
        shoot(QStringLiteral("camera_taking"));
        page->showProblem(CameraCapturePage::Problem::Shot, QStringLiteral("Camera not ready"));
        shoot(QStringLiteral("camera_shot_failed"));
        // Comes last, because the page does not return from Unavailable to the preview.
        page->showProblem(CameraCapturePage::Problem::Camera, QStringLiteral("Device or resource busy"));
        shoot(QStringLiteral("camera_unavailable"));
    });
}

} // namespace
