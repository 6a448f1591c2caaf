/*
 * Walks through the room editor as a user would, from typed sizes to a saved room and its summary,
 * and separately checks when the sketch editor opens. In the long walk each stage needs the one
 * before it: the sizes give the wall area, the openings reduce it, the chosen work takes its count
 * from what is left, and saving writes it all for the second opening to compare. Input handled by
 * the holder is settled before the next stage, and pages or lists that appear later are waited
 * for.
 */
#include "room_fixture.h"

#include "data/repository/material_repository.h"
#include "data/repository/setting_work_repository.h"
#include "data/repository/work_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/project_room_detail_screen.h"
#include "ui/screens/projects/room/room_data_holes_edit_widget.h"
#include "ui/screens/projects/room/room_data_holes_widget.h"
#include "ui/screens/projects/room/room_data_simple_widget.h"
#include "ui/screens/projects/room/room_data_widget.h"
#include "ui/screens/projects/room/room_editor_parts.h"
#include "ui/screens/projects/room/room_numbers.h"
#include "ui/screens/projects/room/room_works_widget.h"
#include "ui/screens/projects/room/works_list_widget.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Selecting the old text first makes the first key replace it. An empty text presses no keys and
// so leaves the field as it was.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// A new room in centimetres with a window and a door, filled with a catalogue work,
// saved, opened again unchanged and shown on its summary with a photo.
TEST(RoomWalkthrough, ANewRoomFromSizesToSummary)
{
    RoomWindow w;
    // The unit is stored before the editor opens, so the sizes below are read as centimetres: 500
    // becomes 5 m.
    w.setUnit(100);
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    ProjectRoomEditScreen* page = w.openEditor(project, std::nullopt);
    auto* data = qobject_cast<RoomDataWidget*>(page->tabContent());
    ASSERT_NE(data, nullptr);
    QTest::keyClicks(data->titleField()->field(), QStringLiteral("Living"));
    RoomDataSimpleWidget* card = data->simpleCard();
    typeInto(card->field(RoomDataSimpleWidget::Length)->field(), QStringLiteral("500"));
    typeInto(card->field(RoomDataSimpleWidget::Width)->field(), QStringLiteral("400"));
    typeInto(card->field(RoomDataSimpleWidget::Height)->field(), QStringLiteral("280"));
    // The holder must have the sizes before the openings are added to the same room.
    w.settle();

    auto* holes = data->findChild<RoomDataHolesWidget*>();
    // Kind 0 is the window and kind 1 the door. In metres their areas are 1.5 × 1.4 = 2.1 and 0.8
    // × 2.0 = 1.6, which gives the 3.7 checked after the loop.
    for (const auto& [kind, width, height] : {std::tuple {0, "150", "140"}, std::tuple {1, "80", "200"}}) {
        holes->addHole();
        // addHole opens the opening's editor as a page of its own, so it is picked up from the
        // navigator and not from the tab.
        auto* editor = qobject_cast<RoomDataHolesEditWidget*>(w.window->navigator()->currentPage());
        ASSERT_NE(editor, nullptr);
        // Setting the index from code does not emit activated, which a combo box sends when a user
        // picks an entry. The test emits it to complete the choice.
        editor->kindBox()->setCurrentIndex(kind);
        Q_EMIT editor->kindBox()->activated(kind);
        typeInto(editor->sizeField(RoomDataHolesEditWidget::Width)->field(), QString::fromLatin1(width));
        typeInto(editor->sizeField(RoomDataHolesEditWidget::Height)->field(), QString::fromLatin1(height));
        editor->save();
        w.settle();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return holes->entries().size() == 2; }, 5000));
    EXPECT_NEAR(w.bloc()->room()->squareWallHole.value_or(0), 3.7, 1e-9);

    page->setCurrentTab(ProjectRoomEditScreen::WorksTab);
    auto* works = qobject_cast<RoomWorksWidget*>(page->tabContent());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !works->sectionCards().isEmpty(); }, 5000));
    // The card's position is given directly here, so this line depends on the order of the
    // sections in the catalogue.
    works->openSection(1); // the walls
    auto* list = qobject_cast<WorksListWidget*>(w.window->navigator()->currentPage());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isLoading(); }, 5000));
    list->chooseWork(*TestAwait::await(SettingWorkRepository(*w.provider).getById(24)));
    list->saveForm();
    w.settle();
    ASSERT_EQ(w.bloc()->works()->size(), 1);
    // The walls are 2 × 2.8 × (5 + 4) = 50.4 square metres; less the openings' 3.7 that leaves
    // 46.7 for the work.
    EXPECT_NEAR(w.bloc()->works()->first().count.value_or(0), 46.7, 1e-9);
    EXPECT_FALSE(w.bloc()->materials()->isEmpty()); // the work's norms bring their materials
    // Takes the works list off the stack so that the room editor is on top again when it saves.
    w.window->navigator()->pop();

    // Closing may delete the page, and a QPointer turns null when that happens. The wait accepts
    // either a deleted page or one that has left the stack.
    QPointer<ProjectRoomEditScreen> watched(page);
    page->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !w.window->navigator()->pages().contains(watched); }, 5000));
    const QList<RoomEntity> rooms = TestAwait::await(RoomRepository(*w.provider).getByProjectId(project));
    ASSERT_EQ(rooms.size(), 1);
    const RoomEntity saved = rooms.first();
    EXPECT_EQ(saved.title.value_or(QString()), QStringLiteral("Living"));
    // Stored in metres although 500 was typed. The wall area below is the full 50.4, with the
    // openings not taken off.
    EXPECT_DOUBLE_EQ(saved.length.value_or(0), 5.0);
    EXPECT_NEAR(saved.squareWall.value_or(0), 50.4, 1e-9);
    const qint64 room = saved.id.value_or(0);
    // Kept for the second opening, where the holder must show the same number of materials:
    // loading the work again must not add its norms' materials a second time.
    const int storedMaterials = int(TestAwait::await(MaterialRepository(*w.provider).getListByRoomId(room)).size());
    EXPECT_GT(storedMaterials, 0);

    // Opened again: the same sizes, openings and works.
    page = w.openEditor(project, room);
    data = qobject_cast<RoomDataWidget*>(page->tabContent());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->simpleCard()->field(RoomDataSimpleWidget::Length)->text(), QStringLiteral("500"));
    // The expected text goes through the same formatter as the field, so the check does not depend
    // on how the language writes 50.4.
    EXPECT_EQ(data->simpleCard()->field(RoomDataSimpleWidget::WallArea)->text(), RoomNumbers::format(50.4));
    EXPECT_EQ(w.bloc()->holes()->size(), 2);
    EXPECT_EQ(w.bloc()->works()->size(), 1);
    EXPECT_EQ(w.bloc()->materials()->size(), storedMaterials);
    // Pointed at the second editor, since the first one is gone and would satisfy the wait at
    // once.
    watched = page;
    page->discard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !w.window->navigator()->pages().contains(watched); }, 5000));

    // The summary with a photo.
    auto* summary = qobject_cast<ProjectRoomDetailScreen*>(
        w.window->navigator()->pushNamed(QStringLiteral("projects/detail/room"),
            QVariantMap {{QStringLiteral("projectId"), project}, {QStringLiteral("roomId"), room}}));
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !summary->isLoading(); }, 5000));
    // Just the beginning is compared, because more text may follow the number.
    EXPECT_TRUE(summary->value(QStringLiteral("squareWall"))->text().startsWith(QStringLiteral("50.40")));
    // The folder and the picture in it are removed when this object goes out of scope, so it has
    // to live until the photo has been taken over.
    QTemporaryDir gallery;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString picked = gallery.filePath(QStringLiteral("plan.jpg"));
    ASSERT_TRUE(image.save(picked, "JPG"));
    // The picker returns this path instead of asking, so it is set before the photo is requested.
    w.picker->answer = picked;
    ASSERT_TRUE(TestAwait::await(summary->onPhotoSelect(true)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !summary->shownPhoto().isEmpty(); }, 5000));
    w.settle();
    // The path on the screen must be the one in the database, or the photo would be lost at the
    // next opening.
    EXPECT_EQ(TestAwait::await(RoomRepository(*w.provider).getRoom(room))->photo, summary->shownPhoto());
}

// The sketch editor opens once for a sketch the editor was given, and a sketch the
// plan-photo button hands over opens it too.
TEST(RoomWalkthrough, SketchesOpenTheSketchEditor)
{
    RoomWindow w;
    auto parts = std::make_shared<RoomEditorParts::Factories>();
    parts->planPhotoButton = [](QWidget* parent, RoomEditorParts::SketchCallback onSketch) {
        auto* button = new QPushButton(QStringLiteral("plan"), parent);
        button->setObjectName(QStringLiteral("fakePlanPhoto"));
        QObject::connect(button, &QPushButton::clicked, button, [onSketch] { onSketch(QVariant(42)); });
        return button;
    };
    // Registered before the editor is created, so the editor builds its data tab with this button.
    w.container->locator().registerInstance<RoomEditorParts::Factories>(parts);
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 3, 2.7);
    w.window->show();
    w.window->start(QStringLiteral("wizard"));
    // Made directly because openEditor has no argument for a sketch. That is also why the window
    // is shown and started by hand above.
    auto* page = new ProjectRoomEditScreen(project, room, QVariant(7));
    w.window->navigator()->push(page);
    // Counts over the whole stack, not just the top page, so a sketch editor opened twice would
    // show as 2.
    auto sketchPages = [&] {
        int n = 0;
        for (Page* p : w.window->navigator()->pages())
            n += p->routeName() == QStringLiteral("projects/detail/room/edit/complex2") ? 1 : 0;
        return n;
    };
    // The given sketch opens its editor some time after the push, hence the wait. After the
    // button's click below, the page is expected at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sketchPages() == 1; }, 5000));
    w.window->navigator()->pop();
    page->setCurrentTab(ProjectRoomEditScreen::DataTab);
    auto* plan = page->tabContent()->findChild<QPushButton*>(QStringLiteral("fakePlanPhoto"));
    ASSERT_NE(plan, nullptr);
    plan->click();
    EXPECT_EQ(sketchPages(), 1);
    w.window->navigator()->pop();
    // A later refresh of the same opening does not open it again.
    page->save(); // an empty-title refusal would not refresh; this room has a title
    // Lets the save and what follows from it finish; a count of 0 before that would prove nothing.
    w.settle();
    EXPECT_EQ(sketchPages(), 0);
}

} // namespace
