#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// The platform's open-file dialog, owned by the container; tests hand in one that
// answers at once.
class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;
    // The chosen file's path, or nothing when the dialog was cancelled. `suffixes`
    // ("json", "xlsx") limit the files offered; empty offers every file.
    virtual QCoro::Task<std::optional<QString>> chooseOpenPath(QString title, QStringList suffixes) = 0;
};
