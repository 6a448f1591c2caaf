#pragma once

#include <QString>

class QWidget;

// Opens a link of the program's own (the information screens, the terms of service)
// through the container's URL launcher. A link the build leaves empty, or one that no
// program here can open, says so in a snack bar over `from`: a tap never does nothing.
void openExternalLink(QWidget* from, const QString& link);
