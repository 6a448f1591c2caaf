/*
 * Carries a document from its writer to a file the user picks, and on to the share sheet. run()
 * chains the steps: choosePath asks for the target, writeDocument generates on a worker thread and
 * writeBytes replaces the file. Failures travel as exceptions between the steps, and run() turns
 * them into a result. The dialog is held by reference across suspensions, so it must outlive the
 * task.
 */
#include "core/documents/document_export.h"

#include "core/helpers/document_file_name.h"
#include "core/helpers/file_save_helper.h"
#include "core/services/interface_texts.h"
#include "core/services/share_sheet.h"
#include "l10n/app_localizations.h"

#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <stdexcept>

namespace {

// Brings a failure back from the worker as text, an empty error meaning success. Left to
// QtConcurrent, an exception not derived from QException would arrive as QUnhandledException,
// without its own message.
struct Generated {
    QByteArray bytes;
    QString error;
};

// A plain function, so the job is not a temporary inside a co_await expression.
QFuture<Generated> startGeneration(std::shared_ptr<DocumentWriter> writer)
{
    // The captured shared pointer keeps the writer alive until the job ends, even if the waiting
    // coroutine is gone.
    return QtConcurrent::run([writer]() {
        Generated out;
        try {
            out.bytes = writer->generate();
        } catch (const std::exception& e) {
            out.error = QString::fromUtf8(e.what());
        } catch (...) {
            out.error = QStringLiteral("the document could not be generated");
        }
        return out;
    });
}

} // namespace

QString documentExtension(DocumentFormat format)
{
    return format == DocumentFormat::Pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx");
}

namespace DocumentExport {

QCoro::Task<std::optional<QString>> choosePath(SaveDialog& dialog, DocumentExportRequest request)
{
    const QString extension = documentExtension(request.format);
    const QString proposed = DocumentFileName::sanitize(request.name) + extension;
    std::optional<QString> path = co_await pickSavePath(dialog, request.dialogTitle, proposed);
    if (!path)
        co_return std::nullopt;
    // Some writers need the dialog's answer exactly as given, so the extension step is passed over
    // for them.
    if (request.keepChosenPath)
        co_return path;
    co_return DocumentFileName::withExtension(*path, extension);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toUtf8().toStdString());
    // A short write counts as a failure and commit() is then not reached, so the target is not
    // replaced and QSaveFile drops its temporary file.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toUtf8().toStdString());
}

QCoro::Task<QString> writeDocument(std::shared_ptr<DocumentWriter> writer, QString path)
{
    QFuture<Generated> future = startGeneration(writer);
    Generated generated = co_await future;
    // The worker's error becomes an exception again here, before the target path is touched.
    if (!generated.error.isEmpty())
        throw std::runtime_error(generated.error.toStdString());
    writeBytes(path, generated.bytes);
    co_return path;
}

QCoro::Task<DocumentExportResult> run(
    SaveDialog& dialog, DocumentExportRequest request, std::shared_ptr<DocumentWriter> writer)
{
    DocumentExportResult outcome;
    try {
        // Generation starts after a path is chosen, so cancelling costs no work.
        std::optional<QString> path = co_await choosePath(dialog, request);
        if (!path) {
            outcome.kind = DocumentExportResult::Kind::Cancelled;
            co_return outcome;
        }
        QString file = co_await writeDocument(writer, *path);
        outcome.kind = DocumentExportResult::Kind::Written;
        outcome.file = file;
    } catch (const std::exception& e) {
        outcome.kind = DocumentExportResult::Kind::Failed;
        outcome.error = QString::fromUtf8(e.what());
    }
    co_return outcome;
}

QCoro::Task<> shareWritten(
    std::shared_ptr<ShareSheet> shareSheet, QString file, QString subject, QString text, QRect origin)
{
    // Inside a coroutine the throw reaches the caller when it awaits the task, not at the call.
    if (!shareSheet)
        throw std::runtime_error(interfaceTexts()->document_sharing_unavailable().toStdString());
    // A named list: GCC 12 cannot build an initializer list inside a co_await.
    QStringList paths;
    paths << file;
    co_await shareSheet->shareFiles(paths, subject, text, origin);
}

} // namespace DocumentExport
