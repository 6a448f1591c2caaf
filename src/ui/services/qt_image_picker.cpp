/*
 * Gets a picture's path either from a file dialog or from a camera page, in both cases as a
 * coroutine that yields no value when the user gives up. For a photo, takePhoto() makes the page,
 * attachCamera() wires the camera to it, and the navigator's result resumes the wait. In between,
 * the page's request triggers a capture, the captured image goes through writePhoto(), and the
 * path it returns finishes the page.
 */
#include "ui/services/qt_image_picker.h"

#include "ground/dev_log.h"
#include "ui/main_window.h"
#include "ui/router/navigator.h"
#include "ui/widgets/camera_capture_page.h"

#include <QCamera>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageCapture>
#include <QImageWriter>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QVideoFrame>
#include <QVideoSink>

#include <QCoroSignal>

namespace {
const QString kQtImagePickerTag = QStringLiteral("ImagePicker");
constexpr int kJpegQuality = 90;
} // namespace

QtImagePicker::QtImagePicker(QWidget* window)
    : m_window(window)
{
}

// Defined here because the header only declares QTemporaryDir, and the unique_ptr needs the full
// type to destroy it. Its destruction removes the folder with the photos in it.
QtImagePicker::~QtImagePicker() = default;

QCoro::Task<std::optional<QString>> QtImagePicker::pickImage()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Not deleted on close: `finished` is delivered in the dialog's context.
    auto* dialog = new QFileDialog(
        m_window, QString(), folder, QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Opens without blocking; the coroutine is suspended below until the dialog finishes.
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.front();
}

bool QtImagePicker::hasCamera() const
{
    return !QMediaDevices::videoInputs().isEmpty();
}

QCoro::Task<std::optional<QString>> QtImagePicker::takePhoto()
{
    // The window may be unset, destroyed or of another type; each case ends as no photo.
    auto* window = qobject_cast<MainWindow*>(m_window.data());
    Navigator* nav = window ? window->navigator() : nullptr;
    if (!nav)
        co_return std::nullopt;
    auto* page = new CameraCapturePage;
    // Done before the push, so a missing camera is already reported on the page when it opens.
    attachCamera(page);
    const std::optional<QString> path = co_await nav->pushForResult<QString>(page);
    if (!path || !QFileInfo::exists(*path))
        co_return std::nullopt;
    co_return path;
}

void QtImagePicker::attachCamera(CameraCapturePage* page)
{
    using Problem = CameraCapturePage::Problem;
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        // Unplugged since the choice was offered.
        page->showProblem(Problem::Camera);
        return;
    }
    // The page is the parent of all four objects, so leaving it also ends the camera's use.
    auto* session = new QMediaCaptureSession(page);
    auto* camera = new QCamera(device, page);
    auto* capture = new QImageCapture(page);
    auto* sink = new QVideoSink(page);
    session->setCamera(camera);
    session->setImageCapture(capture);
    session->setVideoSink(sink);
    QObject::connect(sink, &QVideoSink::videoFrameChanged, page,
        [page](const QVideoFrame& frame) { page->showFrame(frame.toImage()); });
    QObject::connect(camera, &QCamera::errorOccurred, page, [page](QCamera::Error error, const QString& text) {
        if (error == QCamera::NoError)
            return;
        devLog(kQtImagePickerTag, QStringLiteral("camera: ") + text);
        page->showProblem(Problem::Camera, text);
    });
    QObject::connect(page, &CameraCapturePage::takeRequested, capture, [page, capture] {
        // The page asks only while it shows pictures; the camera may still refuse,
        // most often through errorOccurred (which ends the taking) before capture()
        // returns.
        const bool ready = capture->isReadyForCapture();
        // capture() is skipped when the camera is not ready, and returns a negative number when it
        // refuses. The isTaking() test keeps a refusal already reported through errorOccurred from
        // being shown twice.
        if ((!ready || capture->capture() < 0) && page->isTaking()) {
            devLog(kQtImagePickerTag, QStringLiteral("shot refused: ") + capture->errorString());
            page->showProblem(Problem::Shot, capture->errorString());
        }
    });
    QObject::connect(capture, &QImageCapture::imageCaptured, page, [this, page](int, const QImage& image) {
        const QString path = writePhoto(image);
        // On a failed save the page stays open with the problem; only a written file finishes it.
        if (path.isEmpty())
            page->showProblem(Problem::Save);
        else
            page->finish(path);
    });
    QObject::connect(
        capture, &QImageCapture::errorOccurred, page, [page](int, QImageCapture::Error, const QString& text) {
            devLog(kQtImagePickerTag, QStringLiteral("shot failed: ") + text);
            page->showProblem(Problem::Shot, text);
        });
    camera->start();
}

QString QtImagePicker::writePhoto(const QImage& image)
{
    if (image.isNull())
        return {};
    // The folder is made with the first photo and shared by the later ones.
    if (!m_photos)
        m_photos = std::make_unique<QTemporaryDir>();
    if (!m_photos->isValid()) {
        devLog(kQtImagePickerTag, QStringLiteral("no folder for photos: ") + m_photos->errorString());
        return {};
    }
    QTemporaryFile file(m_photos->filePath(QStringLiteral("photo-XXXXXX.jpg")));
    // The file must outlast this local object, since the caller gets only its path.
    file.setAutoRemove(false);
    if (!file.open()) {
        devLog(kQtImagePickerTag, QStringLiteral("photo not written: ") + file.errorString());
        return {};
    }
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image)) {
        devLog(kQtImagePickerTag, QStringLiteral("photo not written: ") + writer.errorString());
        // With automatic removal off, a partly written file has to be deleted by hand.
        file.remove();
        return {};
    }
    file.close();
    return file.fileName();
}
