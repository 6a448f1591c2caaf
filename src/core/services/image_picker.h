#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

// Lets the user choose one picture file. The container holds the program's one;
// tests hand in a fake that answers at once.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // The chosen file's path, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> pickImage() = 0;
    // Whether a camera can take the picture instead; none by default.
    virtual bool hasCamera() const { return false; }
    // A picture taken with the camera, saved to a file: its path, or nothing.
    virtual QCoro::Task<std::optional<QString>> takePhoto() { co_return std::nullopt; }
};
