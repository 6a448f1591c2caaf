#pragma once

#include "core/services/save_dialog.h"

#include <QPointer>
#include <QWidget>

// The save dialog of the toolkit, opened over the program's window. It asks for a
// path only: the chosen file is left as it is (the export writes a temporary file
// and renames it over the old one).
class QtSaveDialog : public SaveDialog {
public:
    // The dialog opens over `window` (set later with setWindow when the program's
    // window does not exist yet).
    explicit QtSaveDialog(QWidget* window = nullptr);
    void setWindow(QWidget* window) { m_window = window; }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName) override;

private:
    QPointer<QWidget> m_window;
};
