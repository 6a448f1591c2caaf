#include "ui/services/qt_save_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include <QCoroSignal>

QtSaveDialog::QtSaveDialog(QWidget* window)
    : m_window(window)
{
}

QCoro::Task<std::optional<QString>> QtSaveDialog::chooseSavePath(QString title, QString suggestedName)
{
    // The user's documents (or home), never the program's own folder.
    const QString folder = SaveDialog::startFolder();
    // Not WA_DeleteOnClose: the awaited `finished` arrives as a call queued to the
    // dialog, and a dialog deleted on close would drop it and never resume us.
    auto* dialog = new QFileDialog(m_window, title, folder + QLatin1Char('/') + suggestedName);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The document's own type as the filter, so that the list shows files of that type.
    if (const QString suffix = QFileInfo(suggestedName).suffix(); !suffix.isEmpty()) {
        dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(suffix.toUpper(), suffix.toLower()));
        dialog->setDefaultSuffix(suffix.toLower());
    }
    dialog->selectFile(suggestedName);
    dialog->open();
    // Resumed only while the dialog lives: the signal is delivered in its context.
    const int result = co_await qCoro(dialog, &QDialog::finished);
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.front();
}
