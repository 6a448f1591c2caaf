#pragma once

#include "core/services/image_picker.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CameraCapturePage;
class QTemporaryDir;

// The toolkit's open-file dialog, filtered to pictures, over the program's window;
// and, where the machine has a camera, the capture page on the window's navigator.
// A photo is written as a JPEG into a folder of the picker's own that goes with it;
// callers copy it, as they copy a picked file.
class QtImagePicker : public ImagePicker {
public:
    explicit QtImagePicker(QWidget* window = nullptr);
    ~QtImagePicker() override;
    void setWindow(QWidget* window) { m_window = window; }
    QCoro::Task<std::optional<QString>> pickImage() override;
    bool hasCamera() const override;
    QCoro::Task<std::optional<QString>> takePhoto() override;

private:
    // Connects the default camera to the page; its objects live as long as the page.
    void attachCamera(CameraCapturePage* page);
    // Writes the shot into the picker's folder under a new name: its path, or empty.
    QString writePhoto(const QImage& image);

    QPointer<QWidget> m_window;
    std::unique_ptr<QTemporaryDir> m_photos;
};
