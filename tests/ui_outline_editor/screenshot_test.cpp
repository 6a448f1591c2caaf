/*
 * Renders the outline editor and the room's outline list to picture files, for each look that
 * TestShots passes in. One window is led through a fixed chain of steps: a tapped wall, the
 * diagonal manager, the choice of a diagonal, its length dialog and the pencil. Each step starts
 * from the state the one before left, so their order matters.
 */
#include "outline_fixture.h"

#include "test_shots.h"

#include "core/services/interface_language.h"
#include "domain/entities/night_theme_entity.h"
#include "ui/screens/projects/room/complex/room_data_complex_widget.h"
#include "ui/themes/theme_notifier.h"
#include "ui/widgets/bottom_sheet.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

TEST(OutlineEditorScreenshots, RenderScreens)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        OutlineWindow w(look.language);
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.window->resize(900, 760);
        // The diagonal runs from corner 0 (200, 200) to corner 4 (600, 600), so its length is 400
        // × √2 ≈ 565.7.
        ComplexEntity l = outlineOf(Json {
            {"points", cornerList({{200, 200}, {400, 200}, {400, 400}, {600, 400}, {600, 600}, {200, 600}})},
            {"walls",
                Json::array({Json {{"wallId", 4}, {"lengthLock", true}, {"positionLock", false}, {"inside", false},
                    {"radius", 60.0}}})},
            {"diagonals", Json::array({Json {{"id", "d1"}, {"startIndex", 0}, {"endIndex", 4}, {"length", 565.7}}})}});
        std::shared_ptr<RoomEditBloc> bloc = w.draft(l);
        auto* page = w.openEditor(bloc, 0);
        const auto shoot = [&](QWidget* widget, const QString& name) {
            QApplication::processEvents();
            // processEvents() does not carry out deleteLater() here, so closed widgets are removed
            // by hand before the picture is taken.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(TestShots::save(widget, name + look.suffix()));
        };
        shoot(w.window.get(), QStringLiteral("outline_editor"));
        // onTap() takes screen positions, so the middle of the left wall is converted from outline
        // units first.
        page->onTap(
            QPointF(page->worker()->view().toScreen({200, 400}).x, page->worker()->view().toScreen({200, 400}).y));
        shoot(w.window.get(), QStringLiteral("outline_editor_wall"));
        page->onTap(QPointF(5, 700));
        page->showDiagonalManager();
        shoot(w.window.get(), QStringLiteral("outline_editor_diagonals"));
        // "Add" in the manager closes it and starts the choice, as a user would.
        auto* add = w.window->findChild<QPushButton*>(QStringLiteral("addDiagonal"));
        // Inside the lambda an ASSERT leaves only the current look, not the whole test.
        ASSERT_NE(add, nullptr);
        add->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The sheet may be deleted or merely hidden; either ends the wait.
                const auto* sheet = w.window->findChild<BottomSheet*>();
                return !sheet || !sheet->isVisible();
            },
            2000));
        page->onTap(
            QPointF(page->worker()->view().toScreen({200, 200}).x, page->worker()->view().toScreen({200, 200}).y));
        shoot(w.window.get(), QStringLiteral("outline_editor_diagonal_hint"));
        page->promptDiagonalLength(0, 3);
        // Without an open dialog this picture is left out.
        if (page->lengthDialog())
            shoot(page->lengthDialog(), QStringLiteral("outline_editor_diagonal_dialog"));
        // The choice and its dialog are ended before the pencil starts.
        page->cancelDiagonalSelection();
        if (page->lengthDialog())
            page->lengthDialog()->close();
        page->startPencil();
        page->onTap(QPointF(100, 100));
        page->onTap(QPointF(300, 100));
        shoot(w.window.get(), QStringLiteral("outline_editor_pencil"));

        auto* holder = new QWidget(w.nav()->currentPage());
        holder->setAutoFillBackground(true);
        holder->setGeometry(0, 0, 420, 720);
        auto* list = new RoomDataComplexWidget(bloc, holder);
        list->setGeometry(10, 10, 400, 700);
        holder->show();
        shoot(holder, QStringLiteral("outline_list"));
    });
}
