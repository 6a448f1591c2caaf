#pragma once

#include "core/services/open_file_dialog.h"

#include <QPointer>
#include <QWidget>

// The desktop's open-file dialog over the program's window.
class QtOpenFileDialog : public OpenFileDialog {
public:
    void setWindow(QWidget* window) { m_window = window; }
    QCoro::Task<std::optional<QString>> chooseOpenPath(QString title, QStringList suffixes) override;

private:
    QPointer<QWidget> m_window;
};
