#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

class SaveDialog;

// The save-file step of every export: asks for a file with the given dialog title
// and suggested file name (any type) and gives the chosen local path, or nothing
// when the user cancels.
//
// Only a path is returned: the file is neither created nor emptied here, so a file
// that exists keeps its content until the export writes the new one (to a
// temporary file that then replaces it). A cancelled or failed export therefore
// never destroys the file the user picked.
QCoro::Task<std::optional<QString>> pickSavePath(SaveDialog& dialog, QString dialogTitle, QString suggestedName);
