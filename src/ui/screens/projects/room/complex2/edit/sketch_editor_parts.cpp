/*
 * Gives the service locator two factories: one for the floor-plan photo button, one for the bottom
 * panel of an editor mode. The button factory is written into a set of factories shared with the
 * rest of the room editor, so an existing set is extended rather than replaced. The panel factory
 * is registered on its own and simply points at the mode switch below.
 */
#include "ui/screens/projects/room/complex2/edit/sketch_editor_parts.h"

#include "injection/service_locator.h"
#include "ui/screens/projects/room/complex2/edit/room_data_complex2_edit_widget.h"
#include "ui/screens/projects/room/complex2/edit/sketch_panels.h"
#include "ui/screens/projects/room/complex2/edit/sketch_sizing_panels.h"
#include "ui/screens/projects/room/complex2/plan_photo_import/plan_photo_import.h"
#include "ui/screens/projects/room/room_editor_parts.h"

#include <QVariant>

QWidget* makeSketchPanel(RoomDataComplex2EditWidget& editor, V2EditorMode mode)
{
    // There is no default label: a value outside the listed modes drops out of the switch and gets
    // null instead of a panel.
    switch (mode) {
    case V2EditorMode::sizing:
        return buildWallsCarousel(editor);
    case V2EditorMode::diagonal:
        return buildDiagonalsCarousel(editor);
    case V2EditorMode::sketching:
    case V2EditorMode::height:
    case V2EditorMode::radius:
        return SketchPanels::make(editor, mode);
    }
    return nullptr;
}

void registerSketchEditorParts(ServiceLocator& locator)
{
    // A set that is already registered is reused, so whatever else was put in it stays; only
    // planPhotoButton is overwritten.
    std::shared_ptr<RoomEditorParts::Factories> factories;
    if (locator.isRegistered<RoomEditorParts::Factories>()) {
        factories = locator.get<RoomEditorParts::Factories>();
    } else {
        factories = std::make_shared<RoomEditorParts::Factories>();
        locator.registerInstance<RoomEditorParts::Factories>(factories);
    }
    factories->planPhotoButton = [](QWidget* parent, RoomEditorParts::SketchCallback onSketch) -> QWidget* {
        auto* button = new PlanPhotoImportButton(
            [onSketch](V2Sketch sketch) -> QCoro::Task<> {
                // The callback may be empty and is then skipped. It is captured by the lambda
                // object, not by the coroutine frame, so a co_await placed before this use would
                // need that object to outlive the wait.
                if (onSketch)
                    onSketch(QVariant::fromValue(std::move(sketch)));
                co_return;
            },
            parent);
        button->setObjectName(QStringLiteral("planPhotoImport"));
        return button;
    };

    // The bottom panels of the sketch editor's modes.
    locator.registerInstance<SketchPanelFactory>(
        std::make_shared<SketchPanelFactory>(SketchPanelFactory {makeSketchPanel}));
}
