// Damaged and hostile input of every kind the program reads from outside: each case
// ends in the error its reader gives, never in a crash, a hang or a value written
// back as it came. The cases are the ones the fuzz targets found, made here.
#include "fuzz_inputs.h"
#include "hostile_json.h"
#include "interface_language_scope.h"
#include "workbook_bytes.h"

#include "core/exchange/xlsx_reader.h"
#include "data/internet_storage_impl/tarvik_repository_impl.h"
#include "ground/outline_data.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace {

// Feeds hand-made damaged input to the program's readers and checks the error each one gives. The
// small builders at the top paste JSON and sheet XML together as bytes, so the text can be as
// deep, long or out of range as a case needs. A table then pairs each input with a reader and a
// part of its error, and one loop runs them all. Later tests look at server error messages,
// workbook caps and the measures of an ordinary room. The last one replays the stored seed corpus
// through the same reader functions.
QByteArray repeat(const char* text, int times)
{
    return QByteArray(text).repeated(times);
}

// Depth 2 around "x" gives [["x"]]. The brackets balance, so the text is valid JSON and only its
// depth can be the reason to refuse it.
QByteArray nestedArrays(int depth, const QByteArray& inner = {})
{
    return repeat("[", depth) + inner + repeat("]", depth);
}

// Both arguments are pasted in as raw JSON, which lets a case put a broken or far too deep value
// where the corner list belongs.
QByteArray outlineOf(const QByteArray& points, const QByteArray& walls = "[]")
{
    return R"({"points":)" + points + R"(,"walls":)" + walls + "}";
}

// Coordinates are in centimetres: 400 by 500 is the room of 4 x 5 m that is measured further down.
QByteArray square()
{
    return R"([{"x":0,"y":0},{"x":400,"y":0},{"x":400,"y":500},{"x":0,"y":500}])";
}

// Corners zig-zagging across a kilometre: every wall within bounds, together 30 km.
QByteArray zigZag()
{
    QByteArray points = "[";
    // x jumps between 0 and 99990 while y grows by 10, so each wall is just under 1 km (999.9 m).
    // The closing wall from the last corner (99990, 290) back to (0, 0) is as long, which makes 30
    // walls of 999.9 m, about 29 997 m in all: only the limit on the total can refuse it.
    for (int i = 0; i < 30; ++i)
        points += (i ? "," : "") + QByteArray(R"({"x":)") + QByteArray::number((i % 2) * 99990) + R"(,"y":)"
            + QByteArray::number(i * 10) + "}";
    return points + "]";
}

// x runs from 0 to 99 and starts again, so corner 100 lies on corner 0. Staying this close to the
// origin keeps the distance limits out of play and leaves the number of corners as the fault.
QByteArray corners(int count)
{
    QByteArray points = "[";
    for (int i = 0; i < count; ++i)
        points += (i ? "," : "") + QByteArray(R"({"x":)") + QByteArray::number(i % 100) + R"(,"y":0})";
    return points + "]";
}

// The text sits inside the cell (inlineStr), so a sheet built from these needs no shared strings.
// Neither argument is escaped: pass no markup characters.
QByteArray cell(const char* reference, const char* text)
{
    return QByteArray("<c r=\"") + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

using Reader = std::function<std::optional<std::string>(const QByteArray&)>;

// One row of the table below. The reader returns an empty optional when the input was read and the
// error text when it was refused; an exception that escapes it is a failure of its own.
struct Case {
    const char* name;
    Reader reader;
    QByteArray input;
    const char* error; // part of the reader's error; nullptr: read
};

TEST(HostileInput, EachCaseEndsInItsReadersError)
{
    // The catalogue and workbook errors are compared with Russian text, so the interface language
    // has to be set before the first reader runs and stay set until the loop ends.
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    // Many inputs sit just past one limit and inside the others, so the expected text proves which
    // check refused them. A sheet ends at row 1048576 and column XFD, the 16384th: XFE1 is one
    // column too far, and so is the last of 16385 cells without references. The wall from x =
    // -60000 to 60000 has both ends 600 m from the origin, inside the 1 km limit, yet is 1.2 km
    // long. The cases with nullptr guard the other side: input at or within the limits must still
    // be read.
    const std::vector<Case> cases {
        // Works catalogue files.
        {"groups nested 5 000 deep", FuzzInputs::worksJson, nestedGroups(5000), "не является документом JSON"},
        {"a section title of 100 000 nested lists", FuzzInputs::worksJson,
            R"({"works":[],"applicabilities":[{"uuid":"s","title":)" + nestedArrays(100000) + "}]}",
            "не является документом JSON"},
        {"a section title that is a list", FuzzInputs::worksJson,
            R"({"works":[{"title":"w"}],"applicabilities":[{"uuid":"s","title":["Стены"]}]})",
            "Применимость s в файле: значение «title» не является текстом"},
        {"a section calc that is an object", FuzzInputs::worksJson,
            R"({"works":[{"title":"w"}],"applicabilities":[{"uuid":"s","calc":{"1":"floor"}}]})",
            "значение «calc» не является текстом"},
        {"a section uuid that is a number", FuzzInputs::worksJson,
            R"({"works":[{"title":"w"}],"applicabilities":[{"uuid":7}]})", "Применимость № 1 в файле: значение «uuid»"},
        {"groups nested 20 deep", FuzzInputs::worksJson, nestedGroups(20), nullptr},
        // Workbooks.
        {"a row numbered 2147483647, then one without a number", FuzzInputs::worksWorkbook,
            QByteArray(R"(<row r="2147483647">)" + cell("B1", "a") + "</row><row>" + cell("B1", "b") + "</row>"),
            "строка с номером больше 1048576"},
        {"a row past the last row", FuzzInputs::worksWorkbook,
            QByteArray(R"(<row r="1048577">)" + cell("B1", "a") + "</row>"), "строка с номером больше 1048576"},
        {"a column past the last column", FuzzInputs::worksWorkbook,
            QByteArray(R"(<row r="1">)" + cell("XFE1", "a") + "</row>"), "правее столбца XFD"},
        {"cells without references past the last column", FuzzInputs::worksWorkbook,
            QByteArray("<row>" + repeat(R"(<c t="inlineStr"><is><t>a</t></is></c>)", 16385) + "</row>"),
            "правее столбца XFD"},
        {"the last row and column", FuzzInputs::worksWorkbook,
            QByteArray(R"(<row r="1">)" + cell("B1", "Наименование") + R"(</row><row r="1048576">)"
                + cell("B1048576", "Штукатурка") + cell("XFD1048576", "a") + "</row>"),
            nullptr},
        // Zip archives.
        {"not an archive", FuzzInputs::zip, "PK\x05\x06 but no more", "not a zip archive"},
        {"an entry larger than its cap", FuzzInputs::zip,
            zipParts({{QStringLiteral("big"), QByteArray(17 * 1024 * 1024, 'a')}}), "too large when unpacked"},
        // Outline data.
        {"a coordinate of 2.2e107", FuzzInputs::outline,
            outlineOf(R"([{"x":0,"y":0},{"x":2.2e107,"y":0},{"x":0,"y":100}])"), "farther than 1 km out"},
        {"a wall of 10 000 km", FuzzInputs::outline, outlineOf(R"([{"x":0,"y":0},{"x":1e9,"y":0},{"x":1e9,"y":100}])"),
            "farther than 1 km out"},
        {"a wall across two kilometres", FuzzInputs::outline,
            outlineOf(R"([{"x":-60000,"y":0},{"x":60000,"y":0},{"x":0,"y":100}])"), "longer than 1 km"},
        {"a bow of 10 000 km", FuzzInputs::outline, outlineOf(square(), R"([{"wallId":1,"radius":1e9}])"),
            "bows more than 1 km"},
        {"walls running 30 km", FuzzInputs::outline, outlineOf(zigZag()), "longer than 20 km"},
        {"20 000 corners", FuzzInputs::outline, outlineOf(corners(20000)), "more than 10000 corners"},
        {"points nested 100 000 deep", FuzzInputs::outline, outlineOf(nestedArrays(100000)), "nested deeper"},
        {"a room of 4 x 5 m with a bowed wall", FuzzInputs::outline,
            outlineOf(square(), R"([{"wallId":1,"radius":50}])"), nullptr},
        // Server answers and pages.
        {"an answer of 100 000 nested lists", FuzzInputs::serverAnswer, R"({"errors":)" + nestedArrays(100000) + "}",
            "FormatException"},
        {"a page of 100 000 nested lists", FuzzInputs::wirePage, nestedArrays(100000), "nested deeper"},
        {"a record holding 100 000 nested lists", FuzzInputs::wirePage,
            R"([{"uuid":"p","name":)" + nestedArrays(100000) + "}]", "nested deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> error;
        // An ASSERT leaves the whole test, so an escaped exception also skips the cases after it;
        // the trace names the one that failed.
        ASSERT_NO_THROW(error = c.reader(c.input));
        if (!c.error) {
            // The streamed value is evaluated only when the check fails, that is when an error is
            // present, so the empty optional is not dereferenced.
            EXPECT_FALSE(error) << *error;
            continue;
        }
        // Has to be an ASSERT: the next line dereferences the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(error);
        EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    }
}

// The error message of a refused request: a deep "errors" value is no message.
TEST(HostileInput, ServerErrorMessagesSurviveDeepValues)
{
    struct MessageCase {
        const char* name;
        QByteArray body;
        QString message;
    };
    const QByteArray deep = R"({"errors":)" + nestedArrays(100000, "\"x\"") + "}";
    // The cases pin the order of choice: a "message" wins over "errors", the first entry of
    // "errors" is used as text or as its compact JSON, and a value too deep to read falls back to
    // the status and the whole body, "422 " and then the text as it came.
    const MessageCase cases[] = {
        {"errors of 100 000 nested lists", deep, QStringLiteral("422 ") + QString::fromUtf8(deep)},
        {"a text", R"({"errors":["Телефон занят"]})", QStringLiteral("Телефон занят")},
        {"an object", R"({"errors":[{"phone":"taken"}]})", QStringLiteral(R"({"phone":"taken"})")},
        {"a message first", R"({"message":"Нет доступа","errors":[[[1]]]})", QStringLiteral("Нет доступа")},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.body);
        EXPECT_EQ(TarvikRepositoryImpl::extractErrorMessage({422, c.body, text}), c.message);
    }
    // The same deep text must end in ClientError here as well, the one exception type these
    // parsers are expected to throw for a bad answer.
    EXPECT_THROW(TarvikRepositoryImpl::parseMaxAuthSession(QString::fromUtf8(deep)), ClientError);
    // A value kept and sent back is text (or a number), never a list written out as its JSON.
    EXPECT_THROW(TarvikRepositoryImpl::parseMaxAuthSession(QStringLiteral(R"({"session_id":[["s"]]})")), ClientError);
    EXPECT_THROW(
        TarvikRepositoryImpl::parseMaxFallbackSms(QStringLiteral(R"({"sms":{"session_id":{"a":1}}})")), ClientError);
    EXPECT_EQ(TarvikRepositoryImpl::parseMaxAuthSession(QStringLiteral(R"({"session_id":17})")).sessionId,
        QStringLiteral("17"));
}

// The caps on rows and cells; the error names the sheet and the cap.
TEST(HostileInput, WorkbookCapsOnRowsAndCells)
{
    // Four rows of two cells: 8 cells a sheet and 16 in the book of two sheets. The caps below lie
    // exactly on these counts or one under them.
    QByteArray rows;
    for (int r = 1; r <= 4; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\">" + cell(("A" + std::to_string(r)).c_str(), "a")
            + cell(("B" + std::to_string(r)).c_str(), "b") + "</row>";
    const QByteArray one = workbookOf({QStringLiteral("Стены")}, {rows}, QByteArray());
    const QByteArray two = workbookOf({QStringLiteral("A"), QStringLiteral("B")}, {rows, rows}, QByteArray());
    // The sheet is empty and the book holds 9 shared strings, so a cap of 8 cells can be passed
    // only if shared strings count towards it.
    const QByteArray shared = workbookOf({QStringLiteral("A")}, {QByteArray()}, repeat("<si><t>s</t></si>", 9));
    struct CapCase {
        const char* name;
        QByteArray book;
        XlsxReader::Limits limits;
        const char* error; // nullptr: read
    };
    // Each case names a single cap and leaves the others at their defaults, so a refusal can come
    // only from the cap under test. Reading at the cap and failing one below it shows that the cap
    // itself is allowed.
    const CapCase cases[] = {
        {"rows at the cap", one, {.maxRowsPerSheet = 4}, nullptr},
        {"rows past the cap", one, {.maxRowsPerSheet = 3}, "the sheet Стены holds more than 3 rows"},
        {"cells at the cap", one, {.maxCellsPerSheet = 8}, nullptr},
        {"cells past the cap", one, {.maxCellsPerSheet = 7}, "the sheet Стены holds more than 7 cells"},
        {"cells of two sheets past the workbook's cap", two, {.maxCells = 15}, "the workbook holds more than 15 cells"},
        {"shared strings past the workbook's cap", shared, {.maxCells = 8}, "the workbook holds more than 8 cells"},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.error) {
            EXPECT_NO_THROW(XlsxReader::read(c.book, c.limits));
            continue;
        }
        // Caught by hand and not with EXPECT_THROW because the message is checked too. Another
        // exception type is not caught here and fails the test.
        try {
            XlsxReader::read(c.book, c.limits);
            ADD_FAILURE() << "read";
        } catch (const XlsxTooLargeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("far more than any catalogue"), std::string::npos);
        }
    }
}

// The counterpart of the refusals: a plain room passes the limits with its measures unchanged. 400
// by 500 cm gives 4 x 5 = 20 square metres of floor and 2 x (4 + 5) = 18 m of perimeter.
TEST(HostileInput, OutlinesInBoundsMeasureAsBefore)
{
    const auto data = OutlineData::parse(QString::fromUtf8(outlineOf(square())));
    const OutlineData::Measures m = OutlineData::measure(data, 2.5);
    EXPECT_NEAR(m.squareFloor, 20.0, 1e-9);
    EXPECT_NEAR(m.perimeterFloor, 18.0, 1e-9);
}

} // namespace

// The name and signature are fixed by libFuzzer. The declaration stands outside the unnamed
// namespace because it needs external linkage to meet its definition at link time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Every fuzz target's seed corpus, replayed through its reader: each seed is read or
// refused with the reader's own error. The libFuzzer entry runs too (here on the
// works catalogue reader), so the targets' code keeps building in every build.
TEST(HostileInput, TheFuzzTargetsSeedCorpusReadsOrIsRefused)
{
    // Each name is also the name of a directory in the corpus, so a new target needs both its
    // directory and an entry here.
    const QList<std::pair<const char*, Reader>> targets = {{"works_json", FuzzInputs::worksJson},
        {"works_workbook", FuzzInputs::worksWorkbook}, {"zip", FuzzInputs::zip}, {"outline", FuzzInputs::outline},
        {"server_answer", FuzzInputs::serverAnswer}, {"wire_page", FuzzInputs::wirePage},
        {"sync_page", FuzzInputs::syncPage}, {"push_list", FuzzInputs::pushList},
        {"assistant_answer", FuzzInputs::assistantAnswer}, {"sketch", FuzzInputs::sketch},
        {"voice_model", FuzzInputs::voiceModel}, {"server_route", FuzzInputs::serverRoute}};
    const QDir corpus(QStringLiteral(TARVIK_FUZZ_CORPUS_DIR));
    // Catches a corpus directory that has no reader in the list; the seed count at the end of the
    // loop catches a listed reader whose directory is missing or empty.
    EXPECT_EQ(corpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), targets.size());
    for (const auto& [name, read] : targets) {
        int seeds = 0;
        QDirIterator files(corpus.filePath(QString::fromLatin1(name)), QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray bytes = file.readAll();
            SCOPED_TRACE(file.fileName().toStdString());
            // The returned error is ignored on purpose: a seed may be read or refused, and only an
            // exception that gets out of the reader fails.
            EXPECT_NO_THROW(read(bytes));
            ++seeds;
        }
        EXPECT_GT(seeds, 0) << name;
    }
    const QByteArray works = R"({"works":[]})";
    // By libFuzzer's convention 0 is the normal return value of the entry.
    EXPECT_EQ(
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(works.constData()), std::size_t(works.size())), 0);
}
