#pragma once

#include "core/services/image_picker.h"

#include <QPointer>
#include <QWidget>

// The toolkit's open-file dialog, filtered to pictures, over the program's window.
// No camera source: none of the toolkit modules the program uses captures video.
class QtImagePicker : public ImagePicker {
public:
    explicit QtImagePicker(QWidget* window = nullptr);
    void setWindow(QWidget* window) { m_window = window; }
    QCoro::Task<std::optional<QString>> pickImage() override;

private:
    QPointer<QWidget> m_window;
};
