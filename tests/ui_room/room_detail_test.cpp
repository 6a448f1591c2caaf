/*
 * Drives the room page in a real window: a test stores its data through the fixture, pushes the
 * page by its route name, then compares labels, the shown photo or the stored row with what was
 * put in. Results handed back by a call are taken with TestAwait::await, while effects that arrive
 * later are polled with QTest::qWaitFor for up to five seconds. For photos the fixture's picker
 * plays the user: a path is put into it first, then onPhotoSelect is called, and the row and the
 * documents folder show what became of the file.
 */
#include "room_fixture.h"

#include "core/services/interface_language.h"
#include "ground/photo_file.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/project_room_detail_screen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new instance for each test, so the window, the picker and the other fixture
// members start afresh each time.
class RoomDetailTest : public ::testing::Test {
protected:
    // Returns the page once it has stopped loading. The checks are EXPECT, because an ASSERT
    // cannot be used in a function that returns a value; the predicate tests page first, so a
    // failed push ends in a timeout and a null result.
    ProjectRoomDetailScreen* open(qint64 project, qint64 room)
    {
        w.window->show();
        w.window->start(QStringLiteral("wizard"));
        auto* page = qobject_cast<ProjectRoomDetailScreen*>(
            w.window->navigator()->pushNamed(QStringLiteral("projects/detail/room"),
                QVariantMap {{QStringLiteral("projectId"), project}, {QStringLiteral("roomId"), room}}));
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page && !page->isLoading(); }, 5000));
        return page;
    }
    // Writes a small JPEG, replacing a file of the same name, and returns its path. The colour
    // sets the content, so two pictures with one name still differ in their bytes.
    QString picture(const QString& folder, const QString& name, Qt::GlobalColor colour)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QDir(folder).filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }

    RoomWindow w;
};

// Sums and measures take the interface language's number forms (English here).
TEST_F(RoomDetailTest, SumsAndMeasuresInTheInterfaceLanguagesNumberForms)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 3, 2.5);
    {
        // The sums are written before the page is opened, so its first load already finds them:
        // 1000 + 250.5 gives the 1,250.50 expected below.
        RoomRepository rooms(*w.provider);
        RoomEntity stored = *TestAwait::await(rooms.getRoom(room));
        stored.workSum = 1000;
        stored.materialSum = 250.5;
        TestAwait::await(rooms.updateRoom(stored));
    }
    ProjectRoomDetailScreen* page = open(project, room);
    EXPECT_TRUE(page->value(QStringLiteral("total"))->text().contains(QStringLiteral("1,250.50")))
        << page->value(QStringLiteral("total"))->text().toStdString();
    // The walls are 2 x (4 + 3) x 2.5 = 35. Only the start is compared, which leaves the unit out
    // of this check.
    EXPECT_TRUE(page->value(QStringLiteral("squareWall"))->text().startsWith(QStringLiteral("35.00")));
    EXPECT_TRUE(page->shownPhoto().isEmpty()); // the built-in picture
}

// The measures follow the interface language's number format with the unit after the
// number; the floor's heading is the surface, not a storey; the reveals' rows say
// reveals, not openings.
TEST_F(RoomDetailTest, MeasuresAndHeadingsReadInTheInterfaceLanguage)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 5, 3, 2.5);
    // One row per language. With a 5 x 3 floor the area is 15 and the perimeter 2 x (5 + 3) = 16;
    // only the separator, the unit and the words change.
    struct Case {
        const char* language;
        const char* floorHeading;
        const char* squareFloor;
        const char* perimeterFloor;
        const char* doorJambs;
    };
    const Case cases[] = {
        {"ru", "Пол", "15,00_кв.м.", "16,00_м", "Площадь дверных откосов"},
        {"en", "Floor", "15.00_sq.m.", "16.00_m", "Door jambs area"},
    };
    // The page opens in Russian and stays open through the loop, so the English pass checks that
    // labels already built are changed in place.
    w.scope->language().setLanguage(QStringLiteral("ru"));
    ProjectRoomDetailScreen* page = open(project, room);
    ASSERT_NE(page, nullptr);
    // Looks the label up by object name on each call, so one that was replaced is still found. A
    // missing label yields a text that fails the comparison instead of a null access.
    const auto text = [page](const QString& name) {
        const QLabel* label = page->findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<missing>");
    };
    // The underscore in the table stands for a no-break space, which could not be told from a
    // plain one in the source.
    const auto expected = [](const char* s) { return QString::fromUtf8(s).replace(u'_', QChar(0x00A0)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        w.scope->language().setLanguage(QString::fromLatin1(c.language));
        // Lets events posted by the language change run before the labels are read.
        QApplication::processEvents();
        EXPECT_EQ(text(QStringLiteral("label_floor")), QString::fromUtf8(c.floorHeading));
        EXPECT_EQ(text(QStringLiteral("value_squareFloor")), expected(c.squareFloor));
        EXPECT_EQ(text(QStringLiteral("value_perimeterFloor")), expected(c.perimeterFloor));
        EXPECT_EQ(text(QStringLiteral("label_holeDoorJambs")), QString::fromUtf8(c.doorJambs));
    }
}

TEST_F(RoomDetailTest, APickedPhotoIsCopiedUnderANewNameEachTime)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 3, 2.5);
    const QString documents = PhotoFile::documentsFolder();
    QDir().mkpath(documents);
    // Another room's photo and a file of the program under the picked name survive.
    const QString other = picture(documents, QStringLiteral("IMG_0001.jpg"), Qt::red);
    // Read before anything is picked, to be compared with the file's content at the end.
    const QByteArray otherBytes = [&] {
        QFile f(other);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QTemporaryDir gallery;
    ProjectRoomDetailScreen* page = open(project, room);

    // The choice offers the camera only where the picker has one.
    QMenu* choice = page->cameraButton()->menu();
    for (bool camera : {false, true}) {
        w.picker->camera = camera;
        // The signal is emitted by hand, so the entry's visibility is brought up to date without
        // opening the menu. Action 1 is the camera entry.
        Q_EMIT choice->aboutToShow();
        EXPECT_EQ(choice->actions().at(1)->isVisible(), camera);
    }

    // A file from the gallery, then a camera shot: each copied the same way.
    QStringList stored;
    for (bool fromGallery : {true, false}) {
        SCOPED_TRACE(fromGallery);
        const QString picked
            = picture(gallery.path(), QStringLiteral("IMG_0001.jpg"), fromGallery ? Qt::green : Qt::blue);
        (fromGallery ? w.picker->answer : w.picker->photo) = picked;
        ASSERT_TRUE(TestAwait::await(page->onPhotoSelect(fromGallery)));
        // In the second pass the row still holds the first photo, so a check for a non-empty path
        // would succeed too early; the wait is for a path not yet in the list.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto r = TestAwait::await(RoomRepository(*w.provider).getRoom(room));
                return r && !r->photo.isEmpty() && !stored.contains(r->photo);
            },
            5000));
        const QString photo = TestAwait::await(RoomRepository(*w.provider).getRoom(room))->photo;
        EXPECT_TRUE(QFileInfo(photo).isAbsolute());
        EXPECT_EQ(QFileInfo(photo).absolutePath(), QFileInfo(documents).absoluteFilePath());
        EXPECT_TRUE(photo.endsWith(QStringLiteral(".jpg")));
        // A room without a photo gives an empty path, and one whose file exists gives that path
        // unchanged.
        EXPECT_EQ(TestAwait::await(RoomEntity().getPhotoPath()), QString());
        RoomEntity r;
        r.photo = photo;
        EXPECT_EQ(TestAwait::await(r.getPhotoPath()), photo);
        stored << photo;
    }
    EXPECT_NE(stored[0], stored[1]);
    // One gallery pick and one camera pick: the gallery must not have counted as a shot.
    EXPECT_EQ(w.picker->shots, 1);
    for (const QString& photo : stored)
        EXPECT_TRUE(QFile::exists(photo));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), otherBytes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shownPhoto() == stored[1]; }, 5000));
    // The room list was told of the stored photo.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.scope->holder<ProjectRoomsBloc>()->projectId() == project; }, 5000));

    // Cancelled: nothing changes.
    w.picker->answer.reset();
    w.picker->photo.reset();
    EXPECT_FALSE(TestAwait::await(page->onPhotoSelect(true)));
    EXPECT_FALSE(TestAwait::await(page->onPhotoSelect(false)));
}

// The page is pushed by hand, because open() expects loading to finish and no room 999 was stored.
// The page therefore stays in its loading state, and a pick must be refused there.
TEST_F(RoomDetailTest, APhotoPickedBeforeTheRoomIsThereIsIgnored)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    w.window->show();
    w.window->start(QStringLiteral("wizard"));
    auto* page = qobject_cast<ProjectRoomDetailScreen*>(
        w.window->navigator()->pushNamed(QStringLiteral("projects/detail/room"),
            QVariantMap {{QStringLiteral("projectId"), project}, {QStringLiteral("roomId"), 999}}));
    ASSERT_NE(page, nullptr);
    w.settle();
    EXPECT_TRUE(page->isLoading());
    QTemporaryDir gallery;
    w.picker->answer = picture(gallery.path(), QStringLiteral("plan.jpg"), Qt::green);
    // The names are listed before the pick; the same list afterwards shows that no copy was left
    // behind.
    const QStringList before = QDir(PhotoFile::documentsFolder()).entryList(QDir::Files);
    EXPECT_FALSE(TestAwait::await(page->onPhotoSelect(true)));
    EXPECT_EQ(QDir(PhotoFile::documentsFolder()).entryList(QDir::Files), before);
}

} // namespace
