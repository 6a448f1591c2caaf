#pragma once

class ServiceLocator;

// Registers the sketch editor's parts of the room editor: the floor-plan photo button
// of the new-room screen and the room data tab, which hands the recognised sketch on.
void registerSketchEditorParts(ServiceLocator& locator);
