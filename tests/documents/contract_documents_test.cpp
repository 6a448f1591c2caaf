// The contract documents: the phrases they are built from, the file names, and each
// of the five documents written as a real PDF and read back.

#include "document_fixtures.h"

#include "core/helpers/day_count_rule.h"
#include "core/helpers/document_file_name.h"
#include "core/helpers/generators/contract/amendment_contract_generator.h"
#include "core/helpers/generators/contract/contract_helpers.h"
#include "core/helpers/generators/contract/contract_pdf_generator.h"
#include "core/helpers/generators/contract/individual_contract_generator.h"
#include "core/helpers/generators/contract/legal_contract_generator.h"
#include "core/helpers/generators/contract/termination_contract_generator.h"
#include "ground/date_time_value.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using DocFixtures::pdfText;

namespace {

// Checks the contract documents at two levels: single phrases asked straight from the generators,
// mostly as tables of input and expected text, and whole PDFs generated by kind and read back as
// text. Both start from ContractInputs, built by emptyInputs with nothing filled in or by
// fullInputs with a complete client and company, and a test changes the few fields it is about.
// The write helper takes such inputs through ContractPdfGenerator and pdfText. The expected
// strings are exact, down to blanks and underscores, because they are what gets printed.
const QString k29 = QString(29, QLatin1Char('_'));
// The blank for a missing short name in a signature. The 29 underscores above stand in for a
// missing full name or address.
const QString k21 = QString(21, QLatin1Char('_'));

// The least a document can be generated from: loaded fonts, without which generate() throws, and
// two dates. Today is 5 March 2025 and the project was created on 5 March 2024, so the year in a
// printed date shows which of the two was used.
ContractInputs emptyInputs()
{
    ContractInputs in;
    in.fontFamilies = Pdf::Fonts::ensureLoaded();
    in.today = QDate(2025, 3, 5);
    in.project.dateCreate = DateTimeValue::fromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    return in;
}

// A private client at Ленина 5, flat 12, and a company with every detail.
ContractInputs fullInputs()
{
    // Fonts, today and the creation date are taken over from the empty inputs; the lines below
    // fill in the rest.
    ContractInputs in = emptyInputs();
    ProjectEntity& p = in.project;
    p.title = QStringLiteral("Квартира");
    p.street = QStringLiteral("ул. Ленина");
    // The house and the flat are bare values that get "д." and "кв." when printed, while the
    // street and the housing already carry their "ул." and "корп.".
    p.house = QStringLiteral("5");
    p.housing = QStringLiteral("корп. 2");
    p.flat = QStringLiteral("12");
    p.clientName = QStringLiteral("Петров Иван Сергеевич");
    p.clientPhone = QStringLiteral("+7 900 000-00-00");
    p.clientEmail = QStringLiteral("ivan@example.ru");
    p.passportSeries = QStringLiteral("4510");
    p.passportNumber = QStringLiteral("123456");
    p.passportIssued = QStringLiteral("ОВД Тверского района");
    p.passportDate = QStringLiteral("01.02.2010");
    p.passportCode = QStringLiteral("770-001");
    p.contractNum = QStringLiteral("15/24");
    p.contractDate = QStringLiteral("01.02.2024");
    // The stored term is 30 while the form's term below is 45, so a document that prints 45 has
    // used the form's value.
    p.contractTerm = QStringLiteral("30");
    p.contractDayType = QStringLiteral("working");
    SettingsEntity& s = in.settings;
    s.title = QStringLiteral("ИП Сидоров Пётр Андреевич");
    s.city = QStringLiteral("Москва");
    s.address = QStringLiteral("Москва, ул. Тверская, 1");
    s.inn = QStringLiteral("770100000001");
    s.ogrn = QStringLiteral("304770000000001");
    s.payment = QStringLiteral("40802810000000000001");
    s.bank = QStringLiteral("ПАО Банк");
    s.bik = QStringLiteral("044525000");
    s.corr = QStringLiteral("30101810400000000225");
    s.email = QStringLiteral("mail@firm.ru");
    s.responsiblePerson = QStringLiteral("Сидоров Пётр Андреевич");
    in.workingDays = QStringLiteral("45");
    in.dayType = QStringLiteral("working");
    return in;
}

class ContractDocumentsTest : public DocFixtures::EnglishDocuments {
protected:
    // Runs the whole path for one kind, from the inputs to PDF bytes and back to text. The kind
    // picks the document, so a test can pass the same inputs to several.
    static QString write(const QString& kind, const ContractInputs& in)
    {
        ContractPdfGenerator generator(kind, in);
        return pdfText(generator.generate());
    }
    // No word is printed twice in a row ("дней дней", "с с").
    static void expectNoDoubledWord(const QString& text)
    {
        // A word must start after a blank or at the start of the text, and its repeat must not run
        // on into a longer word: "дней дней" matches, "с срока" does not. Without the Unicode
        // option \w would miss Cyrillic letters and the check would find nothing in Russian text.
        static const QRegularExpression doubled(
            QStringLiteral("(?<!\\S)(\\w+) \\1(?!\\w)"), QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpressionMatch m = doubled.match(text);
        // The captured pair is printed on failure, which tells the phrase to look for.
        EXPECT_FALSE(m.hasMatch()) << m.captured(0).toStdString();
    }
};

TEST_F(ContractDocumentsTest, ContractNumberTable)
{
    // A stored "0" counts as no number, just like an empty or absent one, and prints five
    // underscores. The comparison is with the text "0" and not with a zero value, since "00" is
    // printed as it stands.
    const QList<std::pair<std::optional<QString>, QString>> cases = {{QStringLiteral("0"), QStringLiteral("№ _____")},
        {QStringLiteral("00"), QStringLiteral("№ 00")}, {QString(), QStringLiteral("№ _____")},
        {std::nullopt, QStringLiteral("№ _____")}, {QStringLiteral("15/24"), QStringLiteral("№ 15/24")}};
    for (const auto& [stored, printed] : cases) {
        ContractInputs in = emptyInputs();
        in.project.contractNum = stored;
        EXPECT_EQ(IndividualContractGenerator(in).getContractNumber(), printed) << printed.toStdString();
    }
}

TEST_F(ContractDocumentsTest, CityAndDateString)
{
    ContractInputs in = emptyInputs();
    EXPECT_EQ(IndividualContractGenerator(in).getCity(), QStringLiteral("г. _________"));
    // An empty city gives the same nine underscores as one that was not set.
    in.settings.city = QString();
    EXPECT_EQ(IndividualContractGenerator(in).getCity(), QStringLiteral("г. _________"));
    in.settings.city = QStringLiteral("Казань");
    EXPECT_EQ(IndividualContractGenerator(in).getCity(), QStringLiteral("г. Казань"));

    // A stored date is trimmed and otherwise printed as typed. "0", an empty string and no value
    // fall back to the project's creation date, 05.03.2024, and not to today's.
    const QList<std::pair<std::optional<QString>, QString>> dates
        = {{QStringLiteral(" 01.02.2024 "), QStringLiteral("01.02.2024")},
            {QStringLiteral("0"), QStringLiteral("05.03.2024")}, {QString(), QStringLiteral("05.03.2024")},
            {std::nullopt, QStringLiteral("05.03.2024")}};
    for (const auto& [stored, printed] : dates) {
        in.project.contractDate = stored;
        EXPECT_EQ(ContractHelpers::getContractDateString(in.project), printed) << printed.toStdString();
    }
}

TEST_F(ContractDocumentsTest, TermTable)
{
    struct Case {
        std::optional<QString> typed;
        QString dayType;
        QString clause; // what clause 2.1.2 says between "в течение " and " с момента"
    };
    // A bare number gets its kind of days from the form, and a kind other than "working" reads as
    // calendar days. Text that already says more keeps its own words: "30 календарных" stays
    // calendar although the form says working and only gains "дней", and "2 недели" is left alone.
    // With nothing typed the placeholder is still followed by "дней", to fit the sentence.
    const QList<Case> cases = {
        {QStringLiteral("45"), QStringLiteral("working"), QStringLiteral("45 рабочих дней")},
        {QStringLiteral("45"), QStringLiteral("calendar"), QStringLiteral("45 календарных дней")},
        {QStringLiteral("45"), QStringLiteral("other"), QStringLiteral("45 календарных дней")},
        {QStringLiteral("30 Календарных дней"), QStringLiteral("working"), QStringLiteral("30 Календарных дней")},
        {QStringLiteral("30 календарных"), QStringLiteral("working"), QStringLiteral("30 календарных дней")},
        {QStringLiteral("2 недели"), QStringLiteral("working"), QStringLiteral("2 недели")},
        {std::nullopt, QStringLiteral("working"), QStringLiteral("_____ (указать срок) дней")},
        {QString(), QStringLiteral("working"), QStringLiteral("_____ (указать срок) дней")},
    };
    for (const Case& c : cases) {
        ContractInputs in = emptyInputs();
        in.workingDays = c.typed;
        in.dayType = c.dayType;
        const IndividualContractGenerator g(in);
        // The message prints the expected clause, which is what tells the rows of the table apart
        // in a failure.
        EXPECT_EQ(g.termText(), c.clause) << c.clause.toStdString();
    }
}

TEST_F(ContractDocumentsTest, PrepaymentAndObjectAddress)
{
    ContractInputs in = emptyInputs();
    // An empty percentage counts as not given and becomes 30; the next case shows that a typed one
    // replaces it.
    in.prepaymentPercent = QString();
    EXPECT_EQ(IndividualContractGenerator(in).getPrepaymentPercent(), QStringLiteral("30"));
    in.prepaymentPercent = QStringLiteral("40");
    EXPECT_EQ(IndividualContractGenerator(in).getPrepaymentPercent(), QStringLiteral("40"));

    // With no part of the address known, one blank line is printed instead of a row of empty
    // labels.
    EXPECT_EQ(IndividualContractGenerator(in).getObjectAddress(), k29);
    in.project.house = QStringLiteral("7");
    // Missing parts leave no stray commas: a house alone gives "д. 7".
    EXPECT_EQ(IndividualContractGenerator(in).getObjectAddress(), QStringLiteral("д. 7"));
    // The city in the object's address is the one from the company settings; the other parts come
    // from the project.
    in.settings.city = QStringLiteral("Москва");
    in.project.street = QStringLiteral("Ленина");
    in.project.housing = QStringLiteral("корп. 2");
    in.project.flat = QStringLiteral("12");
    EXPECT_EQ(
        IndividualContractGenerator(in).getObjectAddress(), QStringLiteral("Москва, Ленина, д. 7, корп. 2, кв. 12"));
}

TEST_F(ContractDocumentsTest, PassportLines)
{
    ContractInputs in = emptyInputs();
    in.project.passportSeries = QString();
    in.project.passportNumber = QString();
    IndividualContractGenerator none(in);
    // Empty strings count as no passport, and the line becomes a blank to fill in by hand.
    EXPECT_FALSE(none.hasPassportDetails());
    EXPECT_EQ(none.getPassportLine(), QStringLiteral("паспорт: РФ серия ____ № ______"));

    in.project.passportSeries = QStringLiteral("4510");
    in.project.passportNumber = QStringLiteral("123456");
    IndividualContractGenerator some(in);
    EXPECT_TRUE(some.hasPassportDetails());
    // The sign "№" belongs to the blank form alone; a filled line puts the number straight after
    // the series.
    EXPECT_EQ(some.getPassportLine(), QStringLiteral("паспорт: РФ серия 4510 123456"));
    EXPECT_EQ(some.getPassportIssued(), QStringLiteral("Выдан: ") + k29);
    // The series and number are enough to count as passport details, so the parts still missing
    // print as blanks of their own. The blank at the end of the date is part of the expected text.
    EXPECT_EQ(some.getPassportDate(), QStringLiteral("дата выдачи: __.__.____ "));
    EXPECT_EQ(some.getPassportDateCapital(), QStringLiteral("Дата выдачи: __.__.____ "));
    EXPECT_EQ(some.getPassportCode(), QStringLiteral("код подразделения: ___-___"));
}

TEST_F(ContractDocumentsTest, ShortenNameTable)
{
    // The first word stays whole, the second and third become initials, and later words are
    // dropped: " Иванов  Иван   Иванович Оглы " gives "Иванов И. И.". The rule does not look at
    // what a word means, so "ИП Сидоров Пётр" becomes "ИП С. П.". An empty name gives the 21
    // underscores, but one made of blanks gives an empty string.
    const QList<std::pair<QString, QString>> cases
        = {{QString(), k21}, {QStringLiteral("   "), QString()}, {QStringLiteral("Иванов"), QStringLiteral("Иванов")},
            {QStringLiteral("Иванов Иван"), QStringLiteral("Иванов И.")},
            {QStringLiteral(" Иванов  Иван   Иванович Оглы "), QStringLiteral("Иванов И. И.")},
            {QStringLiteral("ИП Сидоров Пётр"), QStringLiteral("ИП С. П.")}};
    for (const auto& [name, shortName] : cases)
        EXPECT_EQ(ContractHelpers::shortenName(name), shortName) << name.toStdString();
}

TEST_F(ContractDocumentsTest, EmptyNamesAndBasisCountAsNotFilled)
{
    ContractInputs in = emptyInputs();
    // These are set to empty strings, not left unset; the intros must print the same kind of
    // blanks as for missing values.
    in.settings.title = QString();
    in.settings.about = QString();
    in.settings.inn = QString();
    in.project.clientName = QString();
    const LegalContractGenerator legal(in);
    // With no title the contractor is introduced by the registration certificate, and the missing
    // INN takes 13 underscores.
    EXPECT_EQ(legal.getContractorIntro(),
        k29 + QStringLiteral(", действующий на основании Свидетельства о государственной регистрации (ИНН ")
            + QString(13, QLatin1Char('_')) + QStringLiteral("), именуемый в дальнейшем «Подрядчик»"));
    EXPECT_EQ(legal.getClientIntro(),
        k29
            + QStringLiteral(", действующий на основании Свидетельства о государственной регистрации _______ от "
                             "__.__.____ , именуемый в дальнейшем «Заказчик»"));
    // The preamble opens with the contractor's name, so its first 29 characters are exactly the
    // blank.
    EXPECT_EQ(IndividualContractGenerator(in).buildPreamble().left(29), k29);
}

TEST_F(ContractDocumentsTest, AgreementPartiesAndSignatureNames)
{
    ContractInputs in = emptyInputs();
    in.project.clientName = QStringLiteral("ООО «Ромашка»");
    // A responsible person is given but no INN. The intro names that person as director, while the
    // signature still uses the client's own name.
    in.project.clientResponsiblePerson = QStringLiteral("Кузнецов Олег Ильич");
    const AmendmentContractGenerator company(in);
    EXPECT_EQ(company.getAgreementClientIntro(),
        QStringLiteral("ООО «Ромашка», в лице директора Кузнецов Олег Ильич, действующего на основании Устава, "
                       "именуемое в дальнейшем «Заказчик»"));
    // Without an INN the company still signs with its own short name.
    EXPECT_EQ(company.getAgreementClientSignatureName(), QStringLiteral("ООО «."));
    // The INN switches the signature to the responsible person. Without it the company's name went
    // through the shortening rule, where the second word "«Ромашка»" was cut to its first
    // character, giving "ООО «.".
    in.project.clientInn = QStringLiteral("7700");
    EXPECT_EQ(AmendmentContractGenerator(in).getAgreementClientSignatureName(), QStringLiteral("Кузнецов О. И."));
    // The responsible person is still set here, yet a private client's intro does not mention one
    // and takes the "(-ая)" ending.
    in.project.clientName = QStringLiteral("Петров Иван");
    in.project.clientInn = QString();
    EXPECT_EQ(AmendmentContractGenerator(in).getAgreementClientIntro(),
        QStringLiteral("Петров Иван, именуемый(-ая) в дальнейшем «Заказчик»"));
}

// The new term is the old one plus the extension when both are whole numbers, followed by the kind
// of days.
TEST_F(ContractDocumentsTest, NewTermTable)
{
    struct Case {
        std::optional<QString> stored;
        std::optional<QString> storedDayType;
        std::optional<QString> extension;
        std::optional<QString> typed;
        QString dayType;
        QString term;
    };
    // In the first row 30 + 10 gives 40, and the stored "working" wins over the form's "calendar";
    // without a stored kind the form's is used, as in the second row. The extension may be
    // negative: 30 - 5 gives 25. With none, the 30 stays as it is. "30 дней" is not a number, so
    // nothing is added to it and no kind of days follows.
    const QList<Case> cases = {
        {QStringLiteral("30"), QStringLiteral("working"), QStringLiteral("10"), QStringLiteral("30"),
            QStringLiteral("calendar"), QStringLiteral("40 рабочих")},
        {QStringLiteral("30"), std::nullopt, QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("working"),
            QStringLiteral("40 рабочих")},
        {QStringLiteral("30"), std::nullopt, QStringLiteral("-5"), QStringLiteral("30"), QStringLiteral("calendar"),
            QStringLiteral("25 календарных")},
        {QStringLiteral("30"), QStringLiteral("calendar"), std::nullopt, QStringLiteral("30"),
            QStringLiteral("calendar"), QStringLiteral("30 календарных")},
        {QStringLiteral("30 дней"), std::nullopt, QStringLiteral("10"), QStringLiteral("30 дней"),
            QStringLiteral("calendar"), QStringLiteral("30 дней")},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("calendar"),
            QStringLiteral("_____ (указать новый срок)")},
    };
    for (const Case& c : cases) {
        ContractInputs in = emptyInputs();
        in.project.contractTerm = c.stored;
        in.project.contractDayType = c.storedDayType;
        in.extensionDays = c.extension;
        in.workingDays = c.typed;
        in.dayType = c.dayType;
        EXPECT_EQ(AmendmentContractGenerator(in).getNewTerm(), c.term) << c.term.toStdString();
    }
}

TEST_F(ContractDocumentsTest, TerminationDateTable)
{
    struct Case {
        std::optional<QString> typed;
        QString item; // item 1 after "считать расторгнутым "
    };
    // Typed dates in digits are put in quotes, with dots or slashes alike. Free text is printed
    // without quotes, and "с" is added only where the text does not begin with it, so "с момента"
    // does not turn into "с с момента". With nothing typed the date is today's, 5 March 2025, with
    // the month in words.
    const QList<Case> cases = {
        {QStringLiteral("15.03.2025"), QStringLiteral("с «15.03.2025».")},
        {QStringLiteral("15/03/2025"), QStringLiteral("с «15/03/2025».")},
        {QStringLiteral("момента подписания"), QStringLiteral("с момента подписания.")},
        {QStringLiteral("с момента подписания"), QStringLiteral("с момента подписания.")},
        {QStringLiteral("с 1 апреля 2025 г."), QStringLiteral("с 1 апреля 2025 г.")},
        {std::nullopt, QStringLiteral("с «5» марта 2025 г.")},
    };
    for (const Case& c : cases) {
        ContractInputs in = emptyInputs();
        // The termination agreement reads its date from the field that holds the number of days in
        // the other contracts.
        in.workingDays = c.typed;
        const QString item = TerminationContractGenerator(in).buildFirstItem();
        // Only the end of the item is compared; the part before it names the contract by its
        // number and date.
        EXPECT_TRUE(item.endsWith(QStringLiteral(" считать расторгнутым ") + c.item)) << item.toStdString();
    }
}

TEST_F(ContractDocumentsTest, FileNamesAndSubjects)
{
    ProjectEntity p;
    p.title = QStringLiteral("Квартира");
    p.street = QStringLiteral("Ленина");
    p.house = QStringLiteral("5");
    // An empty housing still leaves its place in the name, which is why the expected names have
    // two blanks before the flat.
    p.housing = QString();
    p.flat = QStringLiteral("12");
    // The prepayment flag adds "_предоплата" to the individual and legal names. The prepayment
    // kind already says so in its own name and does not repeat it, and an unknown kind is named
    // like an individual contract.
    const QList<std::tuple<QString, bool, QString>> names = {
        {QStringLiteral("individual"), true, QStringLiteral("Договор-физ_лицо_предоплата Ленина 5,  12")},
        {QStringLiteral("individual"), false, QStringLiteral("Договор-физ_лицо Ленина 5,  12")},
        {QStringLiteral("legal"), true, QStringLiteral("Договор-юр_лицо_предоплата Ленина 5,  12")},
        {QStringLiteral("prepayment"), true, QStringLiteral("Договор-предоплата Ленина 5,  12")},
        {QStringLiteral("amendment_term"), false, QStringLiteral("Договор-доп_соглашение_сроки Ленина 5,  12")},
        {QStringLiteral("termination"), false, QStringLiteral("Договор-соглашение_расторжение Ленина 5,  12")},
        {QStringLiteral("other"), false, QStringLiteral("Договор-физ_лицо Ленина 5,  12")},
    };
    for (const auto& [kind, prepayment, name] : names)
        EXPECT_EQ(ContractPdfGenerator::documentName(kind, prepayment, p), name) << name.toStdString();

    // The slash, the colon and both quotes each become a hyphen while blanks stay, so the street
    // turns into "Мира-Ленина- -1-".
    p.street = QStringLiteral("Мира/Ленина: \"1\"");
    EXPECT_EQ(DocumentFileName::sanitize(ContractPdfGenerator::documentName(QStringLiteral("legal"), false, p)),
        QStringLiteral("Договор-юр_лицо Мира-Ленина- -1- 5,  12"));
    // Without a street the whole address is left out, although the house and the flat are still
    // set.
    p.street = QString();
    EXPECT_EQ(ContractPdfGenerator::documentName(QStringLiteral("legal"), false, p), QStringLiteral("Договор-юр_лицо"));
}

TEST_F(ContractDocumentsTest, IndividualContractReadBack)
{
    ContractInputs in = fullInputs();
    const QString text = write(QStringLiteral("individual"), in);
    EXPECT_TRUE(text.contains(QStringLiteral("ДОГОВОР № 15/24"))) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("г. Москва")));
    EXPECT_TRUE(text.contains(QStringLiteral("01.02.2024")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("расположенном по адресу: Москва, ул. Ленина, д. 5, корп. 2, кв. 12 (далее")));
    // 45 is the form's term; the project's stored 30 must not appear here.
    EXPECT_TRUE(text.contains(QStringLiteral("2.1.2. Окончание работ: в течение 45 рабочих дней с момента начала")));
    EXPECT_TRUE(text.contains(QStringLiteral("- оплата 100 %")));
    // Without a prepayment the contract asks for 100 % and has no clause 5.2.1.
    EXPECT_FALSE(text.contains(QStringLiteral("5.2.1.")));
    EXPECT_FALSE(text.contains(QStringLiteral("3.3.4.")));
    EXPECT_FALSE(text.contains(QStringLiteral("10.4.")));
    // Clauses 3.3.4 and 10.4 are left out of this contract, but the ones after them keep their
    // numbers, so references to 3.3.5 and 10.5 hold.
    EXPECT_TRUE(text.contains(QStringLiteral("3.3.5.")));
    EXPECT_TRUE(text.contains(QStringLiteral("10.5. Подрядчик вправе отказаться")));
    EXPECT_TRUE(text.contains(QStringLiteral("«О Защите прав потребителей» 7. Гарантия качества")));
    EXPECT_TRUE(text.contains(QStringLiteral("паспорт: РФ серия 4510 123456")));
    EXPECT_TRUE(text.contains(QStringLiteral("код подразделения: 770-001")));
    // The signature follows the responsible person. Shortening the company's title "ИП Сидоров
    // Пётр Андреевич" would have given "ИП С. П.".
    EXPECT_TRUE(text.contains(QStringLiteral("_________________/Сидоров П. А./")));
    EXPECT_TRUE(text.contains(QStringLiteral("_______________/Петров И. С./")));
    expectNoDoubledWord(text);

    // The same inputs with another kind: the kind alone brings in the prepayment clauses, and
    // since no percentage is given it is 30.
    const QString prepaid = write(QStringLiteral("prepayment"), in);
    EXPECT_TRUE(prepaid.contains(QStringLiteral("5.2.1. Первоначальная предоплата в размере 30% от стоимости работ")));
    EXPECT_TRUE(prepaid.contains(QStringLiteral("5.2.2.")));
    EXPECT_FALSE(prepaid.contains(QStringLiteral("- оплата 100 %")));
}

TEST_F(ContractDocumentsTest, IndividualContractWithEmptyDetails)
{
    ContractInputs in = emptyInputs();
    const QString text = write(QStringLiteral("individual"), in);
    EXPECT_TRUE(text.contains(QStringLiteral("ДОГОВОР № _____")));
    // The header falls back to the creation date in 2024, not to today's in 2025.
    EXPECT_TRUE(text.contains(QStringLiteral("г. _________ 05.03.2024")));
    // Nothing is printed ahead of the title, even with no details filled in.
    EXPECT_TRUE(text.startsWith(QStringLiteral("ДОГОВОР")));
    EXPECT_TRUE(text.contains(k29 + QStringLiteral(", именуемый в дальнейшем «Подрядчик»")));
    EXPECT_TRUE(text.contains(QStringLiteral("в течение _____ (указать срок) дней с момента")));
    // With no passport the blank line is followed straight by the address, and the lines on who
    // issued it and when are left out.
    EXPECT_TRUE(text.contains(QStringLiteral("паспорт: РФ серия ____ № ______ Адрес: ") + k29));
    EXPECT_FALSE(text.contains(QStringLiteral("Выдан:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Юридический адрес: ") + k29));
    EXPECT_TRUE(text.contains(QStringLiteral("/") + k21 + QStringLiteral("/")));
    expectNoDoubledWord(text);
}

// The estimate is titled "Приложение №1" and the act "Приложение №2": every
// reference of the main contracts names them so.
TEST_F(ContractDocumentsTest, AppendixReferencesMatchTheDocumentTitles)
{
    // Compared without blanks: a line may break inside a phrase or after a hyphen.
    auto flat = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    // Runs on text that has already lost its blanks, hence no space around "№". Both case endings
    // are accepted and the digit is captured to tell the two appendices apart.
    static const QRegularExpression reference(QStringLiteral("Приложени[еи]№(\\d)"));
    for (const QString& kind : {QStringLiteral("individual"), QStringLiteral("prepayment"), QStringLiteral("legal")}) {
        const QString text = flat(write(kind, fullInputs()));
        for (const QString& expected :
            {QStringLiteral("перечень которых указан в Приложении № 1 к настоящему Договору"),
                QStringLiteral("размер которого определён в Приложении № 1"),
                QStringLiteral("Приложение № 1 - Перечень выполняемых работ"),
                QStringLiteral("Приложение № 2 - Акт сдачи-приемки выполненных работ")})
            EXPECT_TRUE(text.contains(flat(expected))) << kind.toStdString() << ": " << expected.toStdString();
        // Appendix 2 is named only beside the act.
        int second = 0;
        // Goes through all references to an appendix and looks closer at those numbered 2.
        for (auto it = reference.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            if (match.captured(1) != QLatin1String("2"))
                continue;
            ++second;
            // Takes 80 characters starting 40 before the reference. The start is held at zero for
            // a reference near the beginning: one at position 10 is read from 0, not from -30.
            const QString around = text.mid(std::max<qsizetype>(0, match.capturedStart() - 40), 80).toLower();
            // Written in lower case and without blanks, to match text that was flattened and
            // lowered the same way.
            EXPECT_TRUE(around.contains(QStringLiteral("актсдачи-приемки")))
                << kind.toStdString() << ": " << around.toStdString();
        }
        // Keeps the loop from passing for want of anything to check: a contract that lost its
        // references to the act fails here.
        EXPECT_GE(second, 2) << kind.toStdString();
    }
}

TEST_F(ContractDocumentsTest, LegalContractReadBack)
{
    ContractInputs in = fullInputs();
    // Turns the private client into a company. The passport fields of the full inputs stay filled,
    // which gives the check for "паспорт:" below something to catch.
    in.project.clientName = QStringLiteral("ООО «Ромашка»");
    in.project.clientResponsiblePerson = QStringLiteral("Кузнецов Олег Ильич");
    in.project.clientInn = QStringLiteral("7700000000");
    in.project.clientKpp = QStringLiteral("770001001");
    in.project.clientBank = QStringLiteral("АО Банк");
    in.withPrepayment = true;
    in.prepaymentPercent = QStringLiteral("50");
    const QString text = write(QStringLiteral("legal"), in);
    // The two parties are introduced differently: the entrepreneur by the registration
    // certificate, the company through its director.
    EXPECT_TRUE(text.contains(QStringLiteral("ИП Сидоров Пётр Андреевич, действующий на основании Свидетельства о "
                                             "государственной регистрации (ИНН 770100000001)")));
    EXPECT_TRUE(text.contains(QStringLiteral("ООО «Ромашка», в лице директора Кузнецов Олег Ильич, действующего")));
    // The typed 50 replaces the default of 30.
    EXPECT_TRUE(text.contains(QStringLiteral("5.2.1. Первоначальная предоплата в размере 50%")));
    EXPECT_TRUE(text.contains(QStringLiteral("3.3.4.")));
    // This contract does contain 3.3.4 and 10.4, the two clauses that are left out of the
    // individual one above.
    EXPECT_TRUE(text.contains(QStringLiteral("10.4. Подрядчик вправе")));
    EXPECT_TRUE(text.contains(QStringLiteral("6.7.")));
    EXPECT_TRUE(text.contains(QStringLiteral("КПП 770001001")));
    EXPECT_TRUE(text.contains(QStringLiteral("Название банка: АО Банк")));
    EXPECT_FALSE(text.contains(QStringLiteral("паспорт:")));
    // The client has an INN and a responsible person, and that person signs for the company.
    EXPECT_TRUE(text.contains(QStringLiteral("_______________/Кузнецов О. И./")));
    expectNoDoubledWord(text);

    // The same kind with nothing filled in and no prepayment: the plain payment clause takes the
    // place of 5.2.1.
    const QString empty = write(QStringLiteral("legal"), emptyInputs());
    EXPECT_TRUE(empty.contains(QStringLiteral("- Заказчик оплачивает выполненные Работы")));
    EXPECT_FALSE(empty.contains(QStringLiteral("5.2.1.")));
    expectNoDoubledWord(empty);
}

TEST_F(ContractDocumentsTest, AmendmentReadBack)
{
    ContractInputs in = fullInputs();
    // Makes the form's term equal to the stored 30, so the extension of 10 gives the 40 working
    // days expected below.
    in.workingDays = QStringLiteral("30");
    in.extensionDays = QStringLiteral("10");
    const QString text = write(QStringLiteral("amendment_term"), in);
    // Titled by its subject, not "№1": the rework agreements of the same contract
    // are numbered 1, 2, …
    EXPECT_TRUE(text.contains(QStringLiteral(
        "ДОПОЛНИТЕЛЬНОЕ СОГЛАШЕНИЕ об изменении срока выполнения работ к договору № 15/24 от 01.02.2024")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("СОГЛАШЕНИЕ №")));
    // The changed clause is quoted in full under the number 2.1.2, which it has in the main
    // contract.
    EXPECT_TRUE(text.contains(QStringLiteral("«2.1.2. Окончание работ: в течение 40 рабочих дней с момента начала "
                                             "выполнения работ.»")));
    EXPECT_TRUE(text.contains(QStringLiteral("Дата выдачи: 01.02.2010")));
    expectNoDoubledWord(text);

    const QString empty = write(QStringLiteral("amendment_term"), emptyInputs());
    // In the title a missing contract date is a blank to fill in, although the header row falls
    // back to the creation date.
    EXPECT_TRUE(empty.contains(QStringLiteral("к договору № _____ от «__» ________ 20__ г.")));
    EXPECT_TRUE(empty.contains(QStringLiteral("в течение _____ (указать новый срок) дней")));
    expectNoDoubledWord(empty);
}

TEST_F(ContractDocumentsTest, TerminationReadBack)
{
    ContractInputs in = fullInputs();
    // The full inputs hold "45" here, which this document would take for the termination date.
    // Cleared, it falls back to today, 5 March 2025.
    in.workingDays.reset();
    const QString text = write(QStringLiteral("termination"), in);
    EXPECT_TRUE(text.contains(QStringLiteral("Соглашение о расторжении договора № 15/24 от 01.02.2024")));
    // The "2." at the end shows that the first item stops right after the date and the next one
    // follows.
    EXPECT_TRUE(
        text.contains(QStringLiteral("1. Договор № 15/24 от 01.02.2024 считать расторгнутым с «5» марта 2025 г. 2.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Реквизиты банка: ПАО Банк Москва БИК 044525000")));
    EXPECT_TRUE(text.contains(QStringLiteral("______________/Сидоров П. А./")));
    expectNoDoubledWord(text);

    const QString empty = write(QStringLiteral("termination"), emptyInputs());
    // An unknown contract gets blanks for both its number and its date instead of the creation
    // date.
    EXPECT_TRUE(empty.contains(QStringLiteral("договора № _____ от «__» ________ 20__ г.")));
    EXPECT_TRUE(empty.contains(QStringLiteral("Подрядчик: ") + k29));
    EXPECT_TRUE(empty.contains(QStringLiteral("______________/") + k21 + QStringLiteral("/")));
    expectNoDoubledWord(empty);
}

// The term agreement carries its own date in the header row; nothing typed, the
// contract's date (the project's creation date when none is stored) as before. The
// other documents never print it.
TEST_F(ContractDocumentsTest, TheTermAgreementPrintsItsOwnDate)
{
    struct Case {
        QString kind;
        std::optional<QString> typed;
        QString header; // the header row: city, then the date
    };
    // The typed date is trimmed, and an empty one counts as not typed. The last three rows type a
    // date for documents that do not take one, and their header must still show the creation date.
    const QList<Case> cases = {
        {QStringLiteral("amendment_term"), QStringLiteral(" 20.12.2026 "), QStringLiteral("г. _________ 20.12.2026")},
        {QStringLiteral("amendment_term"), std::nullopt, QStringLiteral("г. _________ 05.03.2024")},
        {QStringLiteral("amendment_term"), QString(), QStringLiteral("г. _________ 05.03.2024")},
        {QStringLiteral("individual"), QStringLiteral("20.12.2026"), QStringLiteral("г. _________ 05.03.2024")},
        {QStringLiteral("legal"), QStringLiteral("20.12.2026"), QStringLiteral("г. _________ 05.03.2024")},
        {QStringLiteral("termination"), QStringLiteral("20.12.2026"), QStringLiteral("г. _________ 05.03.2024")},
    };
    for (const Case& c : cases) {
        ContractInputs in = emptyInputs();
        in.agreementDate = c.typed;
        const QString text = write(c.kind, in);
        // Names the kind and the typed date in a failure, with "-" for no date.
        const std::string where = c.kind.toStdString() + " / " + c.typed.value_or(QStringLiteral("-")).toStdString();
        EXPECT_TRUE(text.contains(c.header)) << where << "\n" << text.left(400).toStdString();
        // Where the header does not show the typed date, the rest of the document must not show it
        // either.
        if (!c.header.endsWith(QStringLiteral("20.12.2026"))) {
            EXPECT_FALSE(text.contains(QStringLiteral("20.12.2026"))) << where;
        }
    }
}

// Every form that takes a number of days reads it by one rule: a whole number from 1
// to 3 650, in digits.
TEST(DayCountRuleTest, AWholeNumberOfDaysInRange)
{
    // Blanks around the number and leading zeros are accepted, but a sign, a blank inside, a
    // fraction or letters are not. 3650 is the last value taken and 3651 the first refused. The
    // limit is on the value and not on the length: fifteen characters ending in 7 read as 7, while
    // 99999999999, too large for a 32-bit int, is refused rather than wrapped round.
    const QList<std::pair<QString, std::optional<int>>> cases = {{QStringLiteral("15"), 15},
        {QStringLiteral(" 15 "), 15}, {QStringLiteral("1"), 1}, {QStringLiteral("3650"), 3650},
        {QStringLiteral("0015"), 15}, {QStringLiteral("3651"), std::nullopt}, {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("-5"), std::nullopt}, {QStringLiteral("+5"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt}, {QStringLiteral("10дней"), std::nullopt},
        {QStringLiteral("1.5"), std::nullopt}, {QStringLiteral("1,5"), std::nullopt}, {QString(), std::nullopt},
        {QStringLiteral("9999999"), std::nullopt}, {QStringLiteral("99999999999"), std::nullopt},
        {QStringLiteral("000000000000007"), 7}, {QStringLiteral("1 5"), std::nullopt}};
    for (const auto& [typed, days] : cases)
        EXPECT_EQ(DayCountRule::read(typed), days) << typed.toStdString();
    const auto ru = loadAppLocalizations(QStringLiteral("ru"));
    const QString refusal = DayCountRule::refusal(*ru);
    // The text is checked up to the 3 and from the 650 on, which leaves open what separates the
    // thousands in between.
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Введите целое число дней от 1 до 3"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(QStringLiteral("650"))) << refusal.toStdString();
}

// The contractor's registration number is labelled as its kind of registration: a
// limited company's "ОГРН", an entrepreneur's "ОГРНИП", in every contract document.
TEST_F(ContractDocumentsTest, ContractorRegistrationLabelByKindOfCompany)
{
    // The label that must stand before the number, and the one that must not appear anywhere in
    // the document.
    struct Company {
        QString title;
        QString ogrn;
        QString label;
        QString otherLabel;
    };
    // A limited company is recognised by the short form and by the words written out. For the
    // entrepreneur the wrong label is checked together with the first digits of the number, "ОГРН
    // 304".
    const QList<Company> companies = {
        {QStringLiteral("ООО «Ремонт»"), QStringLiteral("1027700000001"), QStringLiteral("ОГРН "),
            QStringLiteral("ОГРНИП")},
        {QStringLiteral("Общество с ограниченной ответственностью «Ремонт»"), QStringLiteral("1027700000001"),
            QStringLiteral("ОГРН "), QStringLiteral("ОГРНИП")},
        {QStringLiteral("ИП Сидоров Пётр Андреевич"), QStringLiteral("304770000000001"), QStringLiteral("ОГРНИП "),
            QStringLiteral("ОГРН 304")},
    };
    // Five kinds with three companies each, so fifteen documents are generated and read back.
    for (const QString& kind : {QStringLiteral("individual"), QStringLiteral("prepayment"), QStringLiteral("legal"),
             QStringLiteral("amendment_term"), QStringLiteral("termination")}) {
        for (const Company& company : companies) {
            ContractInputs in = fullInputs();
            in.settings.title = company.title;
            in.settings.ogrn = company.ogrn;
            const QString text = write(kind, in);
            const std::string where = kind.toStdString() + " / " + company.title.toStdString();
            // Label and number are compared as one string, so a right label beside another number
            // does not pass.
            EXPECT_TRUE(text.contains(company.label + company.ogrn)) << where;
            EXPECT_FALSE(text.contains(company.otherLabel)) << where;
        }
    }
}

// Writes the five documents, full and empty, to TARVIK_SHOT_DIR for a read-through.
TEST_F(ContractDocumentsTest, WriteForReading)
{
    // An unset variable and an empty one both read as an empty string, and the test is then
    // skipped, not failed.
    const QString folder = qEnvironmentVariable("TARVIK_SHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TARVIK_SHOT_DIR is not set";
    // Creates the folder along with any parents that are not there yet; without it the files could
    // not be opened.
    QDir().mkpath(folder);
    ContractInputs full = fullInputs();
    // The extension matters to the term agreement, which without it would have no days to add.
    full.extensionDays = QStringLiteral("10");
    for (const QString& kind : {QStringLiteral("individual"), QStringLiteral("prepayment"), QStringLiteral("legal"),
             QStringLiteral("amendment_term"), QStringLiteral("termination")}) {
        for (const bool filled : {true, false}) {
            ContractInputs in = filled ? full : emptyInputs();
            // As in the read-back test, the 45 days would otherwise be printed as the date of
            // termination.
            if (kind == QLatin1String("termination") && filled)
                in.workingDays.reset();
            // Gives ten files, such as contract_legal_full.pdf and contract_legal_empty.pdf; a
            // second run overwrites them.
            QFile file(folder + QStringLiteral("/contract_%1_%2.pdf").arg(kind, filled ? "full" : "empty"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(ContractPdfGenerator(kind, in).generate());
        }
    }
}

TEST_F(ContractDocumentsTest, MissingFontsFail)
{
    ContractInputs in = emptyInputs();
    // The inputs are otherwise the ones that generate a complete document in the tests above, so
    // the missing fonts are the sole cause of the failure.
    in.fontFamilies.clear();
    // Built outside the expectation: the constructor has to accept inputs without fonts, and the
    // error is raised when the document is generated.
    ContractPdfGenerator generator(QStringLiteral("individual"), in);
    EXPECT_THROW(generator.generate(), std::runtime_error);
}

} // namespace
