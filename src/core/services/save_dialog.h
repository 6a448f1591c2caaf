#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

// The platform's save-file dialog, owned by the container: the real one opens over
// the program's window; tests hand in one that answers at once.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // The path the user chose, or nothing when the dialog was cancelled. The dialog
    // only asks: it neither creates nor empties the chosen file.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName) = 0;

    // The folder the dialog opens in: the user's documents folder where it exists,
    // else the home folder; never the folder the program was started from.
    static QString startFolder();
};
