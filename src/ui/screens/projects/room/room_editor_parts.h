#pragma once

#include <QVariant>

#include <functional>
#include <memory>

class QWidget;
class RoomEditBloc;

// Pieces of the room editor that other parts of the program provide: the outline
// list of a drawn room and the floor-plan photo button. Each is made through a
// factory that its owner registers in the container (RoomEditorParts::Factories;
// the program registers both at start). Tests register fakes; a slot whose factory
// is not registered stays empty.
namespace RoomEditorParts {

// Hands over a recognised outline (an opaque sketch value for the sketch editor).
using SketchCallback = std::function<void(QVariant sketch)>;
using PlanPhotoButtonFactory = std::function<QWidget*(QWidget* parent, SketchCallback onSketch)>;
using ComplexListFactory = std::function<QWidget*(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent)>;

// The factories a container holds; an empty one leaves its slot empty.
struct Factories {
    PlanPhotoButtonFactory planPhotoButton;
    ComplexListFactory complexList;
};

// Each gives a slot that takes its part when it is first shown, from the factories
// registered in its window's scope.
QWidget* makePlanPhotoButton(QWidget* parent, SketchCallback onSketch);
QWidget* makeComplexList(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent);

} // namespace RoomEditorParts
