// The works catalogue file exchange end to end: the holder, a real database, real
// files, fake dialogs and share sheet.
#include "exchange_fixture.h"
#include "room_rectangle.h"
#include "system_numeric_locale.h"
#include "workbook_bytes.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "core/exchange/works_json_file.h"
#include "core/exchange/works_xlsx_file.h"
#include "core/exchange/xlsx_reader.h"
#include "data/repository/project_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_work_repository.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// A file that cannot be opened gives empty bytes, so a failed export shows up as a mismatch or a
// parse error in the calling test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The keys come in file order because ordered_json keeps the order it parsed; the library's
// default type would sort them and hide a changed layout.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

// The text goes in without XML escaping, so it must not hold characters such as an ampersand or an
// angle bracket.
QByteArray inlineCell(const char* ref, const QString& text)
{
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
}

// Heads just columns A and B. Tests still fill E, F, J and later columns and expect them to be
// read, so those are found by position and not by heading.
QByteArray header()
{
    return "<row r=\"1\">" + inlineCell("A1", QStringLiteral("Тип")) + inlineCell("B1", QStringLiteral("Наименование"))
        + "</row>";
}

} // namespace

TEST_F(Exchange, JsonExportWritesTheCatalogueInItsLayoutAndReadsBackIntoAnEmptyCatalogue)
{
    seedCatalogue();
    const QStringList before = catalogue();
    // The catalogue snapshot holds no section fields beyond the uuid on a work, so the sections
    // are kept apart for the comparison after the import.
    const QStringList sectionsBefore
        = column(QStringLiteral("SELECT uuid || '|' || title || '|' || sort || '|' || COALESCE(calc, '') FROM "
                                "SettingApplicability ORDER BY sort"));

    const QString path = exportTo(Format::Json, QStringLiteral("works.json"));
    EXPECT_EQ(saveDialog->titles, QStringList {QStringLiteral("Выберите место для сохранения файла:")});
    // The suggested name has no leading zeros: 2025-03-05 09:07 becomes 2025-3-5_9_7. The share
    // subject below pads the same moment and shows its microseconds.
    EXPECT_EQ(saveDialog->names, QStringList {QStringLiteral("works_2025-3-5_9_7.json")});
    // Has to stop the test on failure, since the next lines index the first call.
    ASSERT_EQ(shareSheet->calls.size(), 1u);
    EXPECT_EQ(shareSheet->calls[0].paths, QStringList {path});
    EXPECT_EQ(shareSheet->calls[0].subject, QStringLiteral("Выгрузка работ за 2025-03-05 09:07:02.123456"));
    EXPECT_EQ(shareSheet->calls[0].text, shareSheet->calls[0].subject);

    const QByteArray bytes = readAll(path);
    SettingApplicabilityRepository sectionRepository(*provider);
    // The exported file must equal, byte for byte, what writeWithRecordWriters makes from the same
    // stored sections and works.
    EXPECT_EQ(bytes,
        WorksJsonFile::writeWithRecordWriters(TestAwait::await(sectionRepository.getAllSettingApplicabilities()),
            TestAwait::await(bloc->getAllSettingWorksModels())));
    // The file is one line. The primer's brand holds a line break, so this also fails if that
    // character is written raw instead of escaped.
    EXPECT_FALSE(bytes.contains('\n'));
    // A whole price keeps its decimal part: 100.0, not 100.
    EXPECT_TRUE(bytes.contains("\"price\":100.0,"));
    const Json root = Json::parse(bytes.toStdString());
    EXPECT_EQ(keysOf(root), (std::vector<std::string> {"works", "applicabilities"}));
    // Three plain works and the group. The size is asserted first because indexing past the end of
    // a constant array is undefined.
    ASSERT_EQ(root["works"].size(), 4u);
    const Json& plaster = root["works"][0];
    // Comparing ordered lists pins the order of the keys as well as their presence.
    EXPECT_EQ(keysOf(plaster),
        (std::vector<std::string> {"id", "isGroup", "title", "step", "type", "applicability", "applicability_uuid",
            "measurement", "price", "priceExec", "isTop", "sill", "isDefault", "materialCount", "worksCount", "uuid",
            "dateUpdate", "groups", "materials"}));
    EXPECT_EQ(keysOf(plaster["materials"][0]),
        (std::vector<std::string> {"id", "settingWork", "settingMaterial", "consumption", "unit", "uuid", "dateUpdate",
            "settingMaterialObject", "settingWorkObject"}));
    // The group was seeded last, so it is the fourth work; its member entries have a layout of
    // their own.
    EXPECT_EQ(keysOf(root["works"][3]["groups"][0]),
        (std::vector<std::string> {
            "id", "groupId", "settingWork", "uuid", "dateUpdate", "groupObj", "settingWorkObj"}));
    EXPECT_EQ(
        keysOf(root["applicabilities"][0]), (std::vector<std::string> {"title", "uuid", "sort", "calc", "dateUpdate"}));
    // The calc stays a text that itself contains JSON; it is not unfolded into an object.
    EXPECT_EQ(root["applicabilities"][0]["calc"], "{\"1\":\"wall_area\"}");

    // Removes the sections too, so the import has to create sections, materials, works, norms and
    // members from the file alone.
    clearCatalogue();
    const auto states = importFrom(Format::Json, QStringLiteral("replace"), path);
    // Eight stage texts come first, then the title of each work in file order. The clearing stage
    // belongs to this "replace" run, and the group comes last, after its members.
    EXPECT_EQ(busyTexts(states),
        (QStringList {QStringLiteral("Идёт загрузка видов работ"), QStringLiteral("Идёт чтение файла"),
            QStringLiteral("Идёт загрузка применимостей"), QStringLiteral("Идёт опознавание работ"),
            QStringLiteral("Чистим работы в системе"), QStringLiteral("Определяем работы на добавление"),
            QStringLiteral("Определяем работы на удаление"), QStringLiteral("Добавляем работы"),
            QStringLiteral("Штукатурка"), QStringLiteral("Снятие плитки"), QStringLiteral("Стяжка"),
            QStringLiteral("Комплекс")}));
    EXPECT_EQ(
        ending(states), (QStringList {QStringLiteral("close"), QStringLiteral("done"), QStringLiteral("sections")}));
    // Equal snapshots mean that norms, members and stored counts survived, not just the works' own
    // fields.
    EXPECT_EQ(catalogue(), before);
    EXPECT_EQ(column(QStringLiteral("SELECT uuid || '|' || title || '|' || sort || '|' || COALESCE(calc, '') "
                                    "FROM SettingApplicability ORDER BY sort")),
        sectionsBefore);
    // Imported works travel with the next sync.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SettingWork WHERE isEdited = 1 AND version = 1")).toInt(), 4);
    const auto* sections = find<SettingWorkApplicabilitiesInitState>(states);
    ASSERT_TRUE(sections);
    ASSERT_EQ(sections->applicabilities.size(), 2);
    // Plaster, strip and the group lie in the first section. The file's section records have no
    // count key, so 3 must have been counted after the import.
    EXPECT_EQ(sections->applicabilities[0].count, 3);
}

TEST_F(Exchange, WorkbookExportLaysOutSheetsAndLinksAndReadsBack)
{
    seedCatalogue();
    // The comma operator sends the event first and then reads the number of states, so the wait
    // looks for a sections state recorded after the call, not one from before.
    ASSERT_TRUE(recorder->waitFor<SettingWorkApplicabilitiesInitState>(
        (bloc->add(SettingWorkApplicabilitiesInitEvent {}), recorder->states.size())));
    const QStringList before = catalogue();

    const QString path = exportTo(Format::Excel, QStringLiteral("works.xlsx"));
    EXPECT_EQ(saveDialog->names, QStringList {QStringLiteral("works_2025-3-5_9_7.xlsx")});
    ASSERT_EQ(shareSheet->calls.size(), 1u);
    EXPECT_EQ(shareSheet->calls[0].subject, QStringLiteral("Выгрузка работ за 2025-03-05 09:07:02.123456"));

    // Reads the file with the same reader the import uses, and without the database, so layout
    // faults show separately from import faults.
    const QList<XlsxReader::Sheet> sheets = XlsxReader::read(readAll(path));
    QStringList names;
    for (const auto& sheet : sheets)
        names << sheet.name;
    // One sheet per section in sort order, then the two sheets the program adds itself.
    ASSERT_EQ(names,
        (QStringList {
            QStringLiteral("Стены"), QStringLiteral("Пол"), QStringLiteral("Материалы"), QStringLiteral("Списки")}));
    // Rows are addressed by their number in the sheet and columns from zero, so cell(1, 9) is J1
    // and cell(2, 5) is F2. Row 1 holds the headings, so the first work is in row 2.
    const XlsxReader::Sheet& walls = sheets[0];
    EXPECT_EQ(walls.cell(1, 9), QStringLiteral("UUID"));
    EXPECT_EQ(walls.cell(2, 1), QStringLiteral("Штукатурка"));
    // Work type 1 is written as a word; the strip was seeded with that type.
    EXPECT_EQ(walls.cell(3, 0), QStringLiteral("Демонтаж"));
    // The number is a row on the materials sheet, followed by consumption and unit. The plaster's
    // two norms take rows 2 and 3 there, from column K on.
    EXPECT_EQ(walls.cell(2, 10), QStringLiteral("Материал: 2, Расход: 1.5/1.0"));
    EXPECT_EQ(walls.cell(2, 11), QStringLiteral("Материал: 3, Расход: 0.2/2.0"));
    EXPECT_EQ(walls.cell(4, 4), QStringLiteral("Да"));
    // Members are linked by their row on the group's own sheet: plaster in row 2, strip in row 3.
    EXPECT_EQ(walls.cell(4, 10), QStringLiteral("Работа: 2"));
    EXPECT_EQ(walls.cell(4, 11), QStringLiteral("Работа: 3"));
    EXPECT_EQ(sheets[1].cell(2, 5), QStringLiteral("300.25"));
    // The screed's glue points to row 4 although glue is already in row 2: the materials sheet has
    // a row for each norm, not for each material.
    EXPECT_EQ(sheets[1].cell(2, 10), QStringLiteral("Материал: 4, Расход: 3.0/1.0"));
    EXPECT_EQ(sheets[2].cell(4, 0), QStringLiteral("Клей"));
    EXPECT_EQ(sheets[2].cell(3, 1), QStringLiteral("л"));
    EXPECT_EQ(sheets[3].cell(1, 0), QStringLiteral("Ед. изм. работ"));

    // The sections stay; works and materials are gone before the import.
    for (const char* table : {"SettingWork", "SettingWorkGroup", "SettingWorkMaterial", "SettingMaterial"})
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // With the materials deleted, the import has to build them from the workbook's materials
    // sheet.
    const auto states = importFrom(Format::Excel, QStringLiteral("replace"), path);
    EXPECT_EQ(
        ending(states), (QStringList {QStringLiteral("close"), QStringLiteral("done"), QStringLiteral("sections")}));
    EXPECT_EQ(catalogue(), before);
    // Glue fills two rows of the materials sheet but comes back as one material, in first-met
    // order.
    EXPECT_EQ(column(QStringLiteral("SELECT title || '|' || unit || '|' || price FROM SettingMaterial ORDER BY id")),
        (QStringList {QStringLiteral("Клей|кг|12.5"), QStringLiteral("Грунт|л|3.0")}));
    const auto* sections = find<SettingWorkApplicabilitiesInitState>(states);
    ASSERT_TRUE(sections);
    EXPECT_EQ(sections->applicabilities[0].count, 3); // recounted
}

// Exported while the C library prints a decimal comma (a Russian system's locale, as
// the application object takes it at start-up): the prices are numbers as the file
// format writes them, and the workbook reads back into the same catalogue.
TEST_F(Exchange, WorkbookUnderARussianSystemLocaleHoldsItsNumbersAndReadsBack)
{
    // Affects the C library's number formatting for the rest of this test. It hides the fixture
    // member of the same name, which goes on holding the interface language.
    SystemNumericLocale russian(SystemNumericLocale::kRussian);
    // Machines without this locale skip the test, as there is no way to produce the decimal comma
    // there.
    if (!russian.isSet())
        GTEST_SKIP() << SystemNumericLocale::missing(SystemNumericLocale::kRussian);
    // Makes sure the comma is really in force; with a point the checks below would pass without
    // testing anything.
    ASSERT_EQ(SystemNumericLocale::decimalSign(), ",");
    seedCatalogue();
    ASSERT_TRUE(recorder->waitFor<SettingWorkApplicabilitiesInitState>(
        (bloc->add(SettingWorkApplicabilitiesInitEvent {}), recorder->states.size())));
    const QStringList before = catalogue();

    const QString path = exportTo(Format::Excel, QStringLiteral("works.xlsx"));
    // Declared outside the try block because the checks after it read the sheets.
    QList<XlsxReader::Sheet> sheets;
    try {
        sheets = XlsxReader::read(readAll(path));
    } catch (const XlsxReadError& e) {
        // Reports the reader's own reason and returns from the test, where an uncaught exception
        // would say less.
        FAIL() << e.what();
    }
    ASSERT_EQ(sheets.size(), 4);
    // Prices must be written with a point or no fraction at all. A "300,25" in a number cell would
    // already have been refused by the reader above.
    EXPECT_EQ(sheets[0].cell(2, 5), QStringLiteral("100")); // Штукатурка
    EXPECT_EQ(sheets[1].cell(2, 5), QStringLiteral("300.25")); // Стяжка
    EXPECT_EQ(sheets[2].cell(2, 2), QStringLiteral("12.5")); // Клей
    // The link is a text cell, so the reader would accept a comma here; this check is what holds
    // it to a point.
    EXPECT_EQ(sheets[0].cell(2, 10), QStringLiteral("Материал: 2, Расход: 1.5/1.0"));

    // The sections stay, since the import assigns each sheet's works by matching its name to a
    // stored section.
    for (const char* table : {"SettingWork", "SettingWorkGroup", "SettingWorkMaterial", "SettingMaterial"})
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    const auto states = importFrom(Format::Excel, QStringLiteral("replace"), path);
    EXPECT_EQ(
        ending(states), (QStringList {QStringLiteral("close"), QStringLiteral("done"), QStringLiteral("sections")}));
    EXPECT_EQ(catalogue(), before);
    EXPECT_EQ(column(QStringLiteral("SELECT title || '|' || price FROM SettingMaterial ORDER BY id")),
        (QStringList {QStringLiteral("Клей|12.5"), QStringLiteral("Грунт|3.0")}));
}

// Sections of one title get numbered sheets, and the import maps each sheet back to
// its own section by the same rule.
TEST_F(Exchange, RepeatedSectionTitlesKeepTheirWorksApart)
{
    // The first two titles differ only in case, which sheet names do not tell apart. The third
    // equals the name of the program's own materials sheet.
    addSection(QStringLiteral("s-1"), 1, QStringLiteral("Пол"));
    addSection(QStringLiteral("s-2"), 2, QStringLiteral("пол"));
    addSection(QStringLiteral("s-3"), 3, QStringLiteral("Материалы"));
    addWork(QStringLiteral("w-1"), QStringLiteral("Стяжка"), QStringLiteral("s-1"));
    addWork(QStringLiteral("w-2"), QStringLiteral("Ламинат"), QStringLiteral("s-2"));
    addWork(QStringLiteral("w-3"), QStringLiteral("Плитка"), QStringLiteral("s-3"));
    ASSERT_TRUE(recorder->waitFor<SettingWorkApplicabilitiesInitState>(
        (bloc->add(SettingWorkApplicabilitiesInitEvent {}), recorder->states.size())));
    const QString path = exportTo(Format::Excel, QStringLiteral("works.xlsx"));
    QStringList names;
    for (const auto& sheet : XlsxReader::read(readAll(path)))
        names << sheet.name;
    // The later of two equal names gets the number: "пол" becomes "пол (2)". The section called
    // "Материалы" gives way as well, so the program's sheet keeps the plain name the import looks
    // for.
    EXPECT_EQ(names,
        (QStringList {QStringLiteral("Пол"), QStringLiteral("пол (2)"), QStringLiteral("Материалы (2)"),
            QStringLiteral("Материалы"), QStringLiteral("Списки")}));

    // The sections must stay as they are, because the import numbers their titles again to find
    // which sheet belongs to which.
    exec(QStringLiteral("DELETE FROM SettingWork"));
    importFrom(Format::Excel, QStringLiteral("replace"), path);
    // Every work is back in its own section; a match by bare title would have mixed up the first
    // two.
    EXPECT_EQ(column(QStringLiteral("SELECT uuid || ':' || applicability_uuid FROM SettingWork ORDER BY uuid")),
        (QStringList {QStringLiteral("w-1:s-1"), QStringLiteral("w-2:s-2"), QStringLiteral("w-3:s-3")}));
}

// Every mode of both formats over one stored catalogue and one file: a work the file
// shares by uuid, a work only the file has and a work only the catalogue has.
TEST_F(Exchange, ModesDecideWhatHappensToMatchedAndMissingWorks)
{
    addSection(QStringLiteral("s-walls"), 1, QStringLiteral("Стены"));
    ASSERT_TRUE(recorder->waitFor<SettingWorkApplicabilitiesInitState>(
        (bloc->add(SettingWorkApplicabilitiesInitEvent {}), recorder->states.size())));
    // The price of 999 goes into the files; the stored catalogue is later reset to 100 for the
    // same uuid, so the price shows which side won.
    addWork(QStringLiteral("w-plaster"), QStringLiteral("Штукатурка"), QStringLiteral("s-walls"), 0, 999.0);
    addWork(QStringLiteral("w-new"), QStringLiteral("Новая"), QStringLiteral("s-walls"), 0, 5.0);
    // Both files are exported from the same rows, before storedCatalogue changes them, so one
    // table of expectations fits both formats.
    const QString json = exportTo(Format::Json, QStringLiteral("file.json"));
    const QString xlsx = exportTo(Format::Excel, QStringLiteral("file.xlsx"));
    // Resets the works and the delete notices between cases. The section stays, and both works
    // start again at version 3 with isEdited 0.
    const auto storedCatalogue = [&] {
        exec(QStringLiteral("DELETE FROM SettingWork"));
        exec(QStringLiteral("DELETE FROM Deletes"));
        addWork(QStringLiteral("w-plaster"), QStringLiteral("Штукатурка"), QStringLiteral("s-walls"), 0, 100.0);
        addWork(QStringLiteral("w-old"), QStringLiteral("Старая"), QStringLiteral("s-walls"), 0, 7.0);
    };
    // Every work the import writes goes up with the next sync, above the version the
    // catalogue held (3); the works a replacing import leaves out are deleted on the
    // server and the other devices too.
    const auto prices = [&] {
        // One text per work, such as w-plaster:999.0:1:v4 for price 999, marked as edited, version
        // 4.
        return column(QStringLiteral(
            "SELECT uuid || ':' || price || ':' || isEdited || ':v' || version FROM SettingWork ORDER BY uuid"));
    };
    const auto notices
        = [&] { return column(QStringLiteral("SELECT type || ':' || uuid FROM Deletes ORDER BY type, uuid")); };

    struct Case {
        const char* mode;
        QStringList expected;
        QStringList notices;
    };
    // The matched plaster takes the file's price and goes from version 3 to 4 in "replace" and
    // "merge", and stays at 100 and v3 in "insert". The new work starts at version 1 in all three
    // modes. The old work survives except in "replace", which also queues its delete notice.
    const std::vector<Case> cases {
        {"replace", {QStringLiteral("w-new:5.0:1:v1"), QStringLiteral("w-plaster:999.0:1:v4")},
            {QStringLiteral("works:w-old")}},
        {"insert",
            {QStringLiteral("w-new:5.0:1:v1"), QStringLiteral("w-old:7.0:0:v3"),
                QStringLiteral("w-plaster:100.0:0:v3")},
            {}},
        {"merge",
            {QStringLiteral("w-new:5.0:1:v1"), QStringLiteral("w-old:7.0:0:v3"),
                QStringLiteral("w-plaster:999.0:1:v4")},
            {}},
    };
    for (const Format format : {Format::Json, Format::Excel}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.mode) + (format == Format::Json ? " json" : " xlsx"));
            // Needed before each run, because every mode changes the works the next one starts
            // from.
            storedCatalogue();
            const auto states = importFrom(format, QString::fromLatin1(c.mode), format == Format::Json ? json : xlsx);
            EXPECT_FALSE(find<SettingWorkErrorState>(states));
            EXPECT_EQ(prices(), c.expected);
            EXPECT_EQ(notices(), c.notices);
        }
    }
    // A merged work carries the save marks.
    EXPECT_EQ(value(QStringLiteral("SELECT version FROM SettingWork WHERE uuid = 'w-plaster'")).toInt(), 4);
    // The last run is the workbook merge, so these are its rows: half of 999 is 499.5, taken from
    // the file with the price.
    EXPECT_EQ(value(QStringLiteral("SELECT priceExec FROM SettingWork WHERE uuid = 'w-plaster'")).toDouble(), 499.5);
}

// The file's sections are created or updated in every mode; only "replace" deletes
// the stored ones the file lacks, and never one still in use.
TEST_F(Exchange, FileSectionsOverwriteTheStoredOnes)
{
    // The one work names s-kept-by-file, which the file's section list does not contain. The entry
    // with an empty uuid is not imported, which is why the summaries count 2 of 3.
    const QByteArray file
        = R"({"works":[{"title":"Работа","type":0,"applicability":0,"applicability_uuid":"s-kept-by-file",
        "uuid":"w-1","price":1.0}],
        "applicabilities":[{"title":"Новое имя","uuid":"s-keep","sort":5,"calc":"{}","dateUpdate":"2024-05-01T10:00:00.000"},
        {"title":"Новый","uuid":"s-new","sort":6,"calc":null,"dateUpdate":null},{"uuid":""}]})";
    const QString path = writeFile(QStringLiteral("sections.json"), file);
    struct Case {
        const char* mode;
        QStringList sections;
        QStringList deleted;
        const char* summary; // what the write did, not what was marked
    };
    // In "replace", s-unused goes because nothing uses it, and s-catalogue because its one work is
    // replaced. s-room stays for the room line and s-kept-by-file for the imported work, leaving
    // 4. In "insert", the five stored sections stay and s-new makes 6. The deleted uuids are
    // listed in the sections' sort order.
    const std::vector<Case> cases {
        {"replace",
            {QStringLiteral("s-keep|Новое имя"), QStringLiteral("s-kept-by-file"), QStringLiteral("s-new|Новый"),
                QStringLiteral("s-room")},
            {QStringLiteral("s-unused"), QStringLiteral("s-catalogue")},
            "Applicabilities overwritten: imported=2, deleted=2, keptBecauseProjects=1, total=4"},
        {"insert",
            {QStringLiteral("s-catalogue"), QStringLiteral("s-keep|Новое имя"), QStringLiteral("s-kept-by-file"),
                QStringLiteral("s-new|Новый"), QStringLiteral("s-room"), QStringLiteral("s-unused")},
            {}, "Applicabilities overwritten: imported=2, deleted=0, keptBecauseProjects=0, total=6"},
    };
    // Each case starts from the same five sections, one room line and one stored work.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        exec(QStringLiteral("DELETE FROM SettingApplicability"));
        exec(QStringLiteral("DELETE FROM SettingWork"));
        exec(QStringLiteral("DELETE FROM Work"));
        addSection(QStringLiteral("s-keep"), 1, QStringLiteral("Старое имя"));
        addSection(QStringLiteral("s-unused"), 2, QStringLiteral(""));
        addSection(QStringLiteral("s-room"), 3, QStringLiteral(""));
        addSection(QStringLiteral("s-catalogue"), 4, QStringLiteral(""));
        addSection(QStringLiteral("s-kept-by-file"), 7, QStringLiteral(""));
        // A room line, not a catalogue work; it is the one use of s-room and must protect it from
        // deletion.
        exec(QStringLiteral("INSERT INTO Work (title, applicability_uuid) VALUES ('room work', 's-room')"));
        // The sole use of s-catalogue. A replacing import removes this work, so the section must
        // be judged by what is left afterwards.
        addWork(QStringLiteral("w-stored"), QStringLiteral("Своя"), QStringLiteral("s-catalogue"));

        // Static because the handler has to be a plain function: a lambda with captures would not
        // convert, while a static can be used without one. It keeps its content between cases,
        // hence the clear.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines << text; });
        const auto states = importFrom(Format::Json, QString::fromLatin1(c.mode), path);
        // Restored before the checks, so an early return from a failed assertion does not leave
        // the recording handler installed.
        qInstallMessageHandler(previous);
        EXPECT_FALSE(find<SettingWorkErrorState>(states));
        // Filtering must leave exactly one line, so a summary logged twice fails too. All captured
        // lines are printed on failure.
        EXPECT_EQ(lines.filter(QStringLiteral("Applicabilities overwritten")),
            QStringList {QStringLiteral("[SettingWorkImport] ") + QString::fromLatin1(c.summary)})
            << lines.join(QLatin1Char('\n')).toStdString();
        QStringList sections;
        // Empty titles are left out of the text, so a section the file did not touch shows as its
        // uuid alone.
        for (const SqlRow& row : query(QStringLiteral("SELECT uuid, title FROM SettingApplicability ORDER BY uuid"))) {
            const QString title = row.value(QStringLiteral("title")).toString();
            sections << row.value(QStringLiteral("uuid")).toString()
                    + (title.isEmpty() ? QString() : QLatin1Char('|') + title);
        }
        EXPECT_EQ(sections, c.sections);
        // The sections and the works a replacing import removed are removed on every
        // device: their delete notices are queued.
        QStringList notices;
        for (const QString& uuid : c.deleted)
            notices << QStringLiteral("applicabilities:") + uuid;
        // The stored work is missing from the file, so "replace" announces its deletion as well.
        if (QLatin1String(c.mode) == QLatin1String("replace"))
            notices << QStringLiteral("works:w-stored");
        // The case lists the uuids in deletion order, while the query sorts by type and uuid.
        notices.sort();
        EXPECT_EQ(column(QStringLiteral("SELECT type || ':' || uuid FROM Deletes ORDER BY type, uuid")), notices);
        // Emptied for the next case, whose expected list starts from nothing.
        exec(QStringLiteral("DELETE FROM Deletes"));
        const auto* done = find<SettingWorkImportDoneState>(states);
        ASSERT_TRUE(done);
        // Compared unsorted, so the order in which the sections are reported is fixed as well.
        EXPECT_EQ(done->deletedApplicabilities, c.deleted);
        // What the screen says: the works stored and the sections in the catalogue now.
        EXPECT_EQ(done->sections, sections.size());
        EXPECT_EQ(done->addedWorks, 1);
        // The stored section had sort 1 and the file says 5: an existing section is overwritten in
        // "insert" too, unlike an existing work.
        EXPECT_EQ(value(QStringLiteral("SELECT sort FROM SettingApplicability WHERE uuid = 's-keep'")).toInt(), 5);
    }
}

// Files that cannot be used end the import with the busy display closed, the
// sections shown, an error, and nothing changed.
TEST_F(Exchange, UnusableFilesChangeNothing)
{
    seedCatalogue();
    const QStringList before = everything();
    // The sheet, the headings and the title are fine; the one fault is a word in the price column.
    const QByteArray badPrice = workbookOf({QStringLiteral("Стены")},
        {header() + "<row r=\"2\">" + inlineCell("B2", QStringLiteral("Штукатурка"))
            + inlineCell("F2", QStringLiteral("сто")) + "</row>"},
        QByteArray());
    // A readable workbook with no work in it, which "replace" must refuse instead of clearing the
    // catalogue.
    const QByteArray headerOnly = workbookOf({QStringLiteral("Стены")}, {header()}, QByteArray());
    // The first work is correct and the second is not, so the case also shows that nothing is
    // stored from the part that could be read.
    const QByteArray badValue = R"({"works":[{"title":"Грунтование","uuid":"w-1","price":10.0},)"
                                R"({"title":"Шпаклёвка","uuid":"w-2","price":"abc"}],"applicabilities":[]})";
    // The root is a plain list of works, a form the import also takes. The fault lies deep inside
    // a norm, and the message has to give the full path to it.
    const QByteArray badNorm
        = R"([{"title":"Грунтование","uuid":"w-1","materials":[)"
          R"({"consumption":0.1,"unit":1.0,"settingMaterialObject":{"title":"Грунт","price":[]}}]}])";
    // An empty list of named parts means the message just has to be there; its wording is not
    // checked.
    struct Case {
        const char* name;
        Format format;
        const char* mode;
        QByteArray bytes;
        QStringList named = {}; // what the message must name
    };
    // "replace" is refused when the file yields no work, whether its list is empty or holds
    // nothing readable. An unknown mode ends in an error too, not in some default mode.
    const std::vector<Case> cases {
        {"one malformed value", Format::Json, "replace", badValue, {"№ 2", "«Шпаклёвка»", "\"price\"", "«abc»"}},
        {"a malformed norm material", Format::Json, "merge", badNorm,
            {"«Грунтование»", "\"materials[0].settingMaterialObject.price\""}},
        {"not UTF-8", Format::Json, "insert", QByteArray("[{\"title\":\"\xff\xfe\"}]")},
        {"not JSON", Format::Json, "insert", QByteArray("{\"works\": [")},
        {"number root", Format::Json, "insert", QByteArray("42")},
        {"object without works", Format::Json, "insert", QByteArray("{\"applicabilities\":[]}")},
        {"replace with no work", Format::Json, "replace", QByteArray("[]")},
        {"replace with no readable work", Format::Json, "replace", QByteArray("[1, {\"title\": 5}]")},
        {"not a zip", Format::Excel, "insert", QByteArray("PK but not really")},
        {"malformed price", Format::Excel, "merge", badPrice, {"«Штукатурка»", "F2", "«сто»"}},
        {"replace with an empty sheet", Format::Excel, "replace", headerOnly},
        {"unknown mode", Format::Json, "wipe", QByteArray("[]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QStringLiteral("bad.") + (c.format == Format::Json ? "json" : "xlsx"), c.bytes);
        const auto states = importFrom(c.format, QString::fromLatin1(c.mode), path);
        // The busy display closes and the sections are sent before the error, so the screen is
        // usable again when the message appears.
        EXPECT_EQ(ending(states),
            (QStringList {QStringLiteral("close"), QStringLiteral("sections"), QStringLiteral("error")}));
        const auto* error = find<SettingWorkErrorState>(states);
        ASSERT_TRUE(error);
        // Tells an import's error from one raised by another operation of the same holder.
        EXPECT_EQ(error->operation, QStringLiteral("import"));
        EXPECT_FALSE(error->message.isEmpty());
        for (const QString& part : c.named)
            EXPECT_TRUE(error->message.contains(part)) << error->message.toStdString();
        EXPECT_EQ(everything(), before);
    }
    // A cancelled dialog ends quietly.
    const auto states = importFrom(Format::Json, QStringLiteral("replace"), std::nullopt);
    EXPECT_EQ(
        ending(states), (QStringList {QStringLiteral("close"), QStringLiteral("done"), QStringLiteral("sections")}));
    EXPECT_EQ(everything(), before);
}

// A write that fails half way (here the first member row) leaves the catalogue as it
// was, also after "replace" cleared it in the same transaction.
TEST_F(Exchange, FailingWriteRollsTheWholeImportBack)
{
    seedCatalogue();
    // Exported before the trigger exists, so the file is valid and the failure can only come from
    // writing.
    const QString path = exportTo(Format::Json, QStringLiteral("works.json"));
    const QStringList before = everything();
    // The abort undoes just the refused statement. The cleared tables and the rows already written
    // come back only if the whole import runs in one transaction that is rolled back.
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON SettingWorkGroup BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const auto states = importFrom(Format::Json, QStringLiteral("replace"), path);
    // Dropped before the checks, so nothing after this point is refused by it.
    exec(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(
        ending(states), (QStringList {QStringLiteral("close"), QStringLiteral("sections"), QStringLiteral("error")}));
    EXPECT_EQ(everything(), before);
}

// Two imports sent at once run one after the other: the second sees what the first
// wrote, so a work new to the catalogue is created once.
TEST_F(Exchange, ImportsRunOneAtATime)
{
    addSection(QStringLiteral("s"), 1, QStringLiteral("Стены"));
    // Both files describe the same work with the uuid w-new, so all three imports compete to
    // create it.
    const QString json = writeFile(QStringLiteral("one.json"),
        R"([{"title":"Новая","type":0,"applicability":0,"applicability_uuid":"s","uuid":"w-new","price":1.0}])");
    const QString xlsx = writeFile(QStringLiteral("one.xlsx"),
        workbookOf({QStringLiteral("Стены")},
            {header() + "<row r=\"2\">" + inlineCell("B2", QStringLiteral("Новая"))
                + inlineCell("J2", QStringLiteral("w-new")) + "</row>"},
            QByteArray()));
    const std::size_t from = recorder->states.size();
    // One answer for each dialog, in the order the events are sent.
    openDialog->queued = {json, json, xlsx};
    // The three events go out without waiting in between, so the later ones arrive while the first
    // may still be running.
    bloc->add(SettingWorkImportWorksEvent {QStringLiteral("insert")});
    bloc->add(SettingWorkImportWorksEvent {QStringLiteral("insert")});
    bloc->add(SettingWorkImportExcelWorksEvent {QStringLiteral("insert")});
    // Each import ends with one sections state, so three of them after the starting index mean
    // that all have finished. The count is made anew at each poll.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int ends = 0;
            for (std::size_t i = from; i < recorder->states.size(); ++i)
                ends += std::holds_alternative<SettingWorkApplicabilitiesInitState>(recorder->states[i]) ? 1 : 0;
            return ends == 3;
        },
        20000));
    // A single row: had two imports planned at the same time, both would have found the catalogue
    // empty and created the work.
    EXPECT_EQ(column(QStringLiteral("SELECT uuid FROM SettingWork")), QStringList {QStringLiteral("w-new")});
    // The dialogs opened in the order the events were sent, each asking for its own file type.
    EXPECT_EQ(openDialog->suffixes,
        (QList<QStringList> {{QStringLiteral("json")}, {QStringLiteral("json")}, {QStringLiteral("xlsx")}}));
    EXPECT_FALSE(recorder->has<SettingWorkErrorState>());
}

// Norm materials match by uuid, then by title ignoring case (never an empty one);
// members by equal title, type and section; a uuid met twice is read once.
TEST_F(Exchange, JsonImportMatchesMaterialsAndMembers)
{
    addSection(QStringLiteral("s"), 1, QStringLiteral("Стены"));
    addMaterial(QStringLiteral("m-glue"), QStringLiteral("Клей"), QStringLiteral("кг"), 1.0);
    // A stored material without a title is there to show that a norm material without a title is
    // not matched to it.
    addMaterial(QStringLiteral("m-blank"), QString(), QStringLiteral("кг"), 1.0);
    // The unit and price differ from the stored glue's, so a match must not be mistaken for a new
    // material.
    const auto material = [](const char* uuid, const char* title) {
        return Json {{"title", title}, {"uuid", uuid}, {"unit", "шт"}, {"price", 2.0}};
    };
    const auto norm = [](Json material, double consumption) {
        return Json {
            {"consumption", consumption}, {"unit", 1.0}, {"uuid", nullptr}, {"settingMaterialObject", material}};
    };
    // The uuid of the member is empty, which leaves title, type and section as the means of
    // finding the work.
    const auto member = [](const char* title) {
        return Json {{"uuid", ""}, {"settingWorkObj", {{"title", title}, {"type", 0}, {"applicability_uuid", "s"}}}};
    };
    Json works = Json::array();
    // The first norm matches glue by uuid despite its other title, the second by title in
    // capitals. The third has an empty title and the fourth a new one, so each makes a material.
    // The fifth names no material and is dropped: five norms in the file, four stored.
    works.push_back({{"title", "Работа 1"}, {"type", 0}, {"applicability_uuid", "s"}, {"uuid", "w-1"},
        {"materials",
            {norm(material("m-glue", "Другое"), 1.0), norm(material("x-1", "КЛЕЙ"), 2.0),
                norm(material("x-2", ""), 3.0), norm(material("x-3", "Новый"), 4.0), Json {{"consumption", 1.0}}}}});
    // Repeats the uuid w-1 under another title; the first entry stands and this one leaves no
    // trace.
    works.push_back({{"title", "Повтор"}, {"type", 0}, {"applicability_uuid", "s"}, {"uuid", "w-1"}});
    // Names in lower case the material that the previous work brought in, so materials made during
    // the import must be found by later norms as well.
    works.push_back({{"title", "Работа 2"}, {"type", 0}, {"applicability_uuid", "s"}, {"uuid", "w-2"},
        {"materials", {norm(material("x-4", "новый"), 5.0)}}});
    // "Работа" is only the beginning of the other titles and must match nothing, so two of the
    // three members remain.
    works.push_back({{"title", "Группа"}, {"type", 0}, {"isGroup", 1}, {"applicability_uuid", "s"}, {"uuid", "g-1"},
        {"groups", {member("Работа 1"), member("Работа"), member("Работа 2")}}});
    const QString path = writeFile(QStringLiteral("match.json"), QByteArray::fromStdString(works.dump()));

    const auto states = importFrom(Format::Json, QStringLiteral("insert"), path);
    EXPECT_FALSE(find<SettingWorkErrorState>(states));
    EXPECT_EQ(catalogue(),
        (QStringList {
            QStringLiteral("g-1|Группа|0|s|0|0|0|1|0|2 norms[] members[w-1,w-2]"),
            QStringLiteral(
                "w-1|Работа 1|0|s|0|0|0|0|4|0 norms[Клей 1.0/1.0,Клей 2.0/1.0, 3.0/1.0,Новый 4.0/1.0] members[]"),
            QStringLiteral("w-2|Работа 2|0|s|0|0|0|0|1|0 norms[Новый 5.0/1.0] members[]"),
        }));
    // Two were stored and two were made, the untitled one and "Новый"; a missed match would raise
    // the number.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SettingMaterial")).toInt(), 4);
    // The materials the import made go up with the next sync; the ones it only named
    // stay as they were.
    EXPECT_EQ(column(QStringLiteral("SELECT title || ':' || isEdited || ':v' || COALESCE(version, 0) "
                                    "FROM SettingMaterial ORDER BY id")),
        (QStringList {QStringLiteral("Клей:0:v0"), QStringLiteral(":0:v0"), QStringLiteral(":1:v1"),
            QStringLiteral("Новый:1:v1")}));
    // New materials need a uuid of their own, as they are sent with the next sync.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SettingMaterial WHERE uuid IS NULL OR uuid = ''")).toInt(), 0);
}

// A workbook made by hand: shared strings with rich runs, inline strings, an empty
// row, comma decimals, a bad link and a sheet that names no section.
TEST_F(Exchange, WorkbookImportReadsHandMadeSheetsByTheirRowNumbers)
{
    addSection(QStringLiteral("s-walls"), 1, QStringLiteral("Стены"));
    // Text 0 is split into two runs that must be joined into "Штукатурка"; text 1 is the "Да" that
    // marks a group.
    const QByteArray shared = "<si><r><t>Шту</t></r><r><rPr><b/></rPr><t>катурка</t></r></si><si><t>Да</t></si>";
    // Row 3 is missing, so links must go by row number and not by position. The group in row 4
    // links to row 2, to "x" and to the absent row 3, of which just the first holds. Row 5 has its
    // price and consumption as texts with a comma, which are accepted there, and a second norm
    // that points to a material row that does not exist.
    const QByteArray walls = header() + "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c><c r=\"F2\"><v>100</v></c>"
        + inlineCell("J2", QStringLiteral("w-plaster")) + "</row>" + "<row r=\"4\">"
        + inlineCell("B4", QStringLiteral("Комплекс")) + "<c r=\"E4\" t=\"s\"><v>1</v></c>"
        + inlineCell("J4", QStringLiteral("g-1")) + inlineCell("K4", QStringLiteral("Работа: 2"))
        + inlineCell("L4", QStringLiteral("Работа: x")) + inlineCell("M4", QStringLiteral("Работа: 3")) + "</row>"
        + "<row r=\"5\">" + inlineCell("A5", QStringLiteral("Демонтаж")) + inlineCell("B5", QStringLiteral("Снятие"))
        + inlineCell("F5", QStringLiteral("12,5")) + inlineCell("J5", QStringLiteral("w-strip"))
        + inlineCell("K5", QStringLiteral("Материал: 2, Расход: 1,5/1"))
        + inlineCell("L5", QStringLiteral("Материал: 9, Расход: 1/1")) + "</row>";
    // The sheet's name matches no section, yet its work is imported, with an empty section uuid.
    const QByteArray stray = header() + "<row r=\"2\">" + inlineCell("B2", QStringLiteral("Сирота"))
        + inlineCell("J2", QStringLiteral("w-stray")) + "</row>";
    // Has no heading row; materials are read from row 2 on. Row 3 has a unit but no title and
    // makes no material.
    const QByteArray materials = "<row r=\"2\">" + inlineCell("A2", QStringLiteral("Клей"))
        + inlineCell("B2", QStringLiteral("кг")) + "<c r=\"C2\"><v>7.25</v></c></row><row r=\"3\">"
        + inlineCell("B3", QStringLiteral("без названия")) + "</row>";
    const QString path = writeFile(QStringLiteral("hand.xlsx"),
        workbookOf({QStringLiteral("Стены"), QStringLiteral("Чужой"), QStringLiteral("Материалы")},
            {walls, stray, materials}, shared));

    const auto states = importFrom(Format::Excel, QStringLiteral("replace"), path);
    EXPECT_FALSE(find<SettingWorkErrorState>(states));
    // Follows from the rows above: the group keeps one member, 12,5 becomes 12.5, and 1,5/1 is
    // stored as 1.5/1.0. Group g-1 counts one work, so dropped links are not counted.
    EXPECT_EQ(catalogue(),
        (QStringList {
            QStringLiteral("g-1|Комплекс|0|s-walls|0|0|0|1|0|1 norms[] members[w-plaster]"),
            QStringLiteral("w-plaster|Штукатурка|0|s-walls|0|100|0|0|0|0 norms[] members[]"),
            QStringLiteral("w-stray|Сирота|0||0|0|0|0|0|0 norms[] members[]"),
            QStringLiteral("w-strip|Снятие|1|s-walls|0|12.5|0|0|1|0 norms[Клей 1.5/1.0] members[]"),
        }));
    EXPECT_EQ(column(QStringLiteral("SELECT title || '|' || price || '|' || isEdited FROM SettingMaterial")),
        QStringList {QStringLiteral("Клей|7.25|1")});
}

// A room whose lines name catalogue works, driven through the room editor.
class RoomAfterImport : public Exchange {
protected:
    void SetUp() override
    {
        // Builds the database and the holder that the rest of this method uses.
        Exchange::SetUp();
        seedCatalogue();
        ASSERT_TRUE(recorder->waitFor<SettingWorkApplicabilitiesInitState>(
            (bloc->add(SettingWorkApplicabilitiesInitEvent {}), recorder->states.size())));
        ProjectFields p;
        p.title = QStringLiteral("Flat");
        ProjectEntity project(p);
        // The rooms below are opened by this id, so the project has to be stored first.
        projectId = TestAwait::await(ProjectRepository(*provider).insertProject(project));
    }

    // Waits until the room holder is idle, so each event acts on the result of the one before. A
    // failed assertion in here leaves this helper but not the calling test.
    void send(RoomEditBloc& room, RoomEditEvent event)
    {
        room.add(std::move(event));
        ASSERT_TRUE(TestAwait::idle(room));
    }
    // The entity is read from the database, so a room line gets the id the work has at that
    // moment. The uuid must belong to a stored work, as the result is dereferenced without a
    // check.
    SettingWorkEntity stored(const char* uuid)
    {
        const qint64 id
            = value(QStringLiteral("SELECT id FROM SettingWork WHERE uuid = ?"), {QString::fromLatin1(uuid)})
                  .toLongLong();
        return *TestAwait::await(SettingWorkRepository(*provider).getById(id));
    }

    // A room of 4 x 3 x 2.5 with plastering (by wall area: 35) and a screed of 12,
    // saved: glue 35 x 1.5 + 12 x 3 = 88.5, primer 35 x 0.2 / 2 = 3.5.
    qint64 makeRoom()
    {
        // The wall area is the perimeter times the height: 2 x (4 + 3) x 2.5 = 35.
        auto room = makeStateHolder<RoomEditBloc>(*provider);
        send(*room, RoomEditInitEvent {projectId, std::nullopt});
        send(*room, RoomEditTitleEvent {QStringLiteral("Hall")});
        send(*room, rectangle(4, 3, 2.5));
        // The walls section has a calc that names wall_area, so this line follows the room's size.
        // The floor section has none, so the screed below stays at the 12 given here.
        send(*room, RoomEditWorkAddEvent {stored("w-plaster"), 1, 100, 1});
        send(*room, RoomEditWorkAddEvent {stored("w-screed"), 1, 300.25, 12});
        send(*room, RoomEditCalculateEvent {});
        send(*room, RoomEditSaveEvent {});
        // Falls back to 0 if the room got no id on saving; the queries by room would then find no
        // lines and the first comparison fails.
        return room->room()->id.value_or(0);
    }
    // Opens the room, makes it 5 x 3 x 2.5 (walls 40) and saves.
    void resize(qint64 roomId)
    {
        // A new holder loads the room from the database, so it works with the lines as they stand
        // after the import and not with remembered ones.
        auto room = makeStateHolder<RoomEditBloc>(*provider);
        send(*room, RoomEditInitEvent {projectId, roomId});
        // Walls become 2 x (5 + 3) x 2.5 = 40. No calculate event follows, so the change of size
        // itself has to trigger the recount.
        send(*room, rectangle(5, 3, 2.5));
        send(*room, RoomEditSaveEvent {});
        EXPECT_TRUE(std::holds_alternative<RoomEditSaveState>(room->state()));
    }
    QStringList works(qint64 roomId)
    {
        // Reads the stored lines in the order they were added, plaster before screed.
        return column(QStringLiteral("SELECT title || ' ' || count FROM Work WHERE room = ? ORDER BY id"), {roomId});
    }
    QStringList materials(qint64 roomId)
    {
        return column(
            QStringLiteral("SELECT title || ' ' || count FROM Material WHERE room = ? ORDER BY id"), {roomId});
    }

    qint64 projectId = 0;
};

// The program's own export imported in "replace" keeps every room line linked to its
// catalogue work, so the next change of size recounts works and materials.
TEST_F(RoomAfterImport, ReplaceKeepsRoomLinesLinkedToTheirWorks)
{
    // The second pass starts from the catalogue that the first pass imported, so the links must
    // also hold after two replacements.
    for (const Format format : {Format::Json, Format::Excel}) {
        SCOPED_TRACE(format == Format::Json ? "json" : "xlsx");
        exec(QStringLiteral("DELETE FROM Work"));
        exec(QStringLiteral("DELETE FROM Material"));
        const qint64 roomId = makeRoom();
        // Stops here if the starting amounts are off, since the recounted ones would then prove
        // nothing.
        ASSERT_EQ(materials(roomId), (QStringList {QStringLiteral("Клей 88.5"), QStringLiteral("Грунт 3.5")}));
        const QString path
            = exportTo(format, format == Format::Json ? QStringLiteral("w.json") : QStringLiteral("w.xlsx"));
        const auto states = importFrom(format, QStringLiteral("replace"), path);
        ASSERT_FALSE(find<SettingWorkErrorState>(states));

        resize(roomId);
        EXPECT_EQ(works(roomId), (QStringList {QStringLiteral("Штукатурка 40.0"), QStringLiteral("Стяжка 12.0")}));
        // Glue is 40 x 1.5 + 12 x 3 = 96 and primer 40 x 0.2 / 2 = 4. Unlinked lines would have
        // kept 88.5 and 3.5.
        EXPECT_EQ(materials(roomId), (QStringList {QStringLiteral("Клей 96.0"), QStringLiteral("Грунт 4.0")}));
    }
}

// A file that really lacks a work a room uses: that line keeps its quantity, and the
// material amounts it brought stay beside what the remaining works now need.
TEST_F(RoomAfterImport, AWorkTheFileDropsLeavesItsRoomMaterialsInPlace)
{
    const qint64 roomId = makeRoom();
    Json file = Json::parse(readAll(exportTo(Format::Json, QStringLiteral("w.json"))).toStdString());
    Json kept = Json::array();
    // Leaves the plaster out of the list of works and nothing else; the group's member entry for
    // it stays in the file.
    for (const Json& work : file["works"])
        if (work["uuid"] != "w-plaster")
            kept.push_back(work);
    file["works"] = kept;
    const auto states = importFrom(Format::Json, QStringLiteral("replace"),
        writeFile(QStringLiteral("less.json"), QByteArray::fromStdString(file.dump())));
    ASSERT_FALSE(find<SettingWorkErrorState>(states));
    // Confirms that the work is really gone before the room is changed.
    ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SettingWork WHERE uuid = 'w-plaster'")).toInt(), 0);

    resize(roomId);
    // The plaster line has no catalogue work to calculate from, so it stays at 35 although the
    // walls are now 40.
    EXPECT_EQ(works(roomId), (QStringList {QStringLiteral("Штукатурка 35.0"), QStringLiteral("Стяжка 12.0")}));
    // The screed alone needs 12 x 3 = 36 of glue. The 88.5 shows that the plaster's 52.5 is still
    // counted, and the primer stays although no remaining work uses it.
    EXPECT_EQ(materials(roomId), (QStringList {QStringLiteral("Клей 88.5"), QStringLiteral("Грунт 3.5")}));
}

TEST(WorksXlsxFile, SheetNamesAreValidAndDistinct)
{
    struct Case {
        QStringList titles;
        QStringList names;
    };
    // Longer than the 31 characters a sheet name may have.
    const QString longTitle(40, QLatin1Char('x'));
    // Each forbidden character turns into an underscore. A numbered name is shortened to make room
    // for its suffix: 27 letters and " (2)" are again 31. Quotes at the ends are removed before
    // names are compared, so 'Списки' meets the program's own sheet and is numbered. An empty
    // title becomes a single underscore.
    const std::vector<Case> cases {
        {{QStringLiteral("Стены/потолки: [черновые]?")}, {QStringLiteral("Стены_потолки_ _черновые__")}},
        {{longTitle, longTitle},
            {QString(31, QLatin1Char('x')), QString(27, QLatin1Char('x')) + QStringLiteral(" (2)")}},
        {{QStringLiteral("Пол"), QStringLiteral("пол"), QStringLiteral("Материалы")},
            {QStringLiteral("Пол"), QStringLiteral("пол (2)"), QStringLiteral("Материалы (2)")}},
        {{QString(), QStringLiteral("'Списки'")}, {QStringLiteral("_"), QStringLiteral("Списки (2)")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorksXlsxFile::sheetNames(c.titles), c.names) << c.titles.join(QLatin1Char(',')).toStdString();
}

TEST(XlsxReader, RefusesArchivesOverItsCaps)
{
    const QByteArray book = workbookOf({QStringLiteral("A")}, {header()}, QByteArray());
    // Shows that the book passes the default limits, so the refusals below come from the lowered
    // ones.
    EXPECT_NO_THROW(XlsxReader::read(book));
    // A book needs at least its workbook, its relations and one sheet, which is already more than
    // two entries.
    EXPECT_THROW(XlsxReader::read(book, XlsxReader::Limits {.maxEntries = 2}), XlsxReadError);
    // The workbook part and the sheet together unpack to more than 100 bytes.
    EXPECT_THROW(XlsxReader::read(book, XlsxReader::Limits {.maxUnpackedBytes = 100}), XlsxReadError);
}

// A number cell holds a number as the file format writes it; anything else (a decimal
// comma, grouping, words) is refused, as the spreadsheet programs refuse it. Text,
// shared-text and error cells keep their texts.
TEST(XlsxReader, ReadsANumberCellOnlyAsTheFileFormatWritesIt)
{
    struct Case {
        QByteArray cell; // in row 2 of the sheet
        const char* read; // nullptr: refused
    };
    // A number needs a digit on at least one side of the point, so ".5" and "5." pass and "." does
    // not; "1e" lacks its exponent. The stored result of a formula follows the same rule unless
    // the cell is marked as text.
    const Case cases[] = {
        {"<c r=\"F2\"><v>36.2</v></c>", "36.2"},
        {"<c r=\"F2\" t=\"n\"><v>-1.5E-3</v></c>", "-1.5E-3"},
        {"<c r=\"F2\"><v>+7</v></c>", "+7"},
        {"<c r=\"F2\"><v>.5</v></c>", ".5"},
        {"<c r=\"F2\"><v>5.</v></c>", "5."},
        {"<c r=\"F2\"><f>A1*2</f><v>12.75</v></c>", "12.75"},
        {"<c r=\"F2\" t=\"str\"><f>A1</f><v>36,2</v></c>", "36,2"},
        {"<c r=\"F2\" t=\"e\"><v>#DIV/0!</v></c>", "#DIV/0!"},
        {"<c r=\"F2\" t=\"inlineStr\"><is><t>36,2</t></is></c>", "36,2"},
        {"<c r=\"F2\"><v>36,2</v></c>", nullptr},
        {"<c r=\"F2\" t=\"n\"><v>1 000</v></c>", nullptr},
        {"<c r=\"F2\"><f>A1*2</f><v>12,75</v></c>", nullptr},
        {"<c r=\"F2\"><v>сто</v></c>", nullptr},
        {"<c r=\"F2\"><v>1e</v></c>", nullptr},
        {"<c r=\"F2\"><v>.</v></c>", nullptr},
        {"<c r=\"F2\"><v>--1</v></c>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell.toStdString());
        const QByteArray book
            = workbookOf({QStringLiteral("Стены")}, {"<row r=\"2\">" + c.cell + "</row>"}, QByteArray());
        // Both outcomes are checked: reading without an error fails a case marked as refused, and
        // an error fails a case that has an expected text.
        try {
            const QList<XlsxReader::Sheet> sheets = XlsxReader::read(book);
            ASSERT_TRUE(c.read) << "read as " << sheets.value(0).cell(2, 5).toStdString();
            // The cell text is kept as written, so "+7" and "5." are not normalised. value(0)
            // gives an empty sheet if none was read, where indexing would be undefined.
            EXPECT_EQ(sheets.value(0).cell(2, 5), QString::fromUtf8(c.read));
        } catch (const XlsxReadError& e) {
            ASSERT_FALSE(c.read) << e.what();
            EXPECT_EQ(e.fault, XlsxReadError::Fault::NotANumber);
            // The place is given as sheet and cell, the same words that open the message shown to
            // the user.
            EXPECT_EQ(e.where, QStringLiteral("Стены, F2"));
        }
    }
}
