#pragma once

#include "core/sketch/v2_sketch.h"

class QWidget;
class RoomDataComplex2EditWidget;
class ServiceLocator;

// Registers the sketch editor's parts of the room editor: the floor-plan photo button
// of the new-room screen and the room data tab, which hands the recognised sketch on;
// and the bottom panels of the sketch editor's modes.
void registerSketchEditorParts(ServiceLocator& locator);

// The sketch editor's bottom panel of a mode.
QWidget* makeSketchPanel(RoomDataComplex2EditWidget& editor, V2EditorMode mode);
