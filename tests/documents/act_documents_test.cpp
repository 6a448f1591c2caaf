// The act written as PDF and xlsx, for the client and for the executor.

#include "document_fixtures.h"

#include "core/helpers/generators/estimate/pdf_generator.h"
#include "core/helpers/generators/report/excel_generator.h"
#include "core/helpers/generators/report/pdf_generator.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

using namespace DocFixtures;

namespace {

// Two rooms, works 1000 x 2.5 and 400 x 3, 10 % off, 20 % tax on top.
template <typename Writer>
Writer act(bool isExec)
{
    // Both writers take the same arguments, so the PDF and the xlsx tests check one set of sums.
    // With 10 % off, the works cost 2500 × 0.9 = 2250 and 1200 × 0.9 = 1080, together 3330. The
    // tax on top is 666, which makes 3996.
    report::ReportGenerator::Options options;
    options.isExec = isExec;
    options.includeTax = true;
    options.taxPercent = 20;
    ReportEntity report;
    report.number = 3;
    DocumentInputs in = inputs();
    // Filled in for both writers, though only the PDF tests in this document load the fonts when
    // they build their inputs themselves.
    in.fontFamilies = Pdf::Fonts::ensureLoaded();
    CityEntity city;
    city.name = QStringLiteral("Riga");
    in.city = city;
    return Writer(project(10, 0, 0), {room(1, QStringLiteral("Kitchen")), room(2, QStringLiteral("Hall"))},
        {work(1, 1, QStringLiteral("Plaster"), 2.5, 1000), work(2, 2, QStringLiteral("Paint"), 3, 400)}, report,
        sections(), options, in);
}

} // namespace

TEST_F(EnglishDocuments, ActPdfForClientAndExecutor)
{
    for (const bool isExec : {false, true}) {
        auto writer = act<report::PdfGenerator>(isExec);
        const QString text = pdfText(writer.generate());
        // The two acts differ in the label of the total, not in its amount: 3,330.00 is expected
        // after either.
        const QString totalLabel = isExec ? QStringLiteral("Total works:") : QStringLiteral("Overall total with 10%:");
        // The second room's work is numbered 2, as numbering runs on through the rooms and does
        // not start again in each.
        for (const QString& expected :
            {QStringLiteral("Appendix No.2 to Contract No.12 from 01.02.2026"), QStringLiteral("1 Walls. Plaster"),
                QStringLiteral("2,250.00"), QStringLiteral("2 Walls. Paint"), QStringLiteral("1,080.00"),
                QStringLiteral("Total: 2,250.00"), totalLabel + QStringLiteral(" 3,330.00"),
                QStringLiteral("Tax 20%: 666.00"), QStringLiteral("Overall total: 3,996.00"),
                QStringLiteral("The total amount is 3,996.00"), QStringLiteral("Customer____________/Ivan P./"),
                QStringLiteral("Contractor____________/Smith J. R./")})
            EXPECT_TRUE(text.contains(expected)) << isExec << " " << expected.toStdString() << "\n"
                                                 << text.toStdString();
        // An equality, so it checks both ways: the client's act must have the city line and the
        // executor's must not.
        EXPECT_EQ(text.contains(QStringLiteral("City Riga")), !isExec) << text.toStdString();
    }
}

TEST_F(EnglishDocuments, ActXlsxForClientAndExecutor)
{
    for (const bool isExec : {false, true}) {
        auto writer = act<report::ExcelGenerator>(isExec);
        const Sheet sheet = Sheet::read(writer.generate());
        EXPECT_EQ(sheet.name, QStringLiteral("ACT"));
        // The executor's act has no city, parties or clause lines: its header is in rows 3-4.
        const int header = isExec ? 3 : 7;
        // The table header is two rows high, which shows as merged cells: A7:B8 for the client and
        // A3:B4 for the executor.
        EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A%1:B%2").arg(header).arg(header + 1)));
        // For the client the header takes rows 7 and 8 and the room heading row 9, so the first
        // work is in row 10. For the executor it is in row 6.
        const int first = header + 3; // after the first room's heading
        EXPECT_EQ(sheet.value.value(QStringLiteral("A%1").arg(first)), QStringLiteral("1"));
        // The cell holds a formula together with its stored result. Both are checked, because a
        // reader that doesn't calculate shows the stored one, here 2250 with the discount already
        // taken off.
        EXPECT_EQ(sheet.formula.value(QStringLiteral("BP%1").arg(first)), QStringLiteral("BD%1*BJ%1").arg(first));
        EXPECT_EQ(sheet.value.value(QStringLiteral("BP%1").arg(first)), QStringLiteral("2250"));
        // Second room: total of the first, heading, then row 2.
        EXPECT_EQ(sheet.value.value(QStringLiteral("A%1").arg(first + 3)), QStringLiteral("2"));
        // Two rows below the second work, past that room's own total: row 15 for the client and
        // row 11 for the executor. Tax and grand total follow in the next two rows.
        const int totals = first + 5;
        EXPECT_EQ(sheet.value.value(QStringLiteral("A%1").arg(totals)),
            isExec ? QStringLiteral("Total works:") : QStringLiteral("Overall total with 10%:"));
        EXPECT_EQ(sheet.value.value(QStringLiteral("BP%1").arg(totals)), QStringLiteral("3330"));
        EXPECT_EQ(sheet.value.value(QStringLiteral("BP%1").arg(totals + 1)), QStringLiteral("666"));
        EXPECT_EQ(sheet.value.value(QStringLiteral("BP%1").arg(totals + 2)), QStringLiteral("3996"));
    }
}

// A city chosen heads the client's act; with none (or one without a name) the line is
// left out of both formats, in English as in Russian, rather than printing the bare
// "City" or "г.".
TEST_F(EnglishDocuments, ActLeavesTheCityLineOutWhenNoCityWasChosen)
{
    // An absent city and a city whose name is only a blank are separate cases, since the second
    // passes a plain check for presence. Both must give no line.
    struct Case {
        const char* language;
        std::optional<QString> city;
        QString line; // the city line, or nothing
    };
    const Case cases[] = {
        {"en", QStringLiteral("Riga"), QStringLiteral("City Riga")},
        {"en", std::nullopt, QString()},
        {"en", QStringLiteral(" "), QString()},
        {"ru", QStringLiteral("Казань"), QStringLiteral("г. Казань")},
        {"ru", std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.city.value_or(QStringLiteral("(none)")).toStdString());
        DocumentInputs in = inputs();
        in.languageCode = QString::fromLatin1(c.language);
        in.fontFamilies = Pdf::Fonts::ensureLoaded();
        if (c.city) {
            CityEntity city;
            city.name = *c.city;
            in.city = city;
        }
        const auto l10n = loadAppLocalizations(in.languageCode);
        // What the line would be with no name to put in it, taken from the translations so that it
        // follows the language: "City" or "г.".
        const QString bare = l10n->city_prefix(QString()).trimmed();
        ReportEntity report;
        report.number = 3;
        const QList<RoomEntity> rooms {room(1, QStringLiteral("Kitchen"))};
        const QList<WorkEntity> works {work(1, 1, QStringLiteral("Plaster"), 1, 100)};

        const QStringList lines
            = pdfTextLines(report::PdfGenerator(project(0, 0, 0), rooms, works, report, sections(), {}, in).generate());
        // Stops the test here if the document came out too short, because the third line is read
        // by index next.
        ASSERT_GT(lines.size(), 3);
        // Under the appendix and the title: the city line, else the parties.
        EXPECT_EQ(lines[2].startsWith(bare), !c.line.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
        if (!c.line.isEmpty()) {
            EXPECT_EQ(lines[2], c.line);
        }
        // Compares whole lines, so a bare prefix is caught anywhere in the document and not just
        // in the third line.
        EXPECT_FALSE(lines.contains(bare)) << lines.join(QLatin1Char('\n')).toStdString();

        const Sheet sheet = Sheet::read(
            report::ExcelGenerator(project(0, 0, 0), rooms, works, report, sections(), {}, in).generate());
        // The sheet puts the city in the same place as the PDF: the third row, under the appendix
        // and the title.
        const QString third = sheet.value.value(QStringLiteral("A3"));
        EXPECT_EQ(third.startsWith(bare), !c.line.isEmpty()) << third.toStdString();
        if (!c.line.isEmpty()) {
            EXPECT_EQ(third, c.line);
        }
        // The table header follows the parties, the empty line and the clause.
        const int header = c.line.isEmpty() ? 6 : 7;
        // Without the city line everything below moves up by one, so the header is merged over
        // rows 6 and 7 in place of 7 and 8. An empty row left behind would fail here.
        EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A%1:B%2").arg(header).arg(header + 1))) << header;
    }
}

TEST_F(EnglishDocuments, ActWorkOutsideTheCatalogueKeepsItsTitleAndABadUnitFails)
{
    ProjectEntity p = project(10, 0, 0);
    WorkEntity stray = work(1, 1, QStringLiteral("Stray"), 1, 100);
    // No section knows this id, so there is no section name to put in front. The cell must be
    // exactly "Stray", where a catalogue work reads like "Walls. Plaster".
    stray.applicability_uuid = QStringLiteral("unknown");
    DocumentInputs in = inputs();
    report::ExcelGenerator strayAct(
        p, {room(1, QStringLiteral("Kitchen"))}, {stray}, ReportEntity(), sections(), {}, in);
    const Sheet sheet = Sheet::read(strayAct.generate());
    EXPECT_TRUE(sheet.texts().contains(QStringLiteral("Stray")));

    WorkEntity badUnit = work(1, 1, QStringLiteral("Odd unit"), 1, 100);
    // A unit outside the known ones must stop the whole act, not print a row with a wrong or empty
    // unit.
    badUnit.measurement = 9;
    report::ExcelGenerator badAct(
        p, {room(1, QStringLiteral("Kitchen"))}, {badUnit}, ReportEntity(), sections(), {}, in);
    try {
        badAct.generate();
        // Reached only when nothing was thrown. FAIL records the failure and returns from the
        // test, so the handler below does not hide it.
        FAIL() << "a unit index of 9 must fail";
    } catch (const std::runtime_error& e) {
        // The message has to name the work, so that the user can find the row to correct.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Odd unit")));
    }
}

// A room without a title and works whose room is gone: each prints under the
// "without room" heading, numbered on with the others, in both formats.
TEST_F(EnglishDocuments, ActPrintsEveryWorkItCounts)
{
    DocumentInputs in = inputs();
    in.fontFamilies = Pdf::Fonts::ensureLoaded();
    // Room 2 is in the list but has no title, while the third work below points to room 9, which
    // isn't in the list. The two reach the "without room" heading by different ways.
    const QList<RoomEntity> rooms = {room(1, QStringLiteral("Kitchen")), room(2, QString())};
    const QList<WorkEntity> works = {work(1, 1, QStringLiteral("Plaster"), 1, 100),
        work(2, 2, QStringLiteral("Paint"), 1, 200), work(3, 9, QStringLiteral("Demolition"), 1, 300)};
    // The sums show the grouping. The last room's total is 300, the demolition alone; joined with
    // the paint it would be 500. The grand total of 100 + 200 + 300 = 600 proves that no work is
    // counted without being printed.
    report::PdfGenerator pdf(project(0, 0, 0), rooms, works, ReportEntity(), sections(), {}, in);
    const QByteArray bytes = pdf.generate();
    keepForReading(bytes, QStringLiteral("act_without_room.pdf"));
    const QString text = pdfText(bytes);
    for (const QString& expected : {QStringLiteral("Kitchen 1 Walls. Plaster"),
             QStringLiteral("Without room 2 Walls. Paint"), QStringLiteral("Without room 3 Walls. Demolition"),
             QStringLiteral("Total: 300.00"), QStringLiteral("Total works: 600.00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();

    report::ExcelGenerator xlsx(project(0, 0, 0), rooms, works, ReportEntity(), sections(), {}, in);
    const QStringList cells = Sheet::read(xlsx.generate()).texts();
    // Two headings, because the untitled room and the lost one stay separate groups even though
    // they read the same.
    EXPECT_EQ(cells.count(QStringLiteral("Without room")), 2);
    for (const QString& title :
        {QStringLiteral("Walls. Plaster"), QStringLiteral("Walls. Paint"), QStringLiteral("Walls. Demolition")})
        EXPECT_TRUE(cells.contains(title)) << title.toStdString();
}

// A Russian act without company details: the parties line opens with a blank for
// the contractor, the tax rate and the amount in words read as Russian.
TEST_F(RussianDocuments, ActWithoutCompanyDetailsReadsRight)
{
    DocumentInputs in = inputs();
    in.languageCode = QStringLiteral("ru");
    in.settings = SettingsEntity();
    in.settings.title = QString();
    in.fontFamilies = Pdf::Fonts::ensureLoaded();
    report::ReportGenerator::Options options;
    // With the tax inside the price the amount to pay stays 21, and that is the number written out
    // in words. In Russian 21 takes the singular "рубль", so the ending is tested along with the
    // number.
    options.includeTax = true;
    options.taxPercent = 20;
    options.taxIncludedInPrice = true;
    report::PdfGenerator pdf(project(0, 0, 0), {room(1, QStringLiteral("Кухня"))},
        {work(1, 1, QStringLiteral("Штукатурка"), 1, 21)}, ReportEntity(), sections(), options, in);
    const QByteArray bytes = pdf.generate();
    keepForReading(bytes, QStringLiteral("act_without_company.pdf"));
    const QString text = pdfText(bytes);
    // The length must match the blank the act prints; a shorter run in the document would not
    // contain this one.
    const QString blank(29, QLatin1Char('_'));
    EXPECT_TRUE(text.contains(blank + QStringLiteral(", именуемый в дальнейшем «Подрядчик»"))) << text.toStdString();
    // An empty company name put straight into the sentence would leave a space before the comma.
    EXPECT_FALSE(text.contains(QStringLiteral(" , именуемый"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("В т.ч. налог 20%:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(Двадцать один) рубль 00 копеек"))) << text.toStdString();
}

// A tax included in the prices is the share of the sum it makes up (1080 at 20 %
// holds 180), in the estimate and the act alike; charged on top it is the percent.
TEST_F(EnglishDocuments, TaxIncludedInThePricesIsTheShareOfTheSum)
{
    DocumentInputs in = inputs();
    in.fontFamilies = Pdf::Fonts::ensureLoaded();
    // The flag changes the label as well as the amount, so the expected text holds both. An
    // included tax is the sum × 20 / 120, and one on top is the sum × 20 / 100.
    for (const bool included : {false, true}) {
        const QString estimate = pdfText(estimate::PdfGenerator(oneRoomEstimate(false, included), in).generate());
        const QString expected = included ? QStringLiteral("Incl. tax 20%: 180.00") : QStringLiteral("Tax 20%: 216.00");
        EXPECT_TRUE(estimate.contains(expected)) << expected.toStdString() << "\n" << estimate.toStdString();

        report::ReportGenerator::Options options;
        options.includeTax = true;
        options.taxPercent = 20;
        options.taxIncludedInPrice = included;
        // There is no discount here, so the base is the full 1200: 1200 × 20 / 120 = 200 when
        // included and 240 on top. It differs from the estimate's 1080, so the two documents
        // cannot pass with each other's figures.
        report::PdfGenerator act(project(0, 0, 0), {room(1, QStringLiteral("Kitchen"))},
            {work(1, 1, QStringLiteral("Plaster"), 1, 1200)}, ReportEntity(), sections(), options, in);
        const QString text = pdfText(act.generate());
        const QString tax = included ? QStringLiteral("Incl. tax 20%: 200.00") : QStringLiteral("Tax 20%: 240.00");
        EXPECT_TRUE(text.contains(tax)) << tax.toStdString() << "\n" << text.toStdString();
    }
}
