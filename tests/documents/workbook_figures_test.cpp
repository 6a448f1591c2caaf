// The estimate and act workbooks show the figures and names their PDFs show: the tax
// line rounded as the PDF rounds it, and the contractor's name after the signature
// slash.

#include "document_fixtures.h"

#include "core/helpers/generators/estimate/excel_generator.h"
#include "core/helpers/generators/estimate/pdf_generator.h"
#include "core/helpers/generators/report/excel_generator.h"
#include "core/helpers/generators/report/pdf_generator.h"

using namespace DocFixtures;

namespace {

struct Case {
    const char* name;
    bool act; // else the estimate
    double price; // of the one work, count 1
    bool taxIncluded; // 20 %, else on top
    const char* responsiblePerson; // of the company details; none when empty
    const char* tax; // the tax line's value as the workbook holds it
    const char* contractor; // the name after the contractor's slash
};

// The workbook and the PDF of one case.
std::pair<QByteArray, QByteArray> write(const Case& c)
{
    ProjectEntity p = project(0, 0, c.price);
    DocumentInputs in = inputs();
    in.languageCode = QStringLiteral("ru");
    in.settings.title = QStringLiteral("Ремонт Плюс");
    if (*c.responsiblePerson)
        in.settings.responsiblePerson = QString::fromUtf8(c.responsiblePerson);
    else
        in.settings.responsiblePerson.reset();
    DocumentInputs pdfIn = in;
    pdfIn.fontFamilies = Pdf::Fonts::ensureLoaded();
    const QList<WorkEntity> works {work(1, 1, QStringLiteral("Штукатурка"), 1, c.price)};
    if (c.act) {
        report::ReportGenerator::Options options;
        options.includeTax = true;
        options.taxPercent = 20;
        options.taxIncludedInPrice = c.taxIncluded;
        ReportEntity act;
        act.number = 1;
        const QList<RoomEntity> rooms {room(1, QStringLiteral("Кухня"))};
        report::ExcelGenerator excel(p, rooms, works, act, sections(), options, in);
        report::PdfGenerator pdf(p, rooms, works, act, sections(), options, pdfIn);
        return {excel.generate(), pdf.generate()};
    }
    EstimateGenerator::Options options;
    options.includeTax = true;
    options.taxPercent = 20;
    options.taxIncludedInPrice = c.taxIncluded;
    const EstimateGenerator base(p, {room(1, QStringLiteral("Кухня"))}, {}, works, {}, options, QDir(), sections(), {});
    estimate::ExcelGenerator excel(base, in);
    estimate::PdfGenerator pdf(base, pdfIn);
    return {excel.generate(), pdf.generate()};
}

// The row whose first cell (column A, or `column`) holds the text; 0 when none.
int rowOf(const Sheet& sheet, const QString& text, const char* column = "A")
{
    for (int row = 1; row < 200; ++row)
        if (sheet.value.value(QLatin1String(column) + QString::number(row)) == text)
            return row;
    return 0;
}

} // namespace

TEST_F(RussianDocuments, WorkbookShowsTheTaxAndTheContractorAsThePdfDoes)
{
    // 55 871 with 20 % included holds 9 311.833… of tax; 1 234.56 with 20 % on top
    // adds 246.912…: the PDFs round both up to whole roubles.
    const Case cases[] = {
        {"estimate, tax included", false, 55871, true, "Петров Андрей Николаевич", "9312", "Петров А. Н."},
        {"estimate, tax on top, company name only", false, 1234.56, false, "", "247", "Ремонт П."},
        {"act, tax included", true, 55871, true, "Петров Андрей Николаевич", "9312", "Петров А. Н."},
        {"act, tax on top, company name only", true, 1234.56, false, "", "247", "Ремонт П."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [xlsx, pdfBytes] = write(c);
        const Sheet sheet = Sheet::read(xlsx);
        const QString pdf = folded(pdfText(pdfBytes));
        keepForReading(xlsx, QStringLiteral("%1.xlsx").arg(QLatin1String(c.name)));

        const QString taxLabel = c.taxIncluded ? QStringLiteral("В т.ч. налог 20%:") : QStringLiteral("Налог 20%:");
        const int taxRow = rowOf(sheet, taxLabel);
        ASSERT_GT(taxRow, 0) << taxLabel.toStdString();
        const QString tax = sheet.value.value(QStringLiteral("BP%1").arg(taxRow));
        EXPECT_EQ(tax, QLatin1String(c.tax));
        EXPECT_TRUE(pdf.contains(taxLabel + QLatin1Char(' ') + figure(tax.toDouble()))) << pdf.toStdString();

        const int signatures = rowOf(sheet, QStringLiteral("Подрядчик"), "AN");
        ASSERT_GT(signatures, 0);
        const QString contractor = QString::fromUtf8(c.contractor);
        EXPECT_EQ(sheet.value.value(QStringLiteral("BF%1").arg(signatures)), QStringLiteral("/"));
        EXPECT_EQ(sheet.value.value(QStringLiteral("BG%1").arg(signatures)), contractor);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Подрядчик____________/") + contractor + QLatin1Char('/')))
            << pdf.toStdString();
    }
}
