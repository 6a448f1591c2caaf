// The workbook of every document says what its PDF says, line for line, but for the
// lines each format has of its own, which are listed here: the workbook's surveyor,
// materials heading, closing note and compact unit header, the PDF's materials total,
// discounted overall total and bare total label. Figures are compared elsewhere
// (their formats differ: a workbook holds numbers); here each line is reduced to its
// words and colons.

#include "document_fixtures.h"

#include "core/helpers/generators/account/excel_generator.h"
#include "core/helpers/generators/account/pdf_generator.h"
#include "core/helpers/generators/estimate/excel_generator.h"
#include "core/helpers/generators/estimate/pdf_generator.h"
#include "core/helpers/generators/report/excel_generator.h"
#include "core/helpers/generators/report/pdf_generator.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <memory>

using namespace DocFixtures;

namespace {

// The words of a text, one blank between them: letters and colons only, so that
// figures, signature lines and slashes do not count, while a total ("Материалы:")
// stays apart from a heading ("Материалы").
QString words(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("[\\p{L}:]+"));
    QStringList found;
    for (auto it = word.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found.join(QLatin1Char(' '));
}

// The PDF's lines as the text layer holds them, reduced to their words.
QStringList pdfLines(const QByteArray& bytes)
{
    QStringList lines;
    for (const QString& line : pdfTextLines(bytes))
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

// A line one format has of its own: the workbook's line `book` (its words) stands where
// the PDF has the line `pdf`, or nothing when `pdf` is empty; a workbook line of its
// own may share its row with other cells, whose words the PDF must still hold.
struct OwnLine {
    QString book;
    QString pdf;
};

// The workbook's lines as the PDF would have them: each of the document's own lines
// replaced by the PDF's (or taken out of its row). The own lines that were not found
// are added to `absent`.
QStringList asThePdfHasThem(QStringList book, const QList<OwnLine>& own, QStringList& absent)
{
    for (const OwnLine& line : own) {
        bool found = false;
        const QString phrase = QLatin1Char(' ') + line.book + QLatin1Char(' ');
        for (qsizetype i = 0; i < book.size(); ++i) {
            QString row = QLatin1Char(' ') + book[i] + QLatin1Char(' ');
            if (book[i] == line.book) {
                found = true;
                book[i] = line.pdf;
            } else if (line.pdf.isEmpty() && row.contains(phrase)) {
                found = true;
                book[i] = row.replace(phrase, QStringLiteral(" ")).trimmed();
            }
        }
        if (!found)
            absent << line.book;
    }
    book.removeAll(QString());
    return book;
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
    QList<OwnLine> own; // the workbook's own lines, as the Russian catalogue words them
};

// The catalogue in which the documents below are written.
const AppLocalizations& russian()
{
    static const std::shared_ptr<AppLocalizations> texts = loadAppLocalizations(QStringLiteral("ru"));
    return *texts;
}

// The table header of the works: the workbook's act heads its unit column with the
// compact "Ед.из", the PDF's with "Ед. изм." (as the estimate's both do).
QString worksHeader(const QString& unit)
{
    const AppLocalizations& ru = russian();
    return words(QStringList {
        ru.table_number_sign(), ru.work_name_label(), unit, ru.field_quantity(), ru.price(), ru.table_sum()}
                     .join(QLatin1Char(' ')));
}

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
    const AppLocalizations& ru = russian();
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
            // The workbook names the measurer (the signed-in user) in its company block
            // and labels the materials total with its heading's word.
            QList<OwnLine> own {{words(ru.surveyor_label() + QStringLiteral(" Anna")), {}}};
            if (!exec)
                own << OwnLine {
                    words(ru.text_materials() + QLatin1Char(':')), words(ru.materials_total() + QLatin1Char(':'))};
            // Its red overall line reads "Итого общее:", where the PDF names the discount.
            if (!exec && (percent > 0 || percentMaterial > 0))
                own << OwnLine {words(ru.overall_total()), words(ru.overall_total_discount(int(percent)))};
            out << Written {QStringLiteral("estimate%1, discounts %2/%3")
                                .arg(exec ? QStringLiteral(" for the executor") : QString())
                                .arg(percent)
                                .arg(percentMaterial),
                excel.generate(), pdf.generate(), own};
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
        out << Written {QStringLiteral("estimate by stage"), excel.generate(), pdf.generate(),
            {{words(ru.surveyor_label() + QStringLiteral(" Anna")), {}},
                {words(ru.text_materials() + QLatin1Char(':')), words(ru.materials_total() + QLatin1Char(':'))}}};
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
        out << Written {exec ? QStringLiteral("act for the executor") : QStringLiteral("act"), excel.generate(),
            pdf.generate(),
            {{worksHeader(ru.unit_abbr_compact()), worksHeader(ru.measurement_short())},
                {words(ru.contract_note()), {}}}};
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
        // The workbook heads its lines with the materials heading and ends with the
        // closing note; the PDF labels a total without discount with the bare "Итого".
        QList<OwnLine> own {{words(ru.text_materials()), {}}, {words(ru.contract_note()), {}}};
        if (percentMaterial == 0)
            own << OwnLine {words(ru.total_header() + QLatin1Char(':')), words(ru.total_header())};
        out << Written {
            QStringLiteral("invoice, discount %1").arg(percentMaterial), excel.generate(), pdf.generate(), own};
    }
    return out;
}

} // namespace

TEST_F(RussianDocuments, WorkbooksSayWhatTheirPdfsSayButTheirOwnLines)
{
    for (const Written& d : everyDocument()) {
        SCOPED_TRACE(d.name.toStdString());
        keepForReading(d.xlsx, d.name + QStringLiteral(".xlsx"));
        keepForReading(d.pdf, d.name + QStringLiteral(".pdf"));
        QStringList absent;
        const QStringList book = asThePdfHasThem(workbookLines(d.xlsx), d.own, absent);
        const QStringList pdf = pdfLines(d.pdf);
        ASSERT_FALSE(book.isEmpty());
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_EQ(absent.join(QLatin1Char('\n')).toStdString(), "") << "own lines the workbook lacks";
        EXPECT_EQ(missing(book, pdf).join(QLatin1Char('\n')).toStdString(), "")
            << "workbook lines the PDF lacks; the PDF:\n"
            << pdf.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(missing(pdf, book).join(QLatin1Char('\n')).toStdString(), "")
            << "PDF lines the workbook lacks; the workbook:\n"
            << book.join(QLatin1Char('\n')).toStdString();
    }
}

// What both formats say alike: the invoice's parties, the discount lines named after
// the figure they show (the works' or the materials'), the names on the signature
// lines.
TEST_F(RussianDocuments, BothFormatsKeepTheMendedLines)
{
    const AppLocalizations& ru = russian();
    const QList<Written> documents = everyDocument();
    for (const Written& d : documents) {
        SCOPED_TRACE(d.name.toStdString());
        const QStringList book = workbookLines(d.xlsx);
        const QStringList pdf = pdfLines(d.pdf);
        for (const QStringList& lines : {book, pdf}) {
            const QString all = lines.join(QLatin1Char(' '));
            if (d.name.startsWith(QStringLiteral("invoice"))) {
                EXPECT_TRUE(lines.contains(words(ru.customer_label() + QStringLiteral(": Иванов Иван Иванович"))));
                EXPECT_TRUE(
                    lines.contains(words(ru.contractor_label() + QStringLiteral(": ИП Петров Андрей Николаевич"))));
            }
            if (d.name == QStringLiteral("estimate, discounts 10/5")) {
                EXPECT_TRUE(all.contains(words(ru.works_total_percent(10)))) << all.toStdString();
                EXPECT_TRUE(all.contains(words(ru.materials_total_percent(5)))) << all.toStdString();
            }
            EXPECT_TRUE(all.contains(QStringLiteral("Петров А Н"))) << all.toStdString();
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

// The workbooks' own lines in their cells, in every language: the estimate's surveyor
// (always) and company phone (when set) in W:AW of the company block's sixth and
// seventh rows, its materials totals labelled with the materials heading; the act's
// compact unit header; the invoice's materials heading above its lines; the closing
// note under the signatures of the act and the invoice.
TEST_F(RussianDocuments, EveryLanguageWritesTheWorkbooksOwnLinesInTheirCells)
{
    // The row whose cell A (or B) reads `text`, or 0.
    auto rowOf = [](const Sheet& sheet, const QString& column, const QString& text) {
        for (auto it = sheet.value.cbegin(); it != sheet.value.cend(); ++it) {
            static const QRegularExpression ref(QStringLiteral("^([A-Z]+)(\\d+)$"));
            const auto m = ref.match(it.key());
            if (m.hasMatch() && m.captured(1) == column && it.value() == text)
                return m.captured(2).toInt();
        }
        return 0;
    };
    auto count = [](const Sheet& sheet, const QString& text) { return sheet.texts().count(text); };
    for (const AppLanguage& language : appLanguages()) {
        SCOPED_TRACE(language.code.toStdString());
        const auto l10n = loadAppLocalizations(language.code);
        DocumentInputs in = inputs();
        in.languageCode = language.code;

        for (const bool phone : {true, false}) {
            DocumentInputs estimateIn = in;
            if (!phone)
                estimateIn.settings.phone = QString();
            const Sheet sheet = Sheet::read(estimate::ExcelGenerator(oneRoomEstimate(), estimateIn).generate());
            EXPECT_EQ(sheet.value.value(QStringLiteral("W6")), l10n->surveyor_label() + QStringLiteral(" Anna"));
            EXPECT_TRUE(sheet.merges.contains(QStringLiteral("W6:AW6")));
            EXPECT_EQ(sheet.value.value(QStringLiteral("W7")), phone ? QStringLiteral("+100") : QString());
            EXPECT_EQ(sheet.merges.contains(QStringLiteral("W7:AW7")), phone);
            // The listed materials have no total of their own: one, among the totals.
            EXPECT_EQ(count(sheet, l10n->text_materials() + QLatin1Char(':')), 1);
        }
        {
            // Materials by room: the room's list ends with its total, then the totals'.
            EstimateGenerator::Options options;
            options.withMaterials = true;
            options.splitMaterials = true;
            MaterialFields m;
            m.room = 1;
            m.title = QStringLiteral("Primer");
            m.count = 2;
            m.price = 300;
            const EstimateGenerator base(project(0, 0, 100), {room(1, QStringLiteral("Kitchen"))}, {},
                {work(1, 1, QStringLiteral("Plaster"), 1, 100)}, {MaterialEntity(m)}, options, QDir(), sections(), {});
            const Sheet sheet = Sheet::read(estimate::ExcelGenerator(base, in).generate());
            const QString label = l10n->text_materials() + QLatin1Char(':');
            EXPECT_EQ(count(sheet, label), 2);
            const int row = rowOf(sheet, QStringLiteral("A"), label);
            EXPECT_EQ(sheet.value.value(QStringLiteral("BP%1").arg(row)), QStringLiteral("600"));
        }
        {
            report::ReportGenerator::Options options;
            ReportEntity act;
            act.number = 1;
            CityEntity city;
            city.name = QStringLiteral("Riga");
            DocumentInputs actIn = in;
            actIn.city = city;
            const Sheet sheet
                = Sheet::read(report::ExcelGenerator(project(0, 0, 0), {room(1, QStringLiteral("Kitchen"))},
                    {work(1, 1, QStringLiteral("Plaster"), 1, 100)}, act, sections(), options, actIn)
                                  .generate());
            EXPECT_EQ(sheet.value.value(QStringLiteral("AX7")), l10n->unit_abbr_compact());
            const int signatures = rowOf(sheet, QStringLiteral("B"), l10n->customer_label());
            ASSERT_GT(signatures, 0);
            EXPECT_EQ(sheet.value.value(QStringLiteral("A%1").arg(signatures + 1)), l10n->contract_note());
            EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A%1:BU%1").arg(signatures + 1)));
        }
        {
            MaterialGroupEntity row = materialRow(QStringLiteral("Primer"), 2, 300);
            AccountEntity invoice;
            invoice.number = 1;
            const Sheet sheet = Sheet::read(account::ExcelGenerator(project(0, 0, 0), invoice, {row}, in).generate());
            // Title, the two parties, the header over two rows, then the heading.
            EXPECT_EQ(sheet.value.value(QStringLiteral("A6")), l10n->text_materials());
            EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A6:BU6")));
            EXPECT_EQ(sheet.value.value(QStringLiteral("C7")), QStringLiteral("Primer"));
            const int signatures = rowOf(sheet, QStringLiteral("B"), l10n->customer_label());
            ASSERT_GT(signatures, 0);
            EXPECT_EQ(sheet.value.value(QStringLiteral("A%1").arg(signatures + 1)), l10n->contract_note());
            EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A%1:BU%1").arg(signatures + 1)));
        }
    }
}
