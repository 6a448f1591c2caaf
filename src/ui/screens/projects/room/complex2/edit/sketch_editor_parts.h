#pragma once

class ServiceLocator;

// Registers the sketch editor's parts of the room editor: the floor-plan photo button
// of the new-room screen and the room data tab, which hands the recognised sketch on;
// and the bottom panels of the sketch editor's modes.
void registerSketchEditorParts(ServiceLocator& locator);
