#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class SaveDialog;
class ShareSheet;

// What a generated document is written as.
enum class DocumentFormat { Pdf, Xlsx };

// ".pdf" or ".xlsx".
QString documentExtension(DocumentFormat format);

// One document writer: lays a document out and gives its bytes. generate() runs on a
// worker thread, so a writer holds copies of everything it reads and touches no
// shared state; it throws std::exception on failure.
class DocumentWriter {
public:
    virtual ~DocumentWriter() = default;
    virtual DocumentFormat format() const = 0;
    virtual QByteArray generate() = 0;
};

// How an export ended; each document holder maps it onto its own states.
struct DocumentExportResult {
    enum class Kind { Written, Cancelled, Failed };
    Kind kind = Kind::Cancelled;
    QString file; // Written: the file
    QString error; // Failed: what went wrong, for the user
};

struct DocumentExportRequest {
    // Proposed name without extension; sanitised here.
    QString name;
    DocumentFormat format = DocumentFormat::Pdf;
    QString dialogTitle = QStringLiteral("Select a location to save the file:");
    // Writers that keep the chosen path as it is get no extension appended.
    bool keepChosenPath = false;
};

// The export sequence every document holder runs: name, save dialog, extension,
// generation off the UI thread, bytes to a temporary file that replaces the target
// only once complete. Sharing the written file (shareWritten) is the holder's next step.
namespace DocumentExport {

// The target path, or nothing when the user cancelled the dialog.
QCoro::Task<std::optional<QString>> choosePath(SaveDialog& dialog, DocumentExportRequest request);

// Generates the document on a worker thread and writes it to the path; the path it
// wrote. Throws std::runtime_error on failure, leaving a file already at the path
// as it was.
QCoro::Task<QString> writeDocument(std::shared_ptr<DocumentWriter> writer, QString path);

// The bytes to the path through a temporary file renamed over it; throws
// std::runtime_error when that fails (the old file stays).
void writeBytes(const QString& path, const QByteArray& bytes);

// The whole sequence for a writer that is ready before the dialog opens.
QCoro::Task<DocumentExportResult> run(
    SaveDialog& dialog, DocumentExportRequest request, std::shared_ptr<DocumentWriter> writer);

// Hands a written file to the share sheet under the document's subject and text.
// Throws std::runtime_error when there is no share sheet (the message in the
// interface language) or the share fails; the file stays written either way.
QCoro::Task<> shareWritten(
    std::shared_ptr<ShareSheet> shareSheet, QString file, QString subject, QString text, QRect origin);

} // namespace DocumentExport
