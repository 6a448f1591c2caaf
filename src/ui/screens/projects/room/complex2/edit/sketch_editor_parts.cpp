#include "ui/screens/projects/room/complex2/edit/sketch_editor_parts.h"

#include "injection/service_locator.h"
#include "ui/screens/projects/room/complex2/plan_photo_import/plan_photo_import.h"
#include "ui/screens/projects/room/room_editor_parts.h"

#include <QVariant>

void registerSketchEditorParts(ServiceLocator& locator)
{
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
                if (onSketch)
                    onSketch(QVariant::fromValue(std::move(sketch)));
                co_return;
            },
            parent);
        button->setObjectName(QStringLiteral("planPhotoImport"));
        return button;
    };
}
