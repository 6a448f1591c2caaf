// The workbook of every document says what its PDF says: the same words on the same
// lines. Figures are compared elsewhere (their formats differ: a workbook holds
// numbers); here each line is reduced to its words, and every line of one format
// must be found in the other.

#include "document_fixtures.h"

#include "core/helpers/generators/account/excel_generator.h"
#include "core/helpers/generators/account/pdf_generator.h"
#include "core/helpers/generators/estimate/excel_generator.h"
#include "core/helpers/generators/estimate/pdf_generator.h"
#include "core/helpers/generators/report/excel_generator.h"
#include "core/helpers/generators/report/pdf_generator.h"

using namespace DocFixtures;

namespace {

// The words of a text, one blank between them: letters only, so that figures,
// signature lines, slashes and colons do not count.
QString words(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}+"));
    QStringList found;
    for (auto it = word.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found.join(QLatin1Char(' '));
}

// The PDF's lines as the text layer holds them, reduced to their words.
QStringList pdfLines(const QByteArray& bytes)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.pdf")));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    QPdfDocument doc;
    if (doc.load(file.fileName()) != QPdfDocument::Error::None)
        return {};
    QStringList lines;
    for (int i = 0; i < doc.pageCount(); ++i)
        for (const QString& line : doc.getAllText(i).text().split(QRegularExpression(QStringLiteral("[\\r\\n]+"))))
            if (const QString w = words(line); !w.isEmpty())
                lines << w;
    return lines;
}

// The workbook's rows, each its cells' texts from left to right, reduced to words.
QStringList workbookLines(const QByteArray& bytes)
{
    const Sheet sheet = Sheet::read(bytes);
    QMap<int, QMap<int, QString>> rows; // row -> column -> text
    static const QRegularExpression ref(QStringLiteral("^([A-Z]+)(\\d+)$"));
    for (auto it = sheet.value.cbegin(); it != sheet.value.cend(); ++it) {
        const auto m = ref.match(it.key());
        if (!m.hasMatch())
            continue;
        int column = 0;
        for (const QChar c : m.captured(1))
            column = column * 26 + (c.unicode() - 'A' + 1);
        rows[m.captured(2).toInt()][column] = it.value();
    }
    QStringList lines;
    for (const auto& row : rows)
        if (const QString w = words(QStringList(row.values()).join(QLatin1Char(' '))); !w.isEmpty())
            lines << w;
    return lines;
}

// Lines of `from` that `to` does not hold: a line counts as held when it is a part
// of one of `to`'s lines or of all of them read as one text (a paragraph that one
// format wraps and the other does not, table cells laid side by side).
QStringList missing(const QStringList& from, const QStringList& to)
{
    const QString all = QLatin1Char(' ') + to.join(QLatin1Char(' ')) + QLatin1Char(' ');
    QStringList out;
    for (const QString& line : from)
        if (!all.contains(QLatin1Char(' ') + line + QLatin1Char(' ')))
            out << line;
    return out;
}

MaterialGroupEntity materialRow(const QString& title, double count, double price)
{
    MaterialFields f;
    f.title = title;
    f.count = count;
    f.price = price;
    f.unit = QStringLiteral("кг");
    MaterialGroupEntity group;
    group.addMaterial(MaterialEntity(f));
    return group;
}

struct Written {
    QString name;
    QByteArray xlsx;
    QByteArray pdf;
};

DocumentInputs russianInputs(bool fonts)
{
    DocumentInputs in = inputs();
    in.languageCode = QStringLiteral("ru");
    in.settings.title = QStringLiteral("ИП Петров Андрей Николаевич");
    in.settings.responsiblePerson = QStringLiteral("Петров Андрей Николаевич");
    in.settings.ogrn = QStringLiteral("304770000000001");
    in.settings.kpp = QStringLiteral("770101001");
    in.settings.bank = QStringLiteral("ПАО Банк");
    in.settings.payment = QStringLiteral("40802810000000000001");
    in.settings.email = QStringLiteral("mail@example.org");
    if (fonts)
        in.fontFamilies = Pdf::Fonts::ensureLoaded();
    return in;
}

ProjectEntity russianProject(qint64 percent, qint64 percentMaterial)
{
    ProjectEntity p = project(percent, percentMaterial, 1300);
    p.title = QStringLiteral("Квартира");
    p.street = QStringLiteral("ул. Ленина");
    p.clientName = QStringLiteral("Иванов Иван Иванович");
    return p;
}

QList<Written> everyDocument()
{
    QList<Written> out;
    const QList<WorkEntity> works {
        work(1, 1, QStringLiteral("Штукатурка стен"), 2, 500), work(2, 1, QStringLiteral("Покраска потолка"), 1, 300)};
    const QList<RoomEntity> rooms {room(1, QStringLiteral("Кухня"))};
    MaterialFields m;
    m.room = 1;
    m.title = QStringLiteral("Грунтовка");
    m.unit = QStringLiteral("л");
    m.count = 2;
    m.price = 300;
    for (const auto& [percent, percentMaterial] : {std::pair<qint64, qint64> {0, 0}, {10, 5}}) {
        for (const bool exec : {false, true}) {
            EstimateGenerator::Options options;
            options.withMaterials = true;
            options.isExec = exec;
            options.includeTax = true;
            options.taxPercent = 20;
            const EstimateGenerator base(russianProject(percent, percentMaterial), rooms, {}, works,
                {MaterialEntity(m)}, options, QDir(), sections(), {});
            estimate::ExcelGenerator excel(base, russianInputs(false));
            estimate::PdfGenerator pdf(base, russianInputs(true));
            out << Written {QStringLiteral("estimate%1, discounts %2/%3")
                                .arg(exec ? QStringLiteral(" for the executor") : QString())
                                .arg(percent)
                                .arg(percentMaterial),
                excel.generate(), pdf.generate()};
        }
    }
    {
        // Works by stage, each stage with its materials and their total.
        EstimateGenerator::Options options;
        options.withMaterials = true;
        options.splitMaterials = true;
        options.isStep = true;
        const EstimateGenerator base(
            russianProject(0, 0), rooms, {}, works, {MaterialEntity(m)}, options, QDir(), sections(), {});
        estimate::ExcelGenerator excel(base, russianInputs(false));
        estimate::PdfGenerator pdf(base, russianInputs(true));
        out << Written {QStringLiteral("estimate by stage"), excel.generate(), pdf.generate()};
    }
    for (const bool exec : {false, true}) {
        report::ReportGenerator::Options options;
        options.isExec = exec;
        options.includeTax = true;
        options.taxPercent = 20;
        ReportEntity act;
        act.number = 2;
        const ProjectEntity p = russianProject(0, 0);
        report::ExcelGenerator excel(p, rooms, works, act, sections(), options, russianInputs(false));
        report::PdfGenerator pdf(p, rooms, works, act, sections(), options, russianInputs(true));
        out << Written {
            exec ? QStringLiteral("act for the executor") : QStringLiteral("act"), excel.generate(), pdf.generate()};
    }
    for (const qint64 percentMaterial : {0, 5}) {
        AccountEntity invoice;
        invoice.number = 3;
        const QList<MaterialGroupEntity> groups {
            materialRow(QStringLiteral("Грунтовка глубокого проникновения"), 2.3, 300),
            materialRow(QStringLiteral("Шпаклёвка"), 4, 450)};
        const ProjectEntity p = russianProject(0, percentMaterial);
        account::ExcelGenerator excel(p, invoice, groups, russianInputs(false));
        account::PdfGenerator pdf(p, invoice, groups, russianInputs(true));
        out << Written {QStringLiteral("invoice, discount %1").arg(percentMaterial), excel.generate(), pdf.generate()};
    }
    return out;
}

} // namespace

TEST_F(RussianDocuments, WorkbooksSayWhatTheirPdfsSay)
{
    for (const Written& d : everyDocument()) {
        SCOPED_TRACE(d.name.toStdString());
        keepForReading(d.xlsx, d.name + QStringLiteral(".xlsx"));
        keepForReading(d.pdf, d.name + QStringLiteral(".pdf"));
        const QStringList book = workbookLines(d.xlsx);
        const QStringList pdf = pdfLines(d.pdf);
        ASSERT_FALSE(book.isEmpty());
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_EQ(missing(book, pdf).join(QLatin1Char('\n')).toStdString(), "")
            << "workbook lines the PDF lacks; the PDF:\n"
            << pdf.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(missing(pdf, book).join(QLatin1Char('\n')).toStdString(), "")
            << "PDF lines the workbook lacks; the workbook:\n"
            << book.join(QLatin1Char('\n')).toStdString();
    }
}

// The lines the issue found apart, named: the invoice's parties, no closing note after
// the signatures of an act or an invoice, the estimate's materials total.
TEST_F(RussianDocuments, TheLinesThatDriftedApartAreTheSame)
{
    const QList<Written> documents = everyDocument();
    for (const Written& d : documents) {
        SCOPED_TRACE(d.name.toStdString());
        const QStringList book = workbookLines(d.xlsx);
        const QStringList pdf = pdfLines(d.pdf);
        for (const QStringList& lines : {book, pdf}) {
            EXPECT_FALSE(lines.join(QLatin1Char(' ')).contains(QStringLiteral("Договор заключается")));
            if (d.name.startsWith(QStringLiteral("invoice"))) {
                EXPECT_TRUE(lines.contains(QStringLiteral("Заказчик Иванов Иван Иванович")));
                EXPECT_TRUE(lines.contains(QStringLiteral("Подрядчик ИП Петров Андрей Николаевич")));
            }
            if (d.name == QStringLiteral("estimate, discounts 0/0")) {
                EXPECT_TRUE(lines.contains(QStringLiteral("Итого по материалам")))
                    << lines.join(QLatin1Char('\n')).toStdString();
            }
        }
    }
}

// The estimate's header labels the registration number as the contracts do: a
// company's "ОГРН", an entrepreneur's "ОГРНИП", in the workbook and the PDF alike.
TEST_F(RussianDocuments, TheEstimateHeaderLabelsTheRegistrationAsTheContractsDo)
{
    struct Company {
        const char* title;
        const char* number;
        const char* label;
    };
    const Company companies[] = {{"ИП Петров Андрей Николаевич", "304770000000001", "ОГРНИП: "},
        {"Петров Андрей Николаевич", "304770000000001", "ОГРНИП: "}, {"ООО «Ремонт Плюс»", "1027700000001", "ОГРН: "}};
    for (const Company& company : companies) {
        SCOPED_TRACE(company.title);
        EstimateGenerator::Options options;
        const EstimateGenerator base(russianProject(0, 0), {room(1, QStringLiteral("Кухня"))}, {},
            {work(1, 1, QStringLiteral("Штукатурка"), 1, 100)}, {}, options, QDir(), sections(), {});
        DocumentInputs in = russianInputs(false);
        in.settings.title = QString::fromUtf8(company.title);
        in.settings.ogrn = QString::fromUtf8(company.number);
        DocumentInputs pdfIn = in;
        pdfIn.fontFamilies = Pdf::Fonts::ensureLoaded();
        const QString expected = QString::fromUtf8(company.label) + QString::fromUtf8(company.number);
        const Sheet sheet = Sheet::read(estimate::ExcelGenerator(base, in).generate());
        EXPECT_TRUE(sheet.texts().contains(expected)) << sheet.texts().join(QLatin1Char('|')).toStdString();
        const QString pdf = folded(pdfText(estimate::PdfGenerator(base, pdfIn).generate()));
        EXPECT_TRUE(pdf.contains(expected)) << pdf.toStdString();
    }
}
