// File names, extensions and the write step every document export shares.

#include "await_task.h"
#include "interface_language_scope.h"
#include "seam_fakes.h"

#include "core/documents/document_export.h"
#include "core/helpers/document_file_name.h"
#include "core/services/save_dialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct FixedWriter : DocumentWriter {
    QByteArray bytes;
    bool fail = false;
    DocumentFormat format() const override { return DocumentFormat::Xlsx; }
    QByteArray generate() override
    {
        if (fail)
            throw std::runtime_error("layout failed");
        return bytes;
    }
};

// A file that cannot be opened reads as empty, just like an empty one, so callers compare with
// non-empty content to prove that the file exists.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(DocumentFileName, ForbiddenCharactersControlsLengthAndBlanks)
{
    struct Case {
        QString in;
        QString out;
    };
    // Each forbidden or control character becomes one hyphen, so the name keeps its length until
    // the cut: 130 characters come back as 120. Blanks stay as they are, doubled, leading and
    // trailing ones included.
    const std::vector<Case> cases = {
        {QStringLiteral("Смета ул. Ленина 1/2 д.5 кв. 7"), QStringLiteral("Смета ул. Ленина 1-2 д.5 кв. 7")},
        {QStringLiteral("a\\b:c*d?e\"f<g>h|i"), QStringLiteral("a-b-c-d-e-f-g-h-i")},
        {QStringLiteral("tab\there\nnew"), QStringLiteral("tab-here-new")},
        {QStringLiteral("  inner  and trailing  "), QStringLiteral("  inner  and trailing  ")},
        {QString(130, QLatin1Char('x')), QString(120, QLatin1Char('x'))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentFileName::sanitize(c.in), c.out) << c.in.toStdString();
    // The empty middle part adds no second blank, and the slash inside the last part is replaced
    // as in sanitize.
    EXPECT_EQ(DocumentFileName::fromParts({QStringLiteral("Estimate"), QString(), QStringLiteral("a/b")}),
        QStringLiteral("Estimate a-b"));
}

TEST(DocumentFileName, ExtensionIsAppendedUnlessThePathEndsWithIt)
{
    struct Case {
        QString path;
        QString extension;
        QString out;
    };
    // Only the end of the path counts, and case is ignored: "a.PDF" stays as it is, while
    // "a.pdf.old" gets a second ".pdf". An extension inside a folder name does not count either.
    const std::vector<Case> cases = {
        {QStringLiteral("/d/a"), QStringLiteral(".pdf"), QStringLiteral("/d/a.pdf")},
        {QStringLiteral("/d/a.pdf"), QStringLiteral(".pdf"), QStringLiteral("/d/a.pdf")},
        {QStringLiteral("/d/a.PDF"), QStringLiteral(".pdf"), QStringLiteral("/d/a.PDF")},
        {QStringLiteral("/d/a.pdf.old"), QStringLiteral(".pdf"), QStringLiteral("/d/a.pdf.old.pdf")},
        {QStringLiteral("/d/x.xlsx-old/a"), QStringLiteral(".xlsx"), QStringLiteral("/d/x.xlsx-old/a.xlsx")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentFileName::withExtension(c.path, c.extension), c.out) << c.path.toStdString();
}

TEST(DocumentExport, WritesCancelsAndKeepsTheOldFileOnFailure)
{
    QTemporaryDir dir;
    FakeSaveDialog dialog;
    auto writer = std::make_shared<FixedWriter>();
    writer->bytes = "new content";
    DocumentExportRequest request;
    request.name = QStringLiteral("Estimate 1/2");
    request.format = DocumentFormat::Xlsx;

    // Cancelled twice: two cancelled outcomes, nothing written.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            TestAwait::await(DocumentExport::run(dialog, request, writer)).kind, DocumentExportResult::Kind::Cancelled);
    // The dialog is offered the cleaned name with the extension of the format already on it, even
    // when the user then cancels.
    EXPECT_EQ(dialog.names.last(), QStringLiteral("Estimate 1-2.xlsx"));

    // The answer carries no extension, while the old file is created with one. The export has to
    // add ".xlsx" itself to reach that file, so this also covers the path completion after the
    // dialog.
    const QString target = dir.filePath(QStringLiteral("old"));
    QFile old(target + QStringLiteral(".xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    // Closing flushes the buffered bytes, so the old content is on disk before the export runs.
    old.close();
    dialog.answer = target;

    writer->fail = true;
    DocumentExportResult failed = TestAwait::await(DocumentExport::run(dialog, request, writer));
    EXPECT_EQ(failed.kind, DocumentExportResult::Kind::Failed);
    EXPECT_EQ(failed.error, QStringLiteral("layout failed"));
    // The generator threw, so the file the user chose to overwrite must still hold its former
    // bytes.
    EXPECT_EQ(contentOf(target + QStringLiteral(".xlsx")), QByteArray("old content"));

    writer->fail = false;
    DocumentExportResult written = TestAwait::await(DocumentExport::run(dialog, request, writer));
    EXPECT_EQ(written.kind, DocumentExportResult::Kind::Written);
    EXPECT_EQ(written.file, target + QStringLiteral(".xlsx"));
    EXPECT_EQ(contentOf(written.file), QByteArray("new content"));

    // A folder that cannot be written: a clear failure.
    dialog.answer = dir.filePath(QStringLiteral("missing/folder/a"));
    // The writer succeeds here and the parent folders do not exist, so the failure comes from the
    // write step. Only the start of the message is compared.
    DocumentExportResult unwritable = TestAwait::await(DocumentExport::run(dialog, request, writer));
    EXPECT_EQ(unwritable.kind, DocumentExportResult::Kind::Failed);
    EXPECT_TRUE(unwritable.error.startsWith(QStringLiteral("Cannot write"))) << unwritable.error.toStdString();
}

TEST(DocumentExport, SharesTheWrittenFileOrSaysInTheInterfaceLanguageThatItCannot)
{
    auto share = std::make_shared<FakeShareSheet>();
    const QRect origin(1, 2, 3, 4);
    TestAwait::await(DocumentExport::shareWritten(
        share, QStringLiteral("/docs/act.pdf"), QStringLiteral("subject"), QStringLiteral("text"), origin));
    // Stops the test here if the count is wrong, since calls[0] below would otherwise read past
    // the end.
    ASSERT_EQ(share->calls.size(), 1u);
    EXPECT_EQ(share->calls[0].paths, QStringList {QStringLiteral("/docs/act.pdf")});
    EXPECT_EQ(share->calls[0].subject, QStringLiteral("subject"));
    EXPECT_EQ(share->calls[0].text, QStringLiteral("text"));
    EXPECT_EQ(share->calls[0].origin, origin);

    // Without a share sheet the reason reaches the user, so it is in their language.
    for (const auto& [code, expected] :
        {std::pair {QStringLiteral("en"), QStringLiteral("Sharing files is not available")},
            std::pair {QStringLiteral("ru"), QStringLiteral("Отправка файлов недоступна")}}) {
        // Set before the call, because the message is worded while shareWritten runs.
        InterfaceLanguageScope language(code);
        try {
            TestAwait::await(DocumentExport::shareWritten(
                nullptr, QStringLiteral("/docs/act.pdf"), QStringLiteral("subject"), QStringLiteral("text"), origin));
            // Reached only when nothing was thrown; without it a silent success would pass the
            // test.
            ADD_FAILURE() << "no failure in " << code.toStdString();
        } catch (const std::runtime_error& error) {
            // The message is decoded as UTF-8, which the Russian text needs to compare equal.
            EXPECT_EQ(QString::fromUtf8(error.what()), expected);
        }
    }
}
