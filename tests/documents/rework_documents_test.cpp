// The rework agreement: its number words, spliced values and the written PDF.

#include "document_fixtures.h"

#include "core/helpers/generators/rework/rework_pdf_generator.h"

using namespace DocFixtures;

namespace {

// Rework agreements are built from small in-memory inputs and checked at three levels: the static
// number-word helpers, single phrases asked of the generator, and text read back from the finished
// PDF. Agreement holds a full set of inputs with defaults. A test changes the fields it is about,
// then calls make for a phrase, or text for the whole document. Both build a new generator from
// the current fields, so one Agreement can be changed and used again.
struct Agreement {
    // The qualifier is needed: inside the struct the plain name project means this member and not
    // the fixture function.
    ProjectEntity project = DocFixtures::project(0, 0, 0);
    // The ids 1 and 2 are what the works refer to. A work with another room id, such as 9, belongs
    // to no room in this list.
    QList<RoomEntity> rooms = {room(1, QStringLiteral("Кухня")), room(2, QStringLiteral("Зал"))};
    // The arguments are the id, the room id, the title, the count and the price, so this work
    // comes to 2 × 1000 = 2000.
    QList<WorkEntity> works = {work(1, 1, QStringLiteral("Штукатурка"), 2, 1000)};
    ReworkEntity rework;
    ReworkPdfGenerator::Options options;
    DocumentInputs in = inputs();

    Agreement()
    {
        rework.number = 4;
        rework.dateCreate = DateTimeValue::fromQDateTime(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        // The language sets the wording but not the number format: under EnglishDocuments the
        // Russian text still prints 5,850.00.
        in.languageCode = QStringLiteral("ru");
        in.settings.city = QStringLiteral("Казань");
        in.settings.about = std::nullopt;
    }
    // Fonts are not loaded here, so this suits the phrase getters, which return text without
    // drawing a page. Use bytes for the document itself.
    ReworkPdfGenerator make() const
    {
        return ReworkPdfGenerator(project, rooms, works, rework, sections(), options, in);
    }
    QByteArray bytes() const
    {
        // The fonts go into a copy, because the method is const and in has to stay as the test set
        // it.
        DocumentInputs withFonts = in;
        withFonts.fontFamilies = Pdf::Fonts::ensureLoaded();
        return ReworkPdfGenerator(project, rooms, works, rework, sections(), options, withFonts).generate();
    }
    QString text() const { return pdfText(bytes()); }
};

// The first word that directly repeats the one before it, or nothing.
QString doubledWord(const QString& text)
{
    static const QRegularExpression letters(QStringLiteral("^\\w*[^\\W\\d_]\\w*$"));
    // Dropping the empty parts keeps two words neighbours even with several blanks between them.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 1; i < words.size(); ++i)
        if (letters.match(words[i]).hasMatch() && words[i].compare(words[i - 1], Qt::CaseInsensitive) == 0)
            return words[i];
    return {};
}

} // namespace

TEST(ReworkNumberWords, WholeNumbers)
{
    // Numbers are read in groups of three digits, and a group of zeros is left out, so 1000000000
    // has no word for millions or thousands. Thousands are feminine in Russian: 341021 splits into
    // 341 and 021, giving "сорок одна тысяча" but "двадцать один" at the end. Groups ending in 11
    // to 14 take the plural, as in "одиннадцать тысяч", while 21 takes "тысяча". The largest
    // qint64 has seven groups, so the names must reach quintillions.
    const QList<std::pair<qint64, QString>> cases = {
        {0, QStringLiteral("ноль")},
        {7, QStringLiteral("семь")},
        {11, QStringLiteral("одиннадцать")},
        {12, QStringLiteral("двенадцать")},
        {13, QStringLiteral("тринадцать")},
        {14, QStringLiteral("четырнадцать")},
        {21, QStringLiteral("двадцать один")},
        {110, QStringLiteral("сто десять")},
        {2024, QStringLiteral("две тысячи двадцать четыре")},
        {11000, QStringLiteral("одиннадцать тысяч")},
        {21000, QStringLiteral("двадцать одна тысяча")},
        {102000, QStringLiteral("сто две тысячи")},
        {341021, QStringLiteral("триста сорок одна тысяча двадцать один")},
        {1234567, QStringLiteral("один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь")},
        {2001002, QStringLiteral("два миллиона одна тысяча два")},
        {1000000000, QStringLiteral("один миллиард")},
        {2000000001, QStringLiteral("два миллиарда один")},
        {-3, QStringLiteral("минус три")},
        {99999999999,
            QStringLiteral("девяносто девять миллиардов девятьсот девяносто девять миллионов "
                           "девятьсот девяносто девять тысяч девятьсот девяносто девять")},
        {999999999999,
            QStringLiteral("девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
                           "девятьсот девяносто девять тысяч девятьсот девяносто девять")},
        {1000000000000, QStringLiteral("один триллион")},
        {21000000000000, QStringLiteral("двадцать один триллион")},
        {3000000000000000, QStringLiteral("три квадриллиона")},
        {std::numeric_limits<qint64>::max(),
            QStringLiteral("девять квинтиллионов двести двадцать три квадриллиона триста семьдесят два триллиона "
                           "тридцать шесть миллиардов восемьсот пятьдесят четыре миллиона семьсот семьдесят пять "
                           "тысяч восемьсот семь")},
    };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(ReworkPdfGenerator::convertNumberToWords(n), expected) << n;
}

TEST(ReworkNumberWords, DayWordsFollowTheCount)
{
    // The last two digits decide first: 11 to 14 give "дней", which covers 111 and 112. Otherwise
    // the last digit does: 1 gives "день" (21), 2 to 4 give "дня" (104), and the rest give "дней".
    const QList<std::pair<qint64, QString>> cases = {{0, QStringLiteral("рабочих дней")},
        {1, QStringLiteral("рабочий день")}, {3, QStringLiteral("рабочих дня")}, {11, QStringLiteral("рабочих дней")},
        {21, QStringLiteral("рабочий день")}, {104, QStringLiteral("рабочих дня")},
        {111, QStringLiteral("рабочих дней")}, {112, QStringLiteral("рабочих дней")}};
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(ReworkPdfGenerator::getDaysWord(n), expected) << n;
}

TEST(ReworkNumberWords, AmountsRoundToKopecks)
{
    // In binary, 100 * 1.13 comes out just below 113. Cutting it straight to a whole number would
    // say 112, so it has to be rounded to kopecks first.
    EXPECT_EQ(ReworkPdfGenerator::sumInWords(100 * 1.13), QStringLiteral("сто тринадцать"));
    // The words cover whole roubles. The 56 kopecks are dropped, and do not round 1234 up to 1235.
    EXPECT_EQ(ReworkPdfGenerator::sumInWords(1234.56), QStringLiteral("одна тысяча двести тридцать четыре"));
    EXPECT_EQ(ReworkPdfGenerator::sumInWords(-250.4), QStringLiteral("минус двести пятьдесят"));
    EXPECT_EQ(ReworkPdfGenerator::sumInWords(1e9), QStringLiteral("один миллиард"));
    // Infinity and NaN cannot be turned into a whole number, yet the helper must return some text
    // for them. Which text is left open.
    EXPECT_FALSE(ReworkPdfGenerator::sumInWords(std::numeric_limits<double>::infinity()).isEmpty());
    EXPECT_FALSE(ReworkPdfGenerator::sumInWords(std::numeric_limits<double>::quiet_NaN()).isEmpty());
}

TEST_F(EnglishDocuments, ReworkContractNumberAndDate)
{
    // An empty date and "0" both mean no date and print the blanks. A day.month.year date gets its
    // month in words, with the day kept as typed, so "7" does not become "07". Text that does not
    // fit, such as a month of 13 or year-first order, is printed unchanged.
    const QList<std::pair<QString, QString>> dates = {
        {QString(), QStringLiteral("«__» __________ 20__ г.")},
        {QStringLiteral("0"), QStringLiteral("«__» __________ 20__ г.")},
        {QStringLiteral("05.03.2024"), QStringLiteral("«05» марта 2024 г.")},
        {QStringLiteral("7.11.2023"), QStringLiteral("«7» ноября 2023 г.")},
        {QStringLiteral("2024-03-05"), QStringLiteral("2024-03-05")},
        {QStringLiteral("31.13.2024"), QStringLiteral("31.13.2024")},
        {QStringLiteral("12"), QStringLiteral("12")},
    };
    Agreement a;
    for (const auto& [stored, expected] : dates) {
        a.project.contractDate = stored;
        // Each round builds a new generator, so the date set just above is the one it reads.
        EXPECT_EQ(a.make().getContractDate(), expected) << stored.toStdString();
    }
    // The number has the same two signs for "none", empty and "0", and also accepts an unset
    // value. Anything else is printed as stored, slash included.
    const QList<std::pair<std::optional<QString>, QString>> numbers
        = {{std::nullopt, QStringLiteral("___")}, {QString(), QStringLiteral("___")},
            {QStringLiteral("0"), QStringLiteral("___")}, {QStringLiteral("15/2"), QStringLiteral("15/2")}};
    for (const auto& [stored, expected] : numbers) {
        a.project.contractNum = stored;
        EXPECT_EQ(a.make().getContractNumber(), expected);
    }
}

TEST_F(EnglishDocuments, ReworkDeadlineText)
{
    struct Case {
        std::optional<QString> typed;
        std::optional<QString> stored;
        QString expected;
    };
    // The typed deadline wins over the stored one, and 7 days is the fallback. An unset typed
    // value lets the stored 21 through; an empty one does not, and gives 7. Blanks around a number
    // are ignored, so " 3 " is 3. A negative or fractional value also gives 7, but 0 is accepted
    // as it is.
    const QList<Case> cases = {
        {std::nullopt, std::nullopt, QStringLiteral("7 (семь) рабочих дней")},
        {std::nullopt, QStringLiteral("21"), QStringLiteral("21 (двадцать один) рабочий день")},
        {QStringLiteral(" 3 "), QStringLiteral("21"), QStringLiteral("3 (три) рабочих дня")},
        {QString(), QStringLiteral("21"), QStringLiteral("7 (семь) рабочих дней")},
        {QStringLiteral("-2"), std::nullopt, QStringLiteral("7 (семь) рабочих дней")},
        {QStringLiteral("2.5"), std::nullopt, QStringLiteral("7 (семь) рабочих дней")},
        {QStringLiteral("0"), std::nullopt, QStringLiteral("0 (ноль) рабочих дней")},
        // Stored before the forms took one rule of days; still written in right words.
        {std::nullopt, QStringLiteral("99999999999"),
            QStringLiteral("99999999999 (девяносто девять миллиардов девятьсот девяносто девять миллионов "
                           "девятьсот девяносто девять тысяч девятьсот девяносто девять) рабочих дней")},
    };
    for (const Case& c : cases) {
        // A new Agreement per case, so that no deadline is left over from the case before.
        Agreement a;
        a.options.deadline = c.typed;
        a.rework.deadline = c.stored;
        EXPECT_EQ(a.make().getDeadlineText(), c.expected) << c.typed.value_or(QStringLiteral("-")).toStdString();
    }
}

TEST_F(EnglishDocuments, ReworkPartiesWithFullAndWithEmptyDetails)
{
    Agreement full;
    // The prefix ООО selects the company wording, with a director, the charter and the neuter
    // "именуемое".
    full.in.settings.title = QStringLiteral("ООО «Ремонт»");
    full.in.settings.responsiblePerson = QStringLiteral("Иванов Иван Иванович");
    full.project.clientName = QStringLiteral("ИП Петров");
    // The tax number is set but does not appear in the expected text, because the registration
    // number below is the one printed in the brackets.
    full.project.clientInn = QStringLiteral("7701");
    full.project.clientOgrn = QStringLiteral("3177");
    // The names are printed as typed, without being put into the case the sentence calls for.
    EXPECT_EQ(full.make().buildParties(),
        QStringLiteral("ООО «Ремонт», в лице директора Иванов Иван Иванович, действующего на основании Устава, "
                       "именуемое в дальнейшем «Подрядчик», с одной стороны, и ИП Петров, действующий на основании "
                       "Свидетельства о государственной регистрации (ОГРН 3177), именуемый в дальнейшем «Заказчик», "
                       "с другой стороны, совместно именуемые «Стороны», заключили настоящее Дополнительное "
                       "соглашение (далее - «Соглашение») о нижеследующем:"));

    // Details left blank on the company screen are stored as empty texts: they print
    // the blanks, never an empty name.
    Agreement empty;
    // Clears what the fixture filled in, so the texts below are the only details left.
    empty.in.settings = SettingsEntity();
    empty.in.settings.title = QString();
    empty.in.settings.about = QString();
    empty.in.settings.inn = QString();
    empty.in.settings.city = QString();
    empty.project.clientName = QString();
    const ReworkPdfGenerator g = empty.make();
    // Without a title the contractor gets the wording of a sole trader, with lines to fill in for
    // the name and the tax number.
    EXPECT_EQ(g.getContractorIntro(),
        QString(29, QLatin1Char('_'))
            + QStringLiteral(", действующий на основании Свидетельства о государственной регистрации "
                             "(ИНН _____________), именуемый в дальнейшем «Подрядчик»"));
    // A client with no name and no numbers is called "Заказчик", gets the form for either gender,
    // and no registration papers are mentioned.
    EXPECT_EQ(g.getClientIntro(), QStringLiteral("Заказчик, именуемый(-ая) в дальнейшем «Заказчик»"));
    EXPECT_EQ(g.getCity(), QStringLiteral("г. ________"));

    Agreement company;
    // The legal form written out in full has to select the company wording just as the short ООО
    // does. The empty director name becomes a line to fill in.
    company.project.clientName = QStringLiteral("Общество с ограниченной ответственностью «Дом»");
    company.project.clientResponsiblePerson = QString();
    EXPECT_EQ(company.make().getClientIntro(),
        QStringLiteral("Общество с ограниченной ответственностью «Дом», в лице директора "
                       "_____________________________, действующего на основании Устава, именуемое в дальнейшем "
                       "«Заказчик»"));
    Agreement legalWithoutOgrn;
    // The fixture's client name shows no legal form, but a tax number alone is enough for the
    // registration wording. With no registration number, blanks for a number and a date are
    // printed, and the tax number itself is not.
    legalWithoutOgrn.project.clientInn = QStringLiteral("5005");
    EXPECT_EQ(legalWithoutOgrn.make().getClientIntro(),
        QStringLiteral("Ivan Petrov, действующий на основании Свидетельства о государственной регистрации _______ от "
                       "__.__.____ , именуемый в дальнейшем «Заказчик»"));
}

TEST_F(EnglishDocuments, ReworkPdfGroupsRoomsAndReadsThrough)
{
    Agreement a;
    // Without a number and a date, each mention of the contract has to print its blanks, which are
    // counted below.
    a.project.contractNum = std::nullopt;
    a.project.contractDate = std::nullopt;
    // The rooms come out in the order the works first name them, so Зал precedes Кухня although
    // the room list has them the other way round. The last work moves up to join its room and
    // becomes row 2, and the numbering runs on across rooms. Room 9 is unknown, so its work goes
    // under "Без комнаты".
    a.works = {work(1, 2, QStringLiteral("Шпаклевка"), 3, 500), work(2, 1, QStringLiteral("Штукатурка"), 2, 1000),
        work(3, 9, QStringLiteral("Демонтаж"), 1, 1350), work(4, 2, QStringLiteral("Покраска"), 1, 1000)};
    const QByteArray bytes = a.bytes();
    // A copy to read by eye when shots are asked for.
    if (const QString shots = qEnvironmentVariable("TARVIK_SHOT_DIR"); !shots.isEmpty()) {
        // Without the variable nothing is written, and a copy that cannot be opened is skipped
        // without failing the test.
        QDir().mkpath(shots);
        QFile copy(QDir(shots).filePath(QStringLiteral("rework_agreement.pdf")));
        if (copy.open(QIODevice::WriteOnly))
            copy.write(bytes);
    }
    const QString text = pdfText(bytes);
    // The total is 3 × 500 + 2 × 1000 + 1 × 1350 + 1 × 1000 = 5850, and it has to be the same
    // under the table and in the clause that writes it in words.
    for (const QString& expected : {QStringLiteral("ДОПОЛНИТЕЛЬНОЕ СОГЛАШЕНИЕ №4 о дополнительных работах"),
             QStringLiteral("к Договору подряда № ___ от «__» __________ 20__ г."),
             QStringLiteral("г. Казань 04.03.2026 г."), QStringLiteral("Зал 1 Walls. Шпаклевка"),
             QStringLiteral("3.00 500.00 1,500.00"), QStringLiteral("2 Walls. Покраска"),
             QStringLiteral("Кухня 3 Walls. Штукатурка"), QStringLiteral("Без комнаты 4 Walls. Демонтаж"),
             QStringLiteral("Итого общее: 5,850.00"),
             QStringLiteral("составляет: 5,850.00 (пять тысяч восемьсот пятьдесят) рублей 00 копеек."),
             QStringLiteral("по Договору подряда № ___ от «__» __________ 20__ г. увеличивается на 7 (семь) рабочих "
                            "дней."),
             QStringLiteral("Build Co"), QStringLiteral("_________________ / Smith J. R."),
             QStringLiteral("_________________ / Ivan P."), QStringLiteral("(подпись)")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Counts every place that names the contract, so a mention that builds its number or date in
    // another way is noticed, even if the others are right.
    EXPECT_EQ(text.count(QStringLiteral("№ ___ от «__» __________ 20__ г.")), 6) << text.toStdString();
    EXPECT_EQ(doubledWord(text), QString()) << text.toStdString();
    // The date phrase already ends in a full stop, in "г.", so a sentence closing with it must not
    // add a second one.
    EXPECT_FALSE(text.contains(QStringLiteral(".."))) << text.toStdString();
}

TEST_F(EnglishDocuments, ReworkPdfTaxRowsAndTotalClause)
{
    // The field included means that the price already contains the tax. The texts in absent belong
    // to the other layouts and must not appear next to the expected ones.
    struct Case {
        bool includeTax;
        double percent;
        bool included;
        double price;
        QStringList expected;
        QStringList absent;
    };
    // Added on top, 20% of 1000 is 200 and the total is 1200. Already included, the tax is 1000 ×
    // 20 / 120 = 166.67 and the total stays 1000. For 12.5% of 1000.5 the tax is 125.0625 and the
    // total 1125.5625, printed as 125.06 and 1125.56. A zero or negative percent gives the layout
    // without tax, even when tax is asked for.
    const QList<Case> cases = {
        {false, 20, false, 7350,
            {QStringLiteral("Итого общее: 7,350.00"),
                QStringLiteral("7,350.00 (семь тысяч триста пятьдесят) рублей 00 копеек.")},
            {QStringLiteral("Налог")}},
        {true, 20, false, 1000,
            {QStringLiteral("Итого без налога: 1,000.00"), QStringLiteral("Налог (20%): 200.00"),
                QStringLiteral("Всего к оплате: 1,200.00"),
                QStringLiteral("1,200.00 (одна тысяча двести) рублей 00 копеек.")},
            {QStringLiteral("Итого общее")}},
        {true, 20, true, 1000,
            {QStringLiteral("Итого (в т.ч. налог): 1,000.00"), QStringLiteral("В т.ч. налог (20%): 166.67"),
                QStringLiteral("1,000.00 (одна тысяча) рублей 00 копеек.")},
            {QStringLiteral("Всего к оплате")}},
        {true, 13, false, 100,
            {QStringLiteral("Налог (13%): 13.00"), QStringLiteral("113.00 (сто тринадцать) рублей 00 копеек.")}, {}},
        {true, 12.5, false, 1000.5,
            {QStringLiteral("Налог (12.5%): 125.06"),
                QStringLiteral("1,125.56 (одна тысяча сто двадцать пять) рублей 56 копеек.")},
            {}},
        // A negative percent adds no tax rows, and so it changes the total no more.
        {true, -10, false, 1000,
            {QStringLiteral("Итого общее: 1,000.00"), QStringLiteral("1,000.00 (одна тысяча) рублей 00 копеек.")},
            {QStringLiteral("Налог")}},
        {true, 0, false, 1000, {QStringLiteral("Итого общее: 1,000.00")}, {QStringLiteral("Налог")}},
    };
    for (const Case& c : cases) {
        Agreement a;
        // A count of 1 makes the price the whole amount before tax.
        a.works = {work(1, 1, QStringLiteral("Штукатурка"), 1, c.price)};
        a.options.includeTax = c.includeTax;
        a.options.taxPercent = c.percent;
        a.options.taxIncludedInPrice = c.included;
        const QString text = a.text();
        for (const QString& expected : c.expected)
            EXPECT_TRUE(text.contains(expected)) << c.percent << " " << expected.toStdString() << "\n"
                                                 << text.toStdString();
        for (const QString& absent : c.absent)
            EXPECT_FALSE(text.contains(absent)) << c.percent << " " << absent.toStdString();
    }
}

TEST_F(EnglishDocuments, ReworkPdfOddWorksDoNotFailTheExport)
{
    Agreement a;
    WorkEntity stray = work(1, 1, QStringLiteral("Без раздела"), 1, 100);
    // With an unknown uuid here and no number below, the work leads to no section, so its row
    // starts with the bare title.
    stray.applicability_uuid = QStringLiteral("gone");
    stray.applicability = std::nullopt;
    // No unit is known for 42, and nothing is printed between the title and the count.
    stray.measurement = 42;
    WorkEntity empty = work(2, 1, QStringLiteral("Пустая"), 0, 0);
    // A missing count or price is taken as 0. The work still gets its row and its number, and adds
    // nothing to the total of 100.
    empty.count = std::nullopt;
    empty.price = std::nullopt;
    a.works = {stray, empty};
    const QString text = a.text();
    EXPECT_TRUE(text.contains(QStringLiteral("1 Без раздела 1.00 100.00 100.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2 Walls. Пустая"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("0.00 0.00 0.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Итого общее: 100.00"))) << text.toStdString();
}

TEST_F(EnglishDocuments, ReworkTotalClauseTakesTheFormsOfItsNumbers)
{
    // The rouble word follows the whole roubles and the kopeck word follows the two digits after
    // the point, each by its own last digits. So 1001.21 gives "рубль" and "копейка", while
    // 1003.12 gives "рубля" and "копеек", because 12 is one of the teens. Kopecks are written as
    // figures with two digits, 02 and not 2. The last case, one below 10^12, is still accepted.
    const QList<std::pair<double, QString>> cases = {
        {1, QStringLiteral("(один) рубль 00 копеек.")},
        {2, QStringLiteral("(два) рубля 00 копеек.")},
        {5, QStringLiteral("(пять) рублей 00 копеек.")},
        {14, QStringLiteral("(четырнадцать) рублей 00 копеек.")},
        {21, QStringLiteral("(двадцать один) рубль 00 копеек.")},
        {101, QStringLiteral("(сто один) рубль 00 копеек.")},
        {111, QStringLiteral("(сто одиннадцать) рублей 00 копеек.")},
        {1001.21, QStringLiteral("(одна тысяча один) рубль 21 копейка.")},
        {1003.02, QStringLiteral("(одна тысяча три) рубля 02 копейки.")},
        {1003.12, QStringLiteral("(одна тысяча три) рубля 12 копеек.")},
        {1e9, QStringLiteral("(один миллиард) рублей 00 копеек.")},
        {999999999999,
            QStringLiteral("(девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
                           "девятьсот девяносто девять тысяч девятьсот девяносто девять) рублей 00 копеек.")},
    };
    for (const auto& [price, expected] : cases) {
        Agreement a;
        a.works = {work(1, 1, QStringLiteral("Штукатурка"), 1, price)};
        // Compares the end of the phrase, so the figure before the bracket is not checked here.
        EXPECT_TRUE(a.make().totalClauseAmount().endsWith(expected))
            << price << ": " << a.make().totalClauseAmount().toStdString();
    }
    // Read back from the written agreement as well.
    Agreement a;
    a.works = {work(1, 1, QStringLiteral("Штукатурка"), 1, 21)};
    EXPECT_TRUE(a.text().contains(QStringLiteral("(двадцать один) рубль 00 копеек.")));
    // Past the range every document writes in words the agreement is refused, saying why.
    a.works = {work(1, 1, QStringLiteral("Штукатурка"), 1, 1e12)};
    try {
        // The result is not used. The call is expected to throw, and getting past it is the
        // failure.
        a.make().totalClauseAmount();
        ADD_FAILURE() << "an amount of 10^12 was written";
    } catch (const std::range_error& e) {
        // The message is decoded as UTF-8 and has to name both the amount and the words it cannot
        // be written in, so that a reader learns the reason.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Сумма "))) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("прописью"))) << e.what();
    }
}

// The table, the tax line and clause 3.1 print their numbers alike, in the number
// locale's format.
TEST_F(RussianDocuments, ReworkNumbersFollowTheNumberLocale)
{
    Agreement a;
    // A count with decimals gives a sum in the tens of thousands, 44.61 × 620 = 27658.20, so both
    // the decimal sign and the grouping of digits come into play.
    a.works = {work(1, 1, QStringLiteral("Штукатурка"), 44.61, 620)};
    a.options.includeTax = true;
    a.options.taxPercent = 20;
    const QString text = folded(a.text());
    const double sum = 44.61 * 620;
    // The tax is 5531.64 and the total 33189.84. The row, both tax lines and the clause are each
    // compared with what figure gives for the same number.
    for (const QString& expected : {figure(44.61) + QLatin1Char(' ') + figure(620) + QLatin1Char(' ') + figure(sum),
             QStringLiteral("Итого без налога: ") + figure(sum), QStringLiteral("Налог (20%): ") + figure(sum * 0.2),
             QStringLiteral("составляет: ") + figure(sum * 1.2) + QStringLiteral(" (")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // This is how the sum would look if it were printed with a point and no grouping, past the
    // locale.
    EXPECT_FALSE(text.contains(QStringLiteral("27658.20"))) << text.toStdString();
    // Checks the yardstick itself. If figure also printed a point, the comparisons above could
    // agree without the locale being followed.
    EXPECT_TRUE(figure(sum).contains(QLatin1Char(','))) << figure(sum).toStdString();
}
