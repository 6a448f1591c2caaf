#include "ui/services/qt_save_dialog.h"

#include <QFileDialog>
#include <QStandardPaths>

#include <QCoroSignal>

QtSaveDialog::QtSaveDialog(QWidget* window)
    : m_window(window)
{
}

QCoro::Task<std::optional<QString>> QtSaveDialog::chooseSavePath(QString title, QString suggestedName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto* dialog = new QFileDialog(m_window, title, folder + QLatin1Char('/') + suggestedName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    const QStringList files = guard->selectedFiles();
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.front();
}
