// A workbook the reader refuses ends the import with what is wrong with the file,
// not only with "not a workbook"; the catalogue stays as it was.
#include "exchange_fixture.h"
#include "workbook_bytes.h"

namespace {

const QByteArray kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const QByteArray kRelations = "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";

// The sheet is named after a section that seedCatalogue stores, so a refusal cannot be put down to
// an unknown section. Without the second argument the book has no shared texts.
QByteArray wallsWith(const QByteArray& rows, const QByteArray& sharedStrings = QByteArray())
{
    return workbookOf({QStringLiteral("Стены")}, {rows}, sharedStrings);
}

// The workbook with one byte of its sheet changed after it was packed: the entry's
// checksum no longer matches.
QByteArray withChangedSheetByte()
{
    QByteArray book = wallsWith(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Наименование</t></is></c></row>)");
    // Searches the packed bytes for plain text, so it depends on workbookOf storing the sheet
    // uncompressed.
    const qsizetype at = book.indexOf("<sheetData>");
    // Swaps one letter for another, so lengths and offsets in the archive stay right and the
    // checksum alone gives the change away. The tag no longer matches its closing one either, but
    // the expected message is about unpacking, so the checksum has to be checked before the XML.
    book[at + 1] = 'S';
    return book;
}

} // namespace

TEST_F(Exchange, AnUnreadableWorkbookIsRefusedWithWhatIsWrongWithIt)
{
    seedCatalogue();
    const QStringList before = everything();
    // Starts with a space because it is appended to the sentence that names the fault.
    const QString unchanged = QStringLiteral(" Каталог не изменён.");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // Two cases sit one step past a format limit: row 1048577 after 1048576, and column XFE after
    // XFD. The shared text case asks for index 5 of an empty table. The last two are zipped by
    // hand, since they need a book that lacks its workbook part or a listed sheet's part.
    const std::vector<Case> cases {
        {"not a zip archive", "Наименование;Цена\n",
            QStringLiteral("Файл не является книгой Excel (xlsx).") + unchanged},
        {"a row number past the last row",
            wallsWith(R"(<row r="1048577"><c r="A1048577" t="inlineStr"><is><t>x</t></is></c></row>)"),
            QStringLiteral("На листе «Стены» есть строка с номером больше 1048576 — последней строки, возможной в "
                           "книге.")
                + unchanged},
        {"a cell past the last column",
            wallsWith(R"(<row r="1"><c r="XFE1" t="inlineStr"><is><t>x</t></is></c></row>)"),
            QStringLiteral("На листе «Стены» есть ячейка правее столбца XFD — последнего столбца, возможного в книге.")
                + unchanged},
        {"a cell naming a shared text the book lacks", wallsWith(R"(<row r="1"><c r="A1" t="s"><v>5</v></c></row>)"),
            QStringLiteral("Ячейка листа «Стены» ссылается на общий текст, которого нет в книге.") + unchanged},
        {"a number cell written with a decimal comma", wallsWith(R"(<row r="2"><c r="F2"><v>36,2</v></c></row>)"),
            QStringLiteral("Стены, F2: «36,2» не число.") + unchanged},
        {"a sheet that is not well-formed XML", wallsWith(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>x</c></row>)"),
            QStringLiteral("Лист «Стены» повреждён: его XML составлен с ошибками.") + unchanged},
        {"shared strings that are not well-formed XML", wallsWith(QByteArray(), "<si><t>x</si>"),
            QStringLiteral("Часть «xl/sharedStrings.xml» книги повреждена: её XML составлен с ошибками.") + unchanged},
        {"a packed part whose checksum fails", withChangedSheetByte(),
            QStringLiteral("Часть «xl/worksheets/sheet1.xml» книги повреждена и не распаковывается.") + unchanged},
        {"no workbook part",
            zipParts({{QStringLiteral("xl/_rels/workbook.xml.rels"), "<Relationships " + kRelations + "/>"}}),
            QStringLiteral("В книге нет её части «xl/workbook.xml»: файл повреждён или сохранён не как книга Excel.")
                + unchanged},
        {"a sheet listed without its part",
            zipParts({{QStringLiteral("xl/_rels/workbook.xml.rels"), "<Relationships " + kRelations + "/>"},
                {QStringLiteral("xl/workbook.xml"),
                    "<workbook " + kMain
                        + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<sheets><sheet name=\"Стены\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"}}),
            QStringLiteral("Лист «Стены» указан в книге, но его содержимого нет.") + unchanged},
    };
    // No reseeding between cases: each refusal must leave the catalogue equal to the one snapshot
    // taken above.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QStringLiteral("bad.xlsx"), c.bytes);
        const auto states = importFrom(Format::Excel, QStringLiteral("replace"), path);
        // Points into states, which therefore has to stay a named variable until the message has
        // been compared.
        const auto* error = find<SettingWorkErrorState>(states);
        ASSERT_TRUE(error);
        // Compares the whole sentence, so rewording a message in the reader or the import means
        // changing it here too.
        EXPECT_EQ(error->message, c.message);
        EXPECT_EQ(everything(), before);
    }
}
