#include "ui/services/qt_image_picker.h"

#include <QFileDialog>
#include <QStandardPaths>

#include <QCoroSignal>

QtImagePicker::QtImagePicker(QWidget* window)
    : m_window(window)
{
}

QCoro::Task<std::optional<QString>> QtImagePicker::pickImage()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Not deleted on close: `finished` is delivered in the dialog's context.
    auto* dialog = new QFileDialog(
        m_window, QString(), folder, QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.front();
}
