// The estimate written as PDF and xlsx, read back.

#include "document_fixtures.h"

#include "core/helpers/generators/estimate/excel_generator.h"
#include "core/helpers/generators/estimate/pdf_generator.h"

#include <QImage>
#include <QPdfDocument>
#include <QTemporaryDir>

using namespace DocFixtures;

namespace {

// What readPdf() gives back. Left at its defaults, with no pages, it stands for bytes that did not
// load, so a check of the page count fails before any text is searched.
struct PdfRead {
    int pages = 0;
    QSizeF firstPage;
    QStringList pageTexts; // blanks and line breaks folded into one blank
    // Joins the pages with one blank, so a check need not know which page holds a text.
    QString all() const { return pageTexts.join(QLatin1Char(' ')); }
};

// Loads the bytes through a temporary file. With line breaks folded, a phrase that wraps in the
// layout still matches an expected text written with single blanks.
PdfRead readPdf(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // Closed before loading: QFile buffers its writes, so the reader could otherwise meet a file
    // without its end.
    file.close();
    // Declared after the folder and so destroyed before it: the document lets go of the file
    // before the folder is removed.
    QPdfDocument doc;
    PdfRead out;
    if (doc.load(path) != QPdfDocument::Error::None)
        return out;
    out.pages = doc.pageCount();
    out.firstPage = doc.pagePointSize(0);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int i = 0; i < out.pages; ++i)
        out.pageTexts << doc.getAllText(i).text().replace(blanks, QStringLiteral(" "));
    return out;
}

class EstimateDocuments : public EnglishDocuments {
protected:
    // The fixture's inputs plus the loaded font families, which the PDF tests here pass on; the
    // xlsx tests do with plain inputs().
    DocumentInputs pdfInputs()
    {
        DocumentInputs in = inputs();
        in.fontFamilies = Pdf::Fonts::ensureLoaded();
        return in;
    }
};

} // namespace

TEST_F(EstimateDocuments, PdfShowsRowsTotalsWordsAndSignatures)
{
    estimate::PdfGenerator writer(oneRoomEstimate(), pdfInputs());
    const PdfRead pdf = readPdf(writer.generate());
    ASSERT_EQ(pdf.pages, 1);
    // A4 in points, 72 to the inch: 210 mm / 25.4 × 72 = 595.28, and 297 mm gives 841.89.
    EXPECT_NEAR(pdf.firstPage.width(), 595.28, 0.5);
    EXPECT_NEAR(pdf.firstPage.height(), 841.89, 0.5);
    const QString text = pdf.all();
    // The sums hang together: the tax is 20% of 1,080, that is 216; the materials are 600 less 5%,
    // that is 570; 1,080 + 216 + 570 = 1,866. A change to one fixture amount moves several of
    // these texts. The unit stays Cyrillic in the English document, hence fromUtf8 below.
    for (const char* expected :
        {"Appendix No.1 to Contract No.12 from 01.02.2026", "Flat | Main st, bld. 5", "Walls. Plaster", "900.00",
            "180.00", "Overall total with 10%: 1,080.00", "Primer", "шт.", "600.00", "Total materials: 600.00",
            "Tax 20%: 216.00", "Materials total with 5% discount 570.00", "Works total with 10% discount 1,080.00",
            "Overall total with 10%: 1,866.00", "The total amount is 1,866.00 (One thousand eight hundred sixty six)",
            "Customer____________/Ivan P./", "Contractor____________/Smith J. R./"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(EstimateDocuments, PdfBreaksALongTableBetweenRows)
{
    estimate::PdfGenerator writer(oneRoomEstimate(true), pdfInputs());
    const PdfRead pdf = readPdf(writer.generate());
    ASSERT_GT(pdf.pages, 2);
    // PDFium reads pages made only of table rows as a vertical text flow and puts
    // blanks between letters; the letters keep their order, so compare without blanks.
    QStringList pages;
    // Taken by copy because remove() edits in place; pdf.pageTexts keeps its blanks for the
    // signature check at the end.
    for (QString page : pdf.pageTexts)
        pages << page.remove(QLatin1Char(' '));
    // Every row is on exactly one page, whole: its number, name and amounts together.
    for (int i = 1; i <= 200; ++i) {
        const QString row = QStringLiteral("%1Walls.Line%2,plasteringofwallsalongbeaconswithamachinesq.m.1.009.009.00")
                                .arg(i + 2)
                                .arg(i);
        int pagesWithIt = 0;
        for (const QString& page : pages)
            pagesWithIt += page.contains(row) ? 1 : 0;
        // Zero would mean a row lost or cut by a page break, two a row printed again on the next
        // page.
        EXPECT_EQ(pagesWithIt, 1) << i;
    }
    EXPECT_TRUE(pdf.pageTexts.last().contains(QStringLiteral("Contractor____________/Smith J. R./")));
}

// The generators are built outside EXPECT_THROW, so it is generate() that has to throw, not the
// constructor.
TEST_F(EstimateDocuments, PdfNeedsAStoredUserAReadableLogoAndItsFonts)
{
    DocumentInputs noUser = pdfInputs();
    noUser.user.reset();
    estimate::PdfGenerator withoutUser(oneRoomEstimate(), noUser);
    EXPECT_THROW(withoutUser.generate(), std::runtime_error);

    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("logo.png")));
    bad.open(QIODevice::WriteOnly);
    bad.write("not a picture");
    bad.close();
    DocumentInputs badLogo = pdfInputs();
    // The logo is a file name looked up in documentsFolder, so both fields have to be set
    // together.
    badLogo.settings.logo = QStringLiteral("logo.png");
    badLogo.documentsFolder = dir.path();
    estimate::PdfGenerator withBadLogo(oneRoomEstimate(), badLogo);
    EXPECT_THROW(withBadLogo.generate(), std::runtime_error);

    // A font that cannot be loaded.
    QTemporaryDir noFonts;
    // The fonts were already loaded for pdfInputs() above; after setFolder() the next
    // ensureLoaded() must look in the new, empty folder instead of answering from the earlier
    // load.
    Pdf::Fonts::setFolder(noFonts.path());
    // Caught by hand rather than with EXPECT_THROW, because the message has to name the font file.
    try {
        Pdf::Fonts::ensureLoaded();
        ADD_FAILURE() << "a missing font must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("calibri.ttf")));
    }
    // The folder is static state that outlives this test. Left on the empty folder, ensureLoaded()
    // would go on failing until somebody set it again.
    Pdf::Fonts::setFolder(QStringLiteral(TARVIK_FONTS_DIR));

    // A logo whose file is missing is only left out.
    DocumentInputs missing = badLogo;
    missing.settings.logo = QStringLiteral("gone.png");
    estimate::PdfGenerator withMissingLogo(oneRoomEstimate(), missing);
    EXPECT_EQ(readPdf(withMissingLogo.generate()).pages, 1);
}

TEST_F(EstimateDocuments, XlsxLaysTheEstimateOnTheGrid)
{
    QTemporaryDir dir;
    // Twice as wide as high, the same proportion as the 200 x 100 pixels checked in the drawing
    // below.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("logo.png"))));
    DocumentInputs in = inputs();
    in.settings.logo = QStringLiteral("logo.png");
    in.documentsFolder = dir.path();
    estimate::ExcelGenerator writer(oneRoomEstimate(), in);
    const QByteArray bytes = writer.generate();
    const Sheet sheet = Sheet::read(bytes);

    EXPECT_EQ(sheet.name, QStringLiteral("Estimate"));
    // Printed: A4, one page wide, the PDF's 1 cm margins, the header rows on every
    // page, and only the written cells (the blocks end at column BU).
    const auto files = unzip(bytes);
    // Margins are stored in inches, so 1 cm is 0.3937. A fitToHeight of 0 sets no limit on the
    // pages downwards, while the width is fitted to one.
    const QByteArray page = files.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char* part : {"<pageSetUpPr fitToPage=\"1\"/>", "paperSize=\"9\"", "fitToHeight=\"0\"",
             "orientation=\"portrait\"", "<pageMargins left=\"0.3937"})
        EXPECT_TRUE(page.contains(part)) << part;
    const QByteArray book = files.value(QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(book.contains("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Estimate!$14:$15"))
        << book.constData();
    // The last row is left out of the expected text, so the check holds the columns A to BU and
    // not the length of the estimate.
    EXPECT_TRUE(book.contains("<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Estimate!$A$1:$BU$"))
        << book.constData();
    // Company block rows 1-9, title 10-13, header 14-15, room 16, first work 17.
    for (const char* merge : {"V8:AX9", "A14:B15", "C14:AW15", "BP14:BU15", "A16:BU16", "C17:AW17", "BP17:BU17"})
        EXPECT_TRUE(sheet.merges.contains(QLatin1String(merge))) << merge;
    EXPECT_EQ(sheet.value.value(QStringLiteral("V8")), QStringLiteral("Build Co"));
    EXPECT_EQ(sheet.value.value(QStringLiteral("W13")), QString()); // nothing outside the blocks
    EXPECT_EQ(sheet.value.value(QStringLiteral("C17")), QStringLiteral("Walls. Plaster"));
    // BD is the count, BJ the price and BP the amount. The cell carries both the formula and its
    // computed value, so a reader that does not recalculate still finds 900.
    EXPECT_EQ(sheet.formula.value(QStringLiteral("BP17")), QStringLiteral("BD17*BJ17"));
    EXPECT_EQ(sheet.value.value(QStringLiteral("BP17")), QStringLiteral("900"));
    EXPECT_EQ(sheet.value.value(QStringLiteral("BJ18")), QStringLiteral("180"));
    EXPECT_TRUE(sheet.styles.contains(QStringLiteral("formatCode=\"[$-419]#,##0.00\"")));
    ASSERT_EQ(sheet.columns.size(), 1);
    EXPECT_EQ(sheet.columns[0].value(QLatin1String("min")), QLatin1String("1"));
    EXPECT_EQ(sheet.columns[0].value(QLatin1String("max")), QLatin1String("1023"));
    EXPECT_NEAR(sheet.columns[0].value(QLatin1String("width")).toDouble(), 1.7109375, 1e-6);
    // The logo at B2, 200 x 100 pixels.
    EXPECT_TRUE(sheet.drawing.contains(QStringLiteral("<xdr:col>1</xdr:col>")));
    // Drawing anchors count columns and rows from 0, so 1 and 1 mean B2.
    EXPECT_TRUE(sheet.drawing.contains(QStringLiteral("<xdr:row>1</xdr:row>")));
    // Sizes are in EMU, 9525 to a pixel at 96 dpi: 200 × 9525 = 1905000 and 100 × 9525 = 952500.
    EXPECT_TRUE(sheet.drawing.contains(QStringLiteral("cx=\"1905000\" cy=\"952500\"")));

    const QStringList texts = sheet.texts();
    // Compares whole cells: a label and its figure are separate cells, and figures are stored
    // bare, 1866 and not 1,866.00.
    for (const char* expected : {"Tax 20%:", "216", "1866", "570", "1080", "Ivan P."})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(EstimateDocuments, XlsxRoundsTotalsWithoutNoiseAndReadsContractDateZeroAsNone)
{
    // 100 with a 10 % surcharge is 110.00000000000001 in doubles: the total is 110.
    ProjectEntity p = project(0, 0, 100);
    p.boostCoefficient = 10;
    // With "0" for the contract date the title falls back to the creation date, 07.06.2025.
    p.contractDate = QStringLiteral("0");
    p.dateCreate = DateTimeValue::fromQDateTime(QDateTime(QDate(2025, 6, 7), QTime(12, 0)));
    EstimateGenerator base(p, {room(1, QStringLiteral("Hall"))}, {}, {work(1, 1, QStringLiteral("Primer"), 1, 100)}, {},
        {}, QDir(), sections(), {});
    DocumentInputs in = inputs();
    // The block takes nine rows, so without it the table header moves from rows 14-15 to 5-6.
    in.settings.title.reset(); // no company block: the title starts in row 1
    estimate::ExcelGenerator writer(base, in);
    const Sheet sheet = Sheet::read(writer.generate());
    EXPECT_EQ(
        sheet.value.value(QStringLiteral("A1")), QStringLiteral("Appendix No.1 to Contract No.12 from 07.06.2025"));
    // Header 5-6, room 7, work 8, section total 9, works total 10, overall 11.
    EXPECT_EQ(sheet.value.value(QStringLiteral("A11")), QStringLiteral("Overall total:"));
    // Totals are rounded up, so noise left in the sum would turn 110 into 111.
    EXPECT_EQ(sheet.value.value(QStringLiteral("BP11")), QStringLiteral("110"));
}

TEST_F(EstimateDocuments, ByStageRowsAddUpToTheirStage)
{
    // The same work in two stages: each stage shows its own row with its own count.
    SettingStepEntity first;
    first.id = 1;
    first.title = QStringLiteral("Rough");
    SettingStepEntity second;
    second.id = 2;
    second.title = QStringLiteral("Finish");
    EstimateGenerator::Options options;
    options.isStep = true;
    // The project's 500 is the sum of the works passed beside it, 2 × 100 + 3 × 100. The last
    // argument of work() is the id of its stage.
    EstimateGenerator base(project(0, 0, 500), {room(1, QStringLiteral("Hall"))}, {first, second},
        {work(1, 1, QStringLiteral("Plaster"), 2, 100, 1), work(2, 1, QStringLiteral("Plaster"), 3, 100, 2)}, {},
        options, QDir(), sections(), {});
    DocumentInputs in = inputs();
    in.settings.title.reset();
    estimate::ExcelGenerator writer(base, in);
    const Sheet sheet = Sheet::read(writer.generate());
    // Stage heading 7, its row 8, its total 9; the next stage from row 10.
    EXPECT_EQ(sheet.value.value(QStringLiteral("A7")), QStringLiteral("Rough"));
    EXPECT_EQ(sheet.value.value(QStringLiteral("BD8")), QStringLiteral("2"));
    EXPECT_EQ(sheet.value.value(QStringLiteral("BP9")), QStringLiteral("200"));
    EXPECT_EQ(sheet.value.value(QStringLiteral("A10")), QStringLiteral("Finish"));
    // Row numbers run on through the stages instead of starting again at 1.
    EXPECT_EQ(sheet.value.value(QStringLiteral("A11")), QStringLiteral("2"));
    EXPECT_EQ(sheet.value.value(QStringLiteral("BD11")), QStringLiteral("3"));
    EXPECT_EQ(sheet.value.value(QStringLiteral("BP12")), QStringLiteral("300"));
}
