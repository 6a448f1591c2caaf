// One project's estimate, act, invoice, rework agreement and five contracts, read
// side by side as a customer gets them.

#include "document_fixtures.h"

#include "core/helpers/generators/account/pdf_generator.h"
#include "core/helpers/generators/contract/contract_pdf_generator.h"
#include "core/helpers/generators/estimate/pdf_generator.h"
#include "core/helpers/generators/report/pdf_generator.h"
#include "core/helpers/generators/rework/rework_pdf_generator.h"

using namespace DocFixtures;

namespace {

DateTimeValue march4()
{
    return DateTimeValue::fromQDateTime(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
}

// The project's estimate, act, invoice, rework agreement and contracts in Russian, as
// text by document ("estimate", "act", "invoice", "rework" and the contract kinds).
QMap<QString, QString> writeEvery(
    const ProjectEntity& flat, const SettingsEntity& settings, const QStringList& contractKinds)
{
    const QList<RoomEntity> rooms = {room(1, QStringLiteral("Кухня"))};
    const QList<WorkEntity> works
        = {work(1, 1, QStringLiteral("Штукатурка"), 2.5, 1000), work(2, 1, QStringLiteral("Покраска"), 3, 400)};
    DocumentInputs in = inputs();
    in.settings = settings;
    in.languageCode = QStringLiteral("ru");
    in.fontFamilies = Pdf::Fonts::ensureLoaded();

    QMap<QString, QString> texts;
    texts[QStringLiteral("estimate")]
        = pdfText(estimate::PdfGenerator(EstimateGenerator(flat, rooms, {}, works, {}, {}, QDir(), sections(), {}), in)
                      .generate());
    ReportEntity act;
    act.number = 1;
    act.dateCreate = march4();
    texts[QStringLiteral("act")]
        = pdfText(report::PdfGenerator(flat, rooms, works, act, sections(), {}, in).generate());
    AccountEntity invoice;
    invoice.number = 3;
    invoice.dateCreate = march4();
    MaterialFields primer;
    primer.title = QStringLiteral("Грунтовка");
    primer.count = 2;
    primer.price = 315.5;
    primer.unit = QStringLiteral("ШТ");
    MaterialGroupEntity row;
    row.addMaterial(MaterialEntity(primer));
    texts[QStringLiteral("invoice")] = pdfText(account::PdfGenerator(flat, invoice, {row}, in).generate());
    ReworkEntity rework;
    rework.number = 1;
    rework.dateCreate = march4();
    texts[QStringLiteral("rework")] = pdfText(ReworkPdfGenerator(
        flat, rooms, {work(3, 1, QStringLiteral("Шпаклёвка"), 44.61, 620)}, rework, sections(), {}, in)
                                                  .generate());
    ContractInputs contract;
    contract.project = flat;
    contract.settings = in.settings;
    contract.workingDays = QStringLiteral("30");
    contract.extensionDays = QStringLiteral("10");
    contract.fontFamilies = in.fontFamilies;
    contract.today = QDate(2026, 3, 4);
    for (const QString& kind : contractKinds)
        texts[kind] = pdfText(ContractPdfGenerator(kind, contract).generate());
    return texts;
}

} // namespace

// The documents name the contract alike, the appendix numbers are the ones the
// contracts list, every figure has the one number format, and the estimate and the
// act of the same works state the same total in figures and in words.
TEST_F(RussianDocuments, OneProjectsDocumentsAgree)
{
    const ProjectEntity flat = project(0, 0, 3700);
    const QStringList mainContracts
        = {QStringLiteral("individual"), QStringLiteral("prepayment"), QStringLiteral("legal")};
    const QMap<QString, QString> texts
        = writeEvery(flat, inputs().settings, mainContracts + QStringList {QStringLiteral("amendment_term")});

    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QString text = folded(it.value());
        ASSERT_FALSE(text.isEmpty());
        // A number with a point before two decimals is the English format, not the
        // Russian one (dates have a point after the two digits as well).
        static const QRegularExpression pointDecimal(QStringLiteral("(?<![\\d.])\\d+\\.\\d{2}(?![\\d.])"));
        EXPECT_FALSE(pointDecimal.match(text).hasMatch()) << pointDecimal.match(text).captured().toStdString();
    }
    // Each document names contract No. 12 of 1 February 2026 in its own form.
    const QMap<QString, QString> references
        = {{QStringLiteral("estimate"), QStringLiteral("Договору №12 от 01.02.2026")},
            {QStringLiteral("act"), QStringLiteral("Договору №12 от 01.02.2026")},
            {QStringLiteral("rework"), QStringLiteral("Договору подряда № 12 от «01» февраля 2026 г.")},
            {QStringLiteral("amendment_term"), QStringLiteral("№ 12 от 01.02.2026")},
            {QStringLiteral("individual"), QStringLiteral("ДОГОВОР № 12")},
            {QStringLiteral("prepayment"), QStringLiteral("ДОГОВОР № 12")},
            {QStringLiteral("legal"), QStringLiteral("ДОГОВОР № 12")}};
    for (auto it = references.cbegin(); it != references.cend(); ++it) {
        const QString text = folded(texts[it.key()]);
        EXPECT_TRUE(text.contains(it.value())) << it.key().toStdString() << "\n" << text.left(400).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("01.02.2026")) || text.contains(QStringLiteral("«01» февраля 2026")))
            << it.key().toStdString();
    }
    EXPECT_TRUE(texts[QStringLiteral("estimate")].contains(QStringLiteral("Приложение №1 к Договору №12")));
    EXPECT_TRUE(texts[QStringLiteral("act")].contains(QStringLiteral("Приложение №2 к Договору №12")));
    for (const QString& kind : mainContracts) {
        EXPECT_TRUE(texts[kind].contains(QStringLiteral("Приложение № 1 - Перечень выполняемых работ")))
            << kind.toStdString();
        EXPECT_TRUE(texts[kind].contains(QStringLiteral("Приложение № 2 - Акт сдачи-приемки"))) << kind.toStdString();
    }
    const QString total = figure(3700) + QStringLiteral(" (Три тысячи семьсот) рублей 00 копеек");
    for (const char* kind : {"estimate", "act"})
        EXPECT_TRUE(folded(texts[QString::fromLatin1(kind)]).contains(total))
            << kind << "\n"
            << texts[QString::fromLatin1(kind)].toStdString();
    EXPECT_TRUE(folded(texts[QStringLiteral("invoice")])
                    .contains(figure(631) + QStringLiteral(" (Шестьсот тридцать один) рубль")))
        << texts[QStringLiteral("invoice")].toStdString();
    EXPECT_TRUE(
        folded(texts[QStringLiteral("rework")]).contains(figure(27658.2) + QStringLiteral(" (двадцать семь тысяч")))
        << texts[QStringLiteral("rework")].toStdString();
}

// Company details that name no contractor (left blank on the company screen, so
// stored as empty texts): every document with a contractor party prints the blank
// line to fill in by hand where the contractor's name would stand.
TEST_F(RussianDocuments, WithoutAContractorEveryDocumentPrintsItsBlank)
{
    SettingsEntity blank;
    blank.title = QString();
    blank.about = QString();
    blank.inn = QString();
    blank.responsiblePerson = QString();
    const QString line29(29, QLatin1Char('_'));
    const QMap<QString, QString> expected = {
        {QStringLiteral("estimate"), QStringLiteral("Подрядчик____________/____________________/")},
        {QStringLiteral("act"), line29 + QStringLiteral(", именуемый в дальнейшем «Подрядчик»")},
        {QStringLiteral("invoice"), QStringLiteral("Подрядчик: ") + line29},
        {QStringLiteral("rework"), line29 + QStringLiteral(", действующий на основании Свидетельства")},
        {QStringLiteral("individual"), line29 + QStringLiteral(", именуемый в дальнейшем «Подрядчик»")},
        {QStringLiteral("prepayment"), line29 + QStringLiteral(", именуемый в дальнейшем «Подрядчик»")},
        {QStringLiteral("legal"), line29 + QStringLiteral(", действующий на основании Свидетельства")},
        {QStringLiteral("amendment_term"), line29 + QStringLiteral(", действующий на основании Свидетельства")},
        {QStringLiteral("termination"), line29 + QStringLiteral(", действующий на основании Свидетельства")},
    };
    const QMap<QString, QString> texts = writeEvery(project(0, 0, 3700), blank,
        {QStringLiteral("individual"), QStringLiteral("prepayment"), QStringLiteral("legal"),
            QStringLiteral("amendment_term"), QStringLiteral("termination")});
    ASSERT_EQ(texts.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString text = folded(texts[it.key()]);
        EXPECT_TRUE(text.contains(it.value())) << it.key().toStdString() << "\n" << text.toStdString();
        // The role word never stands in for the name.
        EXPECT_FALSE(text.contains(QStringLiteral("Подрядчик, действующий"))) << it.key().toStdString();
    }
}
