// The invoice for materials written as xlsx and PDF, read back.

#include "document_fixtures.h"

#include "core/helpers/generators/account/excel_generator.h"
#include "core/helpers/generators/account/pdf_generator.h"
#include "core/helpers/xlsx_grid_writer.h"

using namespace DocFixtures;

namespace {

// One invoice line: a group holding a single material. Count and unit go in raw; the tests expect
// the generators to round the count up and to print "ШТ" as "шт.". The settingMaterial id is
// passed only where a test checks that it stays out of the document.
MaterialGroupEntity row(const QString& title, double count, double price, const QString& unit = QStringLiteral("ШТ"),
    qint64 settingMaterial = 0)
{
    MaterialFields f;
    f.title = title;
    f.count = count;
    f.price = price;
    f.unit = unit;
    f.settingMaterial = settingMaterial;
    MaterialGroupEntity group;
    group.addMaterial(MaterialEntity(f));
    return group;
}

// No percent and 0 percent both lead to the plain total label; the tests use nullopt for the one
// and 0 for the other.
ProjectEntity withDiscount(std::optional<qint64> percentMaterial)
{
    ProjectEntity p = project(0, 0, 0);
    p.percentMaterial = percentMaterial;
    return p;
}

// Invoice № 3 of 4 March 2026.
AccountEntity invoice()
{
    AccountEntity a;
    a.number = 3;
    // The date the titles print, as 04.03.2026 in both languages.
    a.dateCreate = DateTimeValue::fromQDateTime(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
    return a;
}

// Sets only the language of the texts. The number formats come from the fixture, so pass "en"
// under EnglishDocuments and "ru" under RussianDocuments, or words and figures would follow
// different languages.
DocumentInputs documentInputs(const QString& language)
{
    DocumentInputs in = inputs();
    in.languageCode = language;
    in.fontFamilies = Pdf::Fonts::ensureLoaded();
    return in;
}

} // namespace

TEST_F(EnglishDocuments, InvoiceXlsxPlacesPartiesHeadingTotalWordsSignaturesAndNoteAroundTheLines)
{
    // No lines, a few and more: everything below the table moves with n, while rows 1 to 6 stay
    // where they are. With n = 0 the total follows the materials heading directly.
    for (const int n : {0, 2, 5}) {
        QList<MaterialGroupEntity> groups;
        double total = 0;
        for (int i = 0; i < n; ++i) {
            groups << row(QStringLiteral("Item %1").arg(i + 1), 2.3, 100 + i);
            // Counts are rounded up before they are multiplied, so 2.3 is charged as 3: two lines
            // give 300 + 303 = 603, five give 1530.
            total += 3 * (100 + i);
        }
        account::ExcelGenerator writer(
            withDiscount(std::nullopt), invoice(), groups, documentInputs(QStringLiteral("en")));
        const QByteArray bytes = writer.generate();
        const Sheet sheet = Sheet::read(bytes);
        SCOPED_TRACE(n);

        EXPECT_EQ(sheet.name, QStringLiteral("Invoice"));
        EXPECT_EQ(sheet.value.value(QStringLiteral("A1")), QStringLiteral("Invoice No. 3 dated 04.03.2026"));
        // The parties under the title, as the PDF names them; then the table header and
        // the materials heading above the lines.
        EXPECT_EQ(sheet.value.value(QStringLiteral("A2")), QStringLiteral("Customer: Ivan Petrov"));
        EXPECT_EQ(sheet.value.value(QStringLiteral("A3")), QStringLiteral("Contractor: Build Co"));
        for (const char* merge :
            {"A1:BU1", "A2:BU2", "A3:BU3", "A4:B5", "C4:AW5", "AX4:BC5", "BD4:BI5", "BJ4:BO5", "BP4:BU5", "A6:BU6"})
            EXPECT_TRUE(sheet.merges.contains(QLatin1String(merge))) << merge;
        EXPECT_EQ(sheet.value.value(QStringLiteral("C4")), QStringLiteral("Name"));
        EXPECT_EQ(sheet.value.value(QStringLiteral("A6")), QStringLiteral("Materials"));
        for (int i = 0; i < n; ++i) {
            // Rows 1 to 6 hold the title, the two parties, the two-row table header and the
            // materials heading, so line i stands in row 7 + i.
            const QString r = QString::number(7 + i);
            EXPECT_EQ(sheet.value.value(QStringLiteral("A") + r), QString::number(i + 1));
            EXPECT_EQ(sheet.value.value(QStringLiteral("C") + r), QStringLiteral("Item %1").arg(i + 1));
            EXPECT_EQ(sheet.value.value(QStringLiteral("AX") + r), QStringLiteral("шт."));
            EXPECT_EQ(sheet.value.value(QStringLiteral("BD") + r), QStringLiteral("3")); // 2.3 rounded up
            EXPECT_EQ(sheet.value.value(QStringLiteral("BJ") + r), QString::number(100 + i));
            // arg() fills both %1 with the same row, giving BD7*BJ7 for the first line.
            EXPECT_EQ(sheet.formula.value(QStringLiteral("BP") + r), QStringLiteral("BD%1*BJ%1").arg(r));
            EXPECT_EQ(sheet.value.value(QStringLiteral("BP") + r), QString::number(3 * (100 + i)));
            EXPECT_TRUE(sheet.merges.contains(QStringLiteral("BP%1:BU%1").arg(r)));
        }
        // The row of the total, from which the rest is counted. For n = 2 it is row 9, with the
        // amount in words in row 11, the signatures in 13 and the closing note in 14.
        const int t = 7 + n;
        EXPECT_EQ(sheet.value.value(QStringLiteral("A%1").arg(t)), QStringLiteral("Total:"));
        EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A%1:BO%1").arg(t)));
        // QString::number() prints a double with six significant digits, enough for totals up to
        // 1530; at a million it would switch to an exponent and no longer match the cell.
        EXPECT_EQ(sheet.value.value(QStringLiteral("BP%1").arg(t)), QString::number(total));
        EXPECT_EQ(sheet.value.value(QStringLiteral("A%1").arg(t + 2)), QStringLiteral("The total amount is"));
        EXPECT_TRUE(sheet.merges.contains(QStringLiteral("P%1:BU%1").arg(t + 2)));
        // The amount comes first in the number format, then its words in brackets, such as "603.00
        // (" for two lines. The words themselves are compared only for zero; other amounts are
        // spelled out in the Russian test.
        EXPECT_TRUE(sheet.value.value(QStringLiteral("P%1").arg(t + 2))
                        .startsWith(NumberHelper::formatter().format(total)
                            + (n == 0 ? QStringLiteral(" (Zero)") : QStringLiteral(" ("))))
            << sheet.value.value(QStringLiteral("P%1").arg(t + 2)).toStdString();
        EXPECT_EQ(sheet.value.value(QStringLiteral("B%1").arg(t + 4)), QStringLiteral("Customer"));
        EXPECT_EQ(sheet.value.value(QStringLiteral("U%1").arg(t + 4)), QStringLiteral("/"));
        // The parties' names on their signature lines.
        EXPECT_EQ(sheet.value.value(QStringLiteral("V%1").arg(t + 4)), QStringLiteral("Ivan P."));
        EXPECT_EQ(sheet.value.value(QStringLiteral("BG%1").arg(t + 4)), QStringLiteral("Smith J. R."));
        EXPECT_EQ(sheet.value.value(QStringLiteral("AN%1").arg(t + 4)), QStringLiteral("Contractor"));
        EXPECT_EQ(sheet.value.value(QStringLiteral("BF%1").arg(t + 4)), QStringLiteral("/"));
        // On each side the signature line runs label, empty field to sign in, slash, name. These
        // are the sign and name fields: J to T and V to AI for the customer, AU to BE and BG to BU
        // for the contractor.
        for (const QString& merge : {QStringLiteral("J%1:T%1"), QStringLiteral("V%1:AI%1"), QStringLiteral("AU%1:BE%1"),
                 QStringLiteral("BG%1:BU%1")})
            EXPECT_TRUE(sheet.merges.contains(merge.arg(t + 4))) << merge.toStdString();
        // The closing note under the signatures ends the workbook.
        EXPECT_TRUE(sheet.value.value(QStringLiteral("A%1").arg(t + 5)).startsWith(QStringLiteral("The Contract is")));
        EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A%1:BU%1").arg(t + 5)));
        EXPECT_FALSE(sheet.value.contains(QStringLiteral("A%1").arg(t + 6)));

        EXPECT_TRUE(sheet.styles.contains(QStringLiteral("formatCode=\"[$-419]#,##0.00\"")));
        // Column A alone is wider; the rest of the grid keeps one width.
        ASSERT_EQ(sheet.columns.size(), 2);
        EXPECT_EQ(sheet.columns[0].value(QLatin1String("min")), QLatin1String("1"));
        EXPECT_EQ(sheet.columns[0].value(QLatin1String("max")), QLatin1String("1"));
        EXPECT_NEAR(sheet.columns[0].value(QLatin1String("width")).toDouble(), 2.42, 0.01);
        // The second entry starts where the first ends, so no column has two widths.
        EXPECT_EQ(sheet.columns[1].value(QLatin1String("min")), QLatin1String("2"));
        EXPECT_EQ(sheet.columns[1].value(QLatin1String("max")), QLatin1String("1023"));
        EXPECT_NEAR(sheet.columns[1].value(QLatin1String("width")).toDouble(), 1.7109375, 1e-6);
        // Empty document properties.
        const QByteArray core = unzip(bytes).value(QStringLiteral("docProps/core.xml"));
        EXPECT_FALSE(core.contains("<dc:title>")) << core.constData();
    }
}

TEST_F(RussianDocuments, InvoiceXlsxDiscountsOnlyTheTotalAndRoundsWithoutNoise)
{
    // One invoice line per case, with its percent and what the sheet must show for it. The words
    // are the start of the text, as the currency follows them.
    struct Case {
        std::optional<qint64> percent;
        QList<MaterialGroupEntity> groups;
        QString label;
        QString total;
        QString words;
    };
    const QList<Case> cases = {
        // 1000 × 0.3 is 300.00000000000006 in doubles: 300, not 301.
        {70, {row(QStringLiteral("Плитка"), 1, 1000)}, QStringLiteral("Итого общее, со скидкой 70%:"),
            QStringLiteral("300"), QStringLiteral("300,00 (Триста)")},
        // 1000.40 less 10 % is 900.36: 901.
        {10, {row(QStringLiteral("Клей"), 1, 1000.4)}, QStringLiteral("Итого общее, со скидкой 10%:"),
            QStringLiteral("901"), QStringLiteral("901,00 (Девятьсот один)")},
        {0, {row(QStringLiteral("Грунт"), 2.3, 100, QStringLiteral("РУЛ"))}, QStringLiteral("Итого:"),
            QStringLiteral("300"), QStringLiteral("300,00 (Триста)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // With a single line the rows are fixed: the line in 7, the total in 8, the words in 10.
        account::ExcelGenerator writer(
            withDiscount(c.percent), invoice(), c.groups, documentInputs(QStringLiteral("ru")));
        const Sheet sheet = Sheet::read(writer.generate());
        EXPECT_EQ(sheet.name, QStringLiteral("Счёт на оплату"));
        EXPECT_EQ(sheet.value.value(QStringLiteral("A8")), c.label);
        EXPECT_EQ(sheet.value.value(QStringLiteral("BP8")), c.total);
        EXPECT_TRUE(sheet.value.value(QStringLiteral("P10")).startsWith(c.words))
            << sheet.value.value(QStringLiteral("P10")).toStdString();
        // The line (after the title, the two parties, the header and the materials
        // heading) keeps its stored price.
        EXPECT_EQ(sheet.value.value(QStringLiteral("A6")), QStringLiteral("Материалы"));
        // The discount goes into the total alone: at 70% the line still shows 1000 while the total
        // is 300.
        EXPECT_EQ(sheet.value.value(QStringLiteral("BJ7")), QString::number(c.groups[0].price));
    }
    account::ExcelGenerator other(withDiscount(0), invoice(),
        {row(QStringLiteral("Клей"), 1, 10, QStringLiteral("кг"))}, documentInputs(QStringLiteral("ru")));
    // Unlike "ШТ", which prints as "шт.", this unit is printed just as it was given.
    EXPECT_EQ(Sheet::read(other.generate()).value.value(QStringLiteral("AX7")), QStringLiteral("кг"));
}

// Each character that a sheet name may not hold becomes one underscore, so "]?*\" turns into four.
// Apostrophes around the name are dropped, a long name is cut to the 31 characters Excel allows,
// and a blank or empty one becomes "_" because a sheet must have a name.
TEST(XlsxSheetName, BadNamesAreMadeValid)
{
    const struct {
        QString given;
        QString valid;
    } cases[] = {
        {QStringLiteral("Счёт на оплату"), QStringLiteral("Счёт на оплату")},
        {QStringLiteral("Act 1/2: [draft]?*\\"), QStringLiteral("Act 1_2_ _draft____")},
        {QStringLiteral("'quoted'"), QStringLiteral("quoted")},
        {QString(40, QLatin1Char('x')), QString(31, QLatin1Char('x'))},
        {QStringLiteral("  "), QStringLiteral("_")},
        {QString(), QStringLiteral("_")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XlsxGridWriter::validSheetName(c.given), c.valid) << c.given.toStdString();
        // The writer is given the bad name itself, so this shows that the name is also corrected
        // on the way into the workbook and not only by the function called directly.
        XlsxGridWriter writer(c.given);
        EXPECT_EQ(Sheet::read(writer.save()).name, c.valid);
    }
}

// In the PDF the discount is already in the price of each line, where the workbook keeps the
// stored price. The first line is 100 less 10% = 90, times 2.3 rounded up to 3, that is 270; the
// second is 45; together 315.
TEST_F(RussianDocuments, InvoicePdfDiscountsEveryLine)
{
    // The 57 is the internal id that must not be printed. No expected number, date or amount
    // contains these two digits, so finding them in the text can only mean the id.
    const QList<MaterialGroupEntity> groups = {row(QStringLiteral("Шпаклёвка"), 2.3, 100, QStringLiteral("Меш"), 57),
        row(QStringLiteral("Грунт"), 1, 50, QStringLiteral("кг"))};
    account::PdfGenerator writer(withDiscount(10), invoice(), groups, documentInputs(QStringLiteral("ru")));
    const QByteArray bytes = writer.generate();
    keepForReading(bytes, QStringLiteral("invoice.pdf"));
    const QString text = pdfText(bytes);
    // The number, the date and the parties head the invoice; no row prints an
    // internal id.
    for (const QString& expected : {QStringLiteral("Счёт на оплату № 3 от 04.03.2026"),
             QStringLiteral("Заказчик: Ivan Petrov"), QStringLiteral("Подрядчик: Build Co"),
             QStringLiteral("№ Наименование Ед. изм."), QStringLiteral("1 Шпаклёвка меш. 3,00 90,00 270,00"),
             QStringLiteral("2 Грунт кг 1,00 45,00 45,00"), QStringLiteral("Итого общее, со скидкой 10%: 315,00"),
             QStringLiteral("Итоговая сумма составляет 315,00 (Триста пятнадцать) рублей 00 копеек"),
             QStringLiteral("Заказчик____________/Ivan P./"), QStringLiteral("Подрядчик____________/Smith J. R./")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("57"))) << text.toStdString();
    // The estimate heads its PDF with the project and address parted by this bar; the invoice must
    // not have such a line.
    EXPECT_FALSE(text.contains(QStringLiteral(" | "))) << text.toStdString();

    // An invoice without lines still gets its total and the amount in words, both zero.
    account::PdfGenerator plain(withDiscount(0), invoice(), {}, documentInputs(QStringLiteral("ru")));
    const QString empty = pdfText(plain.generate());
    EXPECT_TRUE(empty.contains(QStringLiteral("Итого 0,00"))) << empty.toStdString();
    EXPECT_TRUE(empty.contains(QStringLiteral("0,00 (Ноль)"))) << empty.toStdString();
}

TEST_F(EnglishDocuments, InvoicePdfBreaksALongTableWithoutRepeatingItsHeader)
{
    QList<MaterialGroupEntity> groups;
    for (int i = 0; i < 120; ++i)
        groups << row(QStringLiteral("Material %1").arg(i + 1), 1, 10);
    account::PdfGenerator writer(withDiscount(0), invoice(), groups, documentInputs(QStringLiteral("en")));
    const QByteArray bytes = writer.generate();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("i.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QPdfDocument doc;
    ASSERT_EQ(doc.load(file.fileName()), QPdfDocument::Error::None);
    // With a single page the loop over the later pages would run no checks, and the test would
    // pass without having seen a page break.
    ASSERT_GT(doc.pageCount(), 1);
    // The A4 size of 595.28 x 841.89 points, rounded to whole ones.
    EXPECT_EQ(doc.pagePointSize(0).toSize(), QSize(595, 842));
    // The header (No, Name, Unit, …) stands on the first page only.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Drops the blanks altogether, since PDFium may put them between the letters on pages that
    // hold only table rows, and a header repeated there would otherwise go unnoticed.
    auto compact = [&](int page) { return doc.getAllText(page).text().remove(blanks); };
    // Finding the header here also proves that the text searched for is spelled as the document
    // gives it, without which the checks for its absence below would mean nothing.
    EXPECT_TRUE(compact(0).contains(QStringLiteral("NoNameUnit"))) << compact(0).left(200).toStdString();
    for (int page = 1; page < doc.pageCount(); ++page)
        EXPECT_FALSE(compact(page).contains(QStringLiteral("NameUnit"))) << page;
    const QString all = pdfText(bytes);
    // The last line and the total have survived the page breaks: number 120 beside its name, and
    // 120 × 10 = 1,200.
    EXPECT_TRUE(all.contains(QStringLiteral("120 Material 120")));
    EXPECT_TRUE(all.contains(QStringLiteral("Total 1,200.00")));
}
