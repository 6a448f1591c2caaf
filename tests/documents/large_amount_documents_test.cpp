// Amounts up to 999 999 999 999,99 stand on one line in every PDF table: the figure
// columns widen for them, out of the name column, and a figure that still cannot fit
// breaks only between its digit groups. Read back under English and Russian number
// formats (the Russian groups with no-break blanks, the English with commas).

#include "document_fixtures.h"

#include "core/helpers/generators/account/pdf_generator.h"
#include "core/helpers/generators/estimate/pdf_generator.h"
#include "core/helpers/generators/report/pdf_generator.h"
#include "core/helpers/generators/rework/rework_pdf_generator.h"

using namespace DocFixtures;

namespace {

// A figure as the documents print it, its blanks folded.
QString printed(double value)
{
    return NumberHelper::formatter()
        .format(value)
        .replace(QChar(0x00A0), QLatin1Char(' '))
        .replace(QChar(0x202F), QLatin1Char(' '));
}

// Every figure stands whole on one line of the text layer. The document is kept for
// reading by eye when shots are asked for.
void expectWhole(const QByteArray& pdf, const QList<double>& figures, const QString& name)
{
    keepForReading(pdf, QStringLiteral("large_amounts_%1.pdf").arg(name));
    const QStringList lines = pdfTextLines(pdf);
    ASSERT_FALSE(lines.isEmpty());
    for (const double figure : figures) {
        const QString text = printed(figure);
        const bool whole
            = std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) { return line.contains(text); });
        EXPECT_TRUE(whole) << text.toStdString() << " is broken; the lines:\n"
                           << lines.join(QLatin1Char('\n')).toStdString();
    }
}

DocumentInputs withFonts(const QString& language)
{
    DocumentInputs in = inputs();
    in.languageCode = language;
    in.fontFamilies = Pdf::Fonts::ensureLoaded();
    return in;
}

// Two works of one room: a billion once, and 999 999 999,99 times 999; together
// 999 999 999 990,01, within what the documents write in words.
const double kLargePrice = 999999999.99;
const double kLargeSum = kLargePrice * 999;
QList<WorkEntity> largeWorks()
{
    return {work(1, 1, QStringLiteral("Штукатурка"), 1, 1e9), work(2, 1, QStringLiteral("Покраска"), 999, kLargePrice)};
}
// The cells of those works and their room's total (the document total, rounded up,
// is printed in words too, so it is left out here).
const QList<double> kWorkFigures {1e9, kLargePrice, 999, kLargeSum, 1e9 + kLargeSum};

MaterialEntity material(double count, double price)
{
    MaterialFields f;
    f.room = 1;
    f.title = QStringLiteral("Грунтовка");
    f.unit = QStringLiteral("ШТ");
    f.count = count;
    f.price = price;
    return MaterialEntity(f);
}

void everyTableHoldsItsFigures(const QString& language)
{
    SCOPED_TRACE(language.toStdString());
    const QList<RoomEntity> rooms {room(1, QStringLiteral("Кухня"))};
    {
        SCOPED_TRACE("estimate");
        const EstimateGenerator base(
            project(0, 0, 1e9 + kLargeSum), rooms, {}, largeWorks(), {}, {}, QDir(), sections(), {});
        estimate::PdfGenerator pdf(base, withFonts(language));
        expectWhole(pdf.generate(), kWorkFigures, QStringLiteral("estimate_") + language);
    }
    // Materials: 333 333 333 330 three times, in a list with its header and under a
    // room with its total.
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "estimate, materials by room" : "estimate, materials listed");
        EstimateGenerator::Options options;
        options.withMaterials = true;
        options.splitMaterials = split;
        const EstimateGenerator base(project(0, 0, 1), rooms, {}, {work(1, 1, QStringLiteral("Уборка"), 1, 1)},
            {material(3, 333333333330.0)}, options, QDir(), sections(), {});
        estimate::PdfGenerator pdf(base, withFonts(language));
        expectWhole(pdf.generate(), {333333333330.0, 999999999990.0},
            QStringLiteral("estimate_materials%1_").arg(split ? 1 : 0) + language);
    }
    {
        SCOPED_TRACE("act");
        ReportEntity act;
        act.number = 1;
        report::PdfGenerator pdf(project(0, 0, 0), rooms, largeWorks(), act, sections(), {}, withFonts(language));
        expectWhole(pdf.generate(), kWorkFigures, QStringLiteral("act_") + language);
    }
    {
        SCOPED_TRACE("invoice");
        MaterialGroupEntity row;
        row.addMaterial(material(2.5, 333333333330.0));
        AccountEntity invoice;
        invoice.number = 1;
        account::PdfGenerator pdf(project(0, 0, 0), invoice, {row}, withFonts(language));
        expectWhole(pdf.generate(), {333333333330.0, 999999999990.0}, QStringLiteral("invoice_") + language);
    }
    {
        SCOPED_TRACE("rework");
        ReworkEntity rework;
        rework.number = 1;
        ReworkPdfGenerator pdf(project(0, 0, 0), rooms, largeWorks(), rework, sections(), {}, withFonts(language));
        expectWhole(pdf.generate(), {1e9, kLargePrice, 999, kLargeSum}, QStringLiteral("rework_") + language);
    }
}

// A table whose figure column cannot widen (the other column is fixed): the figure
// breaks between its groups only.
QStringList narrowColumnLines(const QString& figure)
{
    auto table = std::make_shared<Pdf::Table>(
        QList<Pdf::TableColumn> {{1, Pdf::Align::Left, 490}, {1, Pdf::Align::Center, 0, true}}, Pdf::TableStyle {});
    table->addRow({{Pdf::cell(QString()), Pdf::cell(figure, Pdf::Style {9})}});
    Pdf::Document document(Pdf::Fonts::ensureLoaded());
    document.add(table);
    return pdfTextLines(document.render());
}

} // namespace

TEST_F(EnglishDocuments, LargeAmountsStandOnOneLineInEveryPdfTable)
{
    everyTableHoldsItsFigures(QStringLiteral("en"));
}

TEST_F(RussianDocuments, LargeAmountsStandOnOneLineInEveryPdfTable)
{
    everyTableHoldsItsFigures(QStringLiteral("ru"));
}

TEST_F(RussianDocuments, AFigureThatCannotFitBreaksBetweenItsGroups)
{
    const QString figure = printed(999999999999.99);
    const QStringList lines = narrowColumnLines(NumberHelper::formatter().format(999999999999.99));
    ASSERT_GT(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.join(QLatin1Char(' ')), figure);
    static const QRegularExpression groups(QStringLiteral("^\\d{1,3}( \\d{3})*(,\\d{2})?$"));
    for (const QString& line : lines)
        EXPECT_TRUE(groups.match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("999,99"))) << lines.join(QLatin1Char('|')).toStdString();
}

TEST_F(EnglishDocuments, AFigureThatCannotFitBreaksBetweenItsGroups)
{
    const QString figure = NumberHelper::formatter().format(999999999999.99);
    const QStringList lines = narrowColumnLines(figure);
    ASSERT_GT(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.join(QString()), figure);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(QLatin1Char(','))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("999.99"))) << lines.join(QLatin1Char('|')).toStdString();
}
