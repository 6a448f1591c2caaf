/*
 * Checks the list of a room's outlines and the small preview drawn for each. The first test puts
 * two outlines into a room draft's bloc, one plain and one with version 2 data, and follows them
 * through the cards, the choice of editor route and the deletion with its question. The second
 * calls the preview's path function directly and needs neither a window nor a bloc.
 */
#include "outline_fixture.h"

#include "ui/screens/projects/room/complex/room_data_complex_widget.h"
#include "ui/widgets/message_box.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Turns the square outline into one for the second editor by adding "v" and an empty "v2" object
// to its JSON. The corners stay as they were; editRoute() gives such an outline the complex2
// route.
ComplexEntity sketched()
{
    ComplexEntity outline = squareOutline();
    Json data = Json::parse(outline.data->toStdString());
    data["v"] = 2;
    data["v2"] = Json::object();
    outline.data = QString::fromStdString(data.dump());
    return outline;
}

} // namespace

TEST(OutlineList, CardsEditorChoiceAndDeleteConfirmation)
{
    OutlineWindow w;
    std::shared_ptr<RoomEditBloc> bloc = w.draft(std::nullopt);
    auto* list = new RoomDataComplexWidget(bloc, w.nav()->currentPage());
    list->show();
    EXPECT_TRUE(list->cards().isEmpty());
    EXPECT_TRUE(list->addButton()->isVisibleTo(list));
    EXPECT_TRUE(list->addV2Button()->isVisibleTo(list)); // both editors are offered for a new outline

    bloc->complexes()->push_back(squareOutline());
    bloc->complexes()->push_back(sketched());
    // Saves outline 0 over itself, so its content stays the same while the bloc gets an event
    // after both outlines are in place.
    bloc->add(RoomEditComplexSaveEvent {0, bloc->complexes()->at(0), false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->cards().size() == 2; }, 5000));
    const auto titles = list->cards()[1]->findChildren<QLabel*>(QStringLiteral("complexTitle"));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0]->text(), QStringLiteral("Complex shape 2"));
    EXPECT_EQ(list->editRoute(0), QStringLiteral("projects/detail/room/edit/complex"));
    EXPECT_EQ(list->editRoute(1), QStringLiteral("projects/detail/room/edit/complex2"));
    // An index past the end gets the route of the first editor.
    EXPECT_EQ(list->editRoute(5), QStringLiteral("projects/detail/room/edit/complex"));

    // The answer has to be set before remove() asks its question. Dismissing keeps both outlines
    // and logs no event; confirming removes one and logs the list index as shape_id.
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    list->remove(1);
    QApplication::processEvents();
    EXPECT_EQ(bloc->complexes()->size(), 2);
    EXPECT_FALSE(w.sink->events.contains(QStringLiteral("complex_shape_delete: shape_id=1")));
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    list->remove(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->cards().size() == 1; }, 5000));
    EXPECT_EQ(bloc->complexes()->size(), 1);
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("complex_shape_delete: shape_id=1")));
    const QList<MessageBox::Asked> asked = MessageBox::takeAsked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().title, w.scope->localizations()->confirm_delete_form());
    list->deleteLater();
}

TEST(OutlineList, PreviewScalesIntoItsBox)
{
    // In a box of 100 the longer side takes 90, so the scale is 90 / 400 = 0.225 and the height
    // becomes 200 * 0.225 = 45. The shape is centred at (50, 50).
    const QPainterPath wide = ComplexPreview::placedPath(
        outlineOf(Json {{"points", cornerList({{0, 0}, {400, 0}, {400, 200}, {0, 200}})}}), 100);
    const QRectF box = wide.boundingRect();
    EXPECT_NEAR(box.width(), 90.0, 1e-9);
    EXPECT_NEAR(box.height(), 45.0, 1e-9);
    EXPECT_NEAR(box.center().x(), 50.0, 1e-9);
    EXPECT_NEAR(box.center().y(), 50.0, 1e-9);
    // No corners: nothing to scale, only the grey box is drawn.
    EXPECT_TRUE(ComplexPreview::placedPath(outlineOf(Json {{"points", Json::array()}}), 100).isEmpty());
    // A single corner has no extent to scale either, so the path stays empty.
    EXPECT_TRUE(ComplexPreview::placedPath(outlineOf(Json {{"points", cornerList({{5, 5}})}}), 100).isEmpty());
}
