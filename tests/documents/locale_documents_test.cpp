// Documents written while the C library prints numbers with a decimal comma, as it
// does once the application object has taken a Russian system's locale: the
// workbooks hold their numbers as the file format writes them, part for part as
// under the C locale, and read back through the strict reader; the PDF is the same.

#include "document_fixtures.h"
#include "system_numeric_locale.h"

#include "core/exchange/xlsx_reader.h"
#include "core/helpers/generators/account/excel_generator.h"
#include "core/helpers/generators/estimate/excel_generator.h"
#include "core/helpers/generators/estimate/pdf_generator.h"
#include "core/helpers/generators/report/excel_generator.h"

#include <functional>

using namespace DocFixtures;

namespace {

// One room: plastering 36.2 at 350.5 and painting 12.75 at 99.5; a primer 2.4 at
// 123.45 (invoiced as 3); 20 % tax included in the prices.
EstimateGenerator fractionalEstimate()
{
    MaterialFields m;
    m.room = 1;
    m.title = QStringLiteral("Primer");
    m.unit = QStringLiteral("ШТ");
    m.count = 2.4;
    m.price = 123.45;
    EstimateGenerator::Options options;
    options.withMaterials = true;
    options.includeTax = true;
    options.taxPercent = 20;
    options.taxIncludedInPrice = true;
    return EstimateGenerator(project(0, 0, 36.2 * 350.5 + 12.75 * 99.5), {room(1, QStringLiteral("Kitchen"))}, {},
        {work(1, 1, QStringLiteral("Plaster"), 36.2, 350.5), work(2, 1, QStringLiteral("Paint"), 12.75, 99.5)},
        {MaterialEntity(m)}, options, QDir(), sections(), {});
}

report::ExcelGenerator fractionalAct()
{
    report::ReportGenerator::Options options;
    options.includeTax = true;
    options.taxPercent = 12.5;
    ReportEntity act;
    act.number = 3;
    return report::ExcelGenerator(project(0, 0, 0), {room(1, QStringLiteral("Kitchen"))},
        {work(1, 1, QStringLiteral("Plaster"), 2.5, 1000.25)}, act, sections(), options, inputs());
}

account::ExcelGenerator fractionalInvoice()
{
    MaterialFields f;
    f.title = QStringLiteral("Glue");
    f.count = 2;
    f.price = 123.45;
    f.unit = QStringLiteral("ШТ");
    MaterialGroupEntity glue;
    glue.addMaterial(MaterialEntity(f));
    AccountEntity invoice;
    invoice.number = 3;
    return account::ExcelGenerator(project(0, 0, 0), invoice, {glue}, inputs());
}

struct Workbook {
    const char* name;
    std::function<QByteArray()> write;
    // Number cells and their values as the file holds them.
    std::vector<std::pair<const char*, const char*>> numbers;
};

std::vector<Workbook> workbooks()
{
    return {
        // Header 14-15, room 16, works 17-18.
        {"estimate",
            [] {
                estimate::ExcelGenerator writer(fractionalEstimate(), inputs());
                return writer.generate();
            },
            {{"BD17", "36.2"}, {"BJ17", "350.5"}, {"BP17", "12688.1"}, {"BD18", "12.75"}, {"BJ18", "99.5"},
                {"BP18", "1268.625"}}},
        // No city chosen, so no city line: header 6-7, room 8, the work 9.
        {"act",
            [] {
                auto writer = fractionalAct();
                return writer.generate();
            },
            {{"BD9", "2.5"}, {"BJ9", "1000.25"}, {"BP9", "2500.625"}}},
        // The one line in row 7, under the title, the two parties, the header and the
        // materials heading.
        {"invoice",
            [] {
                auto writer = fractionalInvoice();
                return writer.generate();
            },
            {{"BD7", "2"}, {"BJ7", "123.45"}, {"BP7", "246.9"}}},
    };
}

// The cell's text as the strict reader reads it.
QString cellOf(const XlsxReader::Sheet& sheet, const QString& reference)
{
    const int column = XlsxReader::columnIndex(reference);
    const int row = reference.mid(reference.indexOf(QRegularExpression(QStringLiteral("[0-9]")))).toInt();
    return sheet.cell(row, column);
}

// Where two parts first differ, with a little of each around it.
std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 40);
    return "at byte " + std::to_string(at) + ":\n  " + a.mid(from, 80).toStdString() + "\n  "
        + b.mid(from, 80).toStdString();
}

class RussianSystemLocale : public EnglishDocuments {
protected:
    void SetUp() override
    {
        EnglishDocuments::SetUp();
        // A machine without the locale cannot show the fault; the CI's has it.
        SystemNumericLocale probe(SystemNumericLocale::kRussian);
        if (!probe.isSet())
            GTEST_SKIP() << SystemNumericLocale::missing(SystemNumericLocale::kRussian);
    }
};

} // namespace

TEST_F(RussianSystemLocale, WorkbooksHoldTheirNumbersAsTheFileFormatWritesThem)
{
    for (const Workbook& book : workbooks()) {
        SCOPED_TRACE(book.name);
        QByteArray underC;
        {
            SystemNumericLocale c("C");
            underC = book.write();
        }
        SystemNumericLocale russian(SystemNumericLocale::kRussian);
        ASSERT_EQ(SystemNumericLocale::decimalSign(), ","); // the library would print 36,2
        const QByteArray bytes = book.write();

        QList<XlsxReader::Sheet> sheets;
        try {
            sheets = XlsxReader::read(bytes);
        } catch (const XlsxReadError& e) {
            FAIL() << e.what();
        }
        ASSERT_EQ(sheets.size(), 1);
        for (const auto& [cell, value] : book.numbers)
            EXPECT_EQ(cellOf(sheets[0], QLatin1String(cell)), QLatin1String(value)) << cell;

        // Every part as under C: cells, formulas' values, column widths, margins,
        // font sizes. The document properties carry the time of writing.
        QHash<QString, QByteArray> parts = unzip(bytes);
        QHash<QString, QByteArray> partsUnderC = unzip(underC);
        parts.remove(QStringLiteral("docProps/core.xml"));
        partsUnderC.remove(QStringLiteral("docProps/core.xml"));
        EXPECT_EQ(parts.keys().size(), partsUnderC.keys().size());
        for (auto part = partsUnderC.cbegin(); part != partsUnderC.cend(); ++part)
            EXPECT_TRUE(parts.value(part.key()) == part.value())
                << part.key().toStdString() << " " << firstDifference(parts.value(part.key()), part.value());
    }
}

// Qt writes the PDF's numbers itself, whatever the C library's locale.
TEST_F(RussianSystemLocale, EstimatePdfIsTheSameAsUnderC)
{
    DocumentInputs in = inputs();
    in.fontFamilies = Pdf::Fonts::ensureLoaded();
    const auto read = [&] {
        estimate::PdfGenerator writer(fractionalEstimate(), in);
        const QByteArray bytes = writer.generate();
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("e.pdf")));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        QPdfDocument doc;
        EXPECT_EQ(doc.load(file.fileName()), QPdfDocument::Error::None);
        return std::pair {doc.pagePointSize(0), pdfText(bytes)};
    };
    std::pair<QSizeF, QString> underC;
    {
        SystemNumericLocale c("C");
        underC = read();
    }
    SystemNumericLocale russian(SystemNumericLocale::kRussian);
    const auto [page, text] = read();
    EXPECT_NEAR(page.width(), 595.28, 0.5);
    EXPECT_NEAR(page.height(), 841.89, 0.5);
    EXPECT_EQ(page, underC.first);
    EXPECT_EQ(text, underC.second);
    EXPECT_TRUE(text.contains(QStringLiteral("12,688.10"))) << text.toStdString();
}
