// Outside data that is well-formed but huge: every reader reads it in linear time or
// refuses it by a count before the work starts. Each input is made here; each case
// must end far inside its bound (a quadratic reading or a full unpack took from
// twenty seconds to minutes).
#include "core/exchange/xlsx_reader.h"
#include "core/sketch/v2_sketch.h"
#include "data/internet_storage_impl/ai_assistant_repository_impl.h"
#include "data/services/local_voice_model.h"
#include "domain/entities/sync_push_entity.h"
#include "ground/outside_json.h"
#include "ground/record_read_error.h"
#include "workbook_bytes.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <zlib.h>

#include <functional>
#include <string>

namespace {

using Json = OutsideJson::Json;

// Far above what each case takes, far below what it took when the reading was
// quadratic or unpacked a bomb whole; the sanitizer build runs several times slower.
constexpr qint64 kBoundMs = 20000;

// Runs one case and checks that it ended within the bound.
void bounded(const char* name, const std::function<void()>& run)
{
    // Adds the case's name to failures raised inside `run` too, since many cases share the same
    // assertion lines.
    SCOPED_TRACE(name);
    QElapsedTimer clock;
    clock.start();
    // Runs on this thread and is not interrupted: a case that is too slow is reported after it
    // ends. An ASSERT failing inside the lambda leaves the lambda alone, so the time is checked
    // even then.
    run();
    EXPECT_LT(clock.elapsed(), kBoundMs);
}

// Builds the text of a JSON array that repeats one item: three times "1" gives [1,1,1], and a
// count of 0 gives []. The item is inserted as it stands, so it must be valid JSON itself.
std::string listOf(int count, const std::string& item)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + item;
    return text + "]";
}

// ---------------------------------------------------------------- outside JSON

TEST(BoundedReaders, OutsideJsonReadsLongListsAndWideObjectsInLinearTime)
{
    // 200 000 objects in one list: 3 MB.
    const std::string objects = listOf(200000, R"({"uuid":"a","n":1})");
    // The text is built before the clock starts, so the time measured is that of the reading.
    bounded("a list of 200 000 objects", [&] { EXPECT_EQ(OutsideJson::parse(objects).size(), 200000U); });
    // One object of 200 000 keys.
    std::string wide = "{";
    // The comma goes in front of each key except the first, giving {"k0":0,"k1":1 and so on. The
    // keys all differ, which is the costly case for a reader that searches the earlier keys at
    // each new one.
    for (int i = 0; i < 200000; ++i)
        wide += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    wide += "}";
    bounded("an object of 200 000 keys", [&] {
        const Json read = OutsideJson::parse(wide);
        EXPECT_EQ(read.size(), 200000U);
        // The key written last must be found with its own value, so a count that is right over
        // mixed-up members would not pass.
        EXPECT_EQ(read.at("k199999"), 199999);
    });
}

// The reading gives exactly what the library's own parse gives: order, repeated keys
// (first place, last value) in small and indexed objects, numbers, texts.
TEST(BoundedReaders, OutsideJsonReadsAsTheLibraryDoes)
{
    std::string manyKeys = "{";
    // Forty members over 25 names: k0 to k14 come twice, and the later value wins, so k0 ends as
    // 25 and k15 stays 15.
    for (int i = 0; i < 40; ++i)
        manyKeys += "\"k" + std::to_string(i % 25) + "\":" + std::to_string(i) + ",";
    // The third k3 is an object with another k3 deep inside. The outer k3 must keep its fourth
    // place and take this object as its value, and the inner one must not be taken for a repeat of
    // it.
    manyKeys += R"("k3":{"a":[1,{"k3":2}]}})";
    // The first text covers the kinds of value, with a non-ASCII letter and the largest unsigned
    // 64-bit integer. The second repeats keys at two levels, the third does so in a larger object,
    // and the rest have no object at the top or are nearly empty.
    const std::string texts[] = {
        R"({"b":1,"a":"ё","c":[1,2.0,-3,1e300,18446744073709551615,null,true,{}],"d":{"x":[]}})",
        R"({"a":1,"b":2,"a":[3,{"a":4,"a":5}],"c":{"b":1},"b":{"z":[]}})",
        manyKeys,
        R"("only a text")",
        "12.5",
        R"([[[],[{}]],{"":""}])",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const Json ours = OutsideJson::parse(text);
        const Json library = Json::parse(text);
        EXPECT_EQ(ours, library);
        // Equality alone is too weak: the library holds 2 and 2.0 equal, while the written text
        // tells them apart and also shows the order of the members.
        EXPECT_EQ(ours.dump(), library.dump());
    }
}

// ---------------------------------------------------------------- sketch

std::string sketchWithEdges(int count, bool closed)
{
    // A closed outline of n walls has n corners, an open chain n + 1, so the flag moves the count
    // by one at the limit.
    return std::string(R"({"v":2,"v2":{"originX":0.0,"originY":0.0,"closed":)") + (closed ? "true" : "false")
        + R"(,"edges":)" + listOf(count, R"({"angleDeg":90.0,"sketchLengthCm":35.0})") + R"(,"diagonals":[]}})";
}

// Gives the refusal's text, or nothing if the sketch was read. Any exception other than
// RecordReadError passes through and fails the test that called.
std::optional<std::string> sketchRefusal(const std::string& data)
{
    try {
        // fromJson takes the inner object under "v2", whereas V2Sketch::fromComplexData, used in
        // the test below, takes the whole text with its wrapper.
        const Json wrapper = OutsideJson::parse(data);
        (void)V2Sketch::fromJson(wrapper.at("v2"));
    } catch (const RecordReadError& e) {
        // Returned as a string copy, because the exception and its text are gone once the handler
        // ends.
        return e.what();
    }
    return std::nullopt;
}

TEST(BoundedReaders, SketchesPastTheOutlinesCornersAreRefusedUnread)
{
    struct Case {
        const char* name;
        std::string data;
        // A part of the message is enough, as it is searched for and not compared whole.
        const char* error; // nullptr: read
    };
    const std::string walls = R"({"v":2,"v2":{"walls":)" + listOf(50000, R"({"turn":90,"length":100})") + "}}";
    // One item past the limit. With no edges present, the corner limit cannot be what refuses it.
    const std::string diagonals
        = R"({"v":2,"v2":{"edges":[],"diagonals":)" + listOf(10001, R"({"fromIndex":0,"toIndex":2})") + "}}";
    // The last two cases hold the limit from both sides with the same 10 000 walls: closed they
    // make 10 000 corners and are read, open they make 10 001 and are refused.
    const Case cases[] = {
        {"200 000 walls (7 MB)", sketchWithEdges(200000, true), "V2Sketch.edges: more than 10000 corners"},
        {"50 000 walls of the older form", walls, "V2Sketch.walls: more than 10000 corners"},
        {"10 001 diagonals", diagonals, "V2Sketch.diagonals: more than 10000 items"},
        {"an open chain of 10 000 walls: 10 001 corners", sketchWithEdges(10000, false), "more than 10000 corners"},
        {"a closed sketch of 10 000 walls", sketchWithEdges(10000, true), nullptr},
    };
    for (const Case& c : cases) {
        bounded(c.name, [&] {
            const std::optional<std::string> error = sketchRefusal(c.data);
            if (!c.error) {
                // The text after << is evaluated only when the check fails, that is when `error`
                // holds a value, so the dereference is valid.
                EXPECT_FALSE(error) << *error;
                EXPECT_EQ(V2Sketch::fromComplexData(QString::fromStdString(c.data)).edges.size(), 10000U);
                return;
            }
            // Leaves the lambda if the sketch was read, since the next line dereferences the
            // error.
            ASSERT_TRUE(error);
            EXPECT_NE(error->find(c.error), std::string::npos) << *error;
            // The editor opens such data empty, as any unreadable sketch.
            EXPECT_EQ(V2Sketch::fromComplexData(QString::fromStdString(c.data)), V2Sketch {});
        });
    }
}

// ---------------------------------------------------------------- assistant, push list

TEST(BoundedReaders, AnAssistantReplyOfTooManyToolCallsIsRefused)
{
    // Builds a reply whose calls are identical, so their number is the one thing that differs
    // between the two cases.
    const auto reply = [](int calls) {
        return QByteArray::fromStdString(R"({"conversation_id":"c","tool_calls":)"
            + listOf(calls, R"({"id":"t","name":"search_works","kind":"read","arguments":{"query":"a"}})") + "}");
    };
    bounded("100 000 tool calls", [&] {
        try {
            (void)AiAssistantRepositoryImpl::readReply(200, reply(100000));
            // Reached only if readReply did not throw; without it a reply read in full would pass
            // unnoticed.
            ADD_FAILURE() << "read";
        } catch (const AiApiException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("ai_error"));
            EXPECT_EQ(e.message(), QStringLiteral("the reply asks for more than 1000 tool calls"));
            // The exception carries the HTTP status handed in, although that status is a success:
            // the refusal concerns the body.
            EXPECT_EQ(e.http(), 200);
        }
    });
    // The limit is inclusive: exactly 1000 calls are read and all are kept.
    bounded("1 000 tool calls",
        [&] { EXPECT_EQ(AiAssistantRepositoryImpl::readReply(200, reply(1000)).toolCalls.size(), 1000); });
}

TEST(BoundedReaders, APushListOfTooManyMessagesIsRefused)
{
    const auto list = [](int messages) {
        // "total" stays 1 whatever the length of the list, so the refusal has to come from
        // counting the messages and not from the number the sender states.
        return R"({"total":1,"pushes":)"
            + listOf(messages, R"({"uuid":"u","title":"t","data":null,"type":"news","promo":null})") + "}";
    };
    bounded("200 000 messages", [&] {
        try {
            (void)PushListEntity::fromJson(OutsideJson::parse(list(200000)));
            ADD_FAILURE() << "read";
        } catch (const PushListFormatError& e) {
            EXPECT_STREQ(e.what(), "\"pushes\" holds more than 10000 messages");
        }
    });
    // Exactly at the limit the list is read in full, and the mismatch with "total" is no error.
    bounded("10 000 messages",
        [&] { EXPECT_EQ(PushListEntity::fromJson(OutsideJson::parse(list(10000))).pushes.size(), 10000); });
}

// ---------------------------------------------------------------- voice model

TEST(BoundedReaders, AVoiceModelFileIsReadAsOutsideData)
{
    // The version is inserted as raw text, not as a number, so that values no int can hold still
    // reach the reader.
    const auto model = [](const std::string& version, const std::string& vocabulary = R"(["a"])") {
        return QByteArray::fromStdString(R"({"version":)" + version + R"(,"vocabulary":)" + vocabulary
            + R"(,"idf":[1.0],"vectors":{"w":{"0":1.0}}})");
    };
    struct Case {
        const char* name;
        QByteArray text;
        const char* error; // nullptr: read
    };
    // Well-formed JSON, but a reader that calls itself for each level could run out of stack on
    // it; it must stop at the depth limit.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // 2147483647 is the largest 32-bit signed integer and 2147483648 the first beyond it. The
    // range must be checked before converting, because in C++ turning a double such as 1e300 into
    // an int that cannot hold it is undefined.
    const Case cases[] = {
        {"a vocabulary nested 100 000 deep", model("1", deep), "nested deeper than 64"},
        {"version 1e300", model("1e300"), "\"version\" is out of range"},
        {"version -1e300", model("-1e300"), "\"version\" is out of range"},
        {"version 2147483648", model("2147483648"), "\"version\" is out of range"},
        {"version 1", model("1"), nullptr},
        {"version 1.9", model("1.9"), nullptr},
        {"version 2147483647", model("2147483647"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.error) {
            EXPECT_NO_THROW(LocalVoiceModel::fromJson(c.text));
            continue;
        }
        try {
            (void)LocalVoiceModel::fromJson(c.text);
            ADD_FAILURE() << "read";
        } catch (const std::exception& e) {
            // The catch takes any standard exception, so a case is bound by the message and not by
            // the exception's type.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // The fraction is dropped, not rounded: 1.9 becomes 1, not 2.
    EXPECT_EQ(LocalVoiceModel::fromJson(model("1.9")).version, 1);
}

// ---------------------------------------------------------------- workbook bombs

// A part deflated a piece at a time: `head`, `times` copies of `unit`, `tail`. The
// unpacked part never sits in memory.
struct PackedPart {
    QString name;
    QByteArray packed;
    // Checksum of the unpacked bytes, as a zip entry records it, not of `packed`.
    quint32 crc = 0;
    // Number of bytes before packing; the size the archive declares unless zipOf is told
    // otherwise.
    quint64 size = 0;
};

PackedPart deflated(const QString& name, const QByteArray& head, const QByteArray& unit, qint64 times,
    const QByteArray& tail = QByteArray())
{
    PackedPart part {name, {}, quint32(crc32(0L, nullptr, 0)), 0};
    // Zeroed so that zlib falls back to its own allocation functions.
    z_stream stream {};
    // Negative window bits give a raw deflate stream without zlib's header and trailer, which is
    // the form a zip entry holds. The fastest level is enough, as repeated units shrink well
    // anyway.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Packs one piece and keeps the checksum and size in step with it, so the two describe the
    // part whatever the pieces were. All calls share one stream, so their order is the order of
    // the bytes.
    const auto feed = [&](const QByteArray& bytes, int flush) {
        part.crc = quint32(crc32(part.crc, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
        part.size += quint64(bytes.size());
        // zlib's input pointer is not const by default, hence the cast; deflate does not write
        // through it.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        stream.avail_in = uInt(bytes.size());
        char out[65536];
        // An output buffer filled to the end may mean that more is waiting, so deflate is called
        // again until it leaves room. Stopping earlier would lose packed bytes.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            part.packed.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    // An empty unit marks a part with no repeated middle; it would also make the division below a
    // division by zero.
    if (!unit.isEmpty()) {
        // Feeding blocks of about 64 KB avoids a call for each copy: an 11-byte unit goes 5957 to
        // a block. The lower bound of 1 covers a unit longer than a block.
        const qint64 perBlock = std::max<qint64>(1, 65536 / unit.size());
        const QByteArray block = unit.repeated(perBlock);
        qint64 left = times;
        for (; left >= perBlock; left -= perBlock)
            feed(block, Z_NO_FLUSH);
        // The copies that did not fill a block. For 12 000 copies of an 11-byte unit, two blocks
        // take 11 914 and 86 are left.
        feed(unit.repeated(left), Z_NO_FLUSH);
    }
    // Must come last and runs even for an empty tail, because Z_FINISH writes the end of the
    // stream.
    feed(tail, Z_FINISH);
    deflateEnd(&stream);
    return part;
}

// A zip of deflated parts; `declared` overrides the unpacked size the archive names.
QByteArray zipOf(const QList<PackedPart>& parts, std::optional<quint32> declared = std::nullopt)
{
    std::vector<ZipEntry> entries;
    for (const PackedPart& part : parts) {
        // The false size goes to the sheet alone, so the other parts unpack normally and the
        // reader gets as far as the sheet.
        const quint32 size = declared && part.name.contains(QStringLiteral("sheet1")) ? *declared : quint32(part.size);
        // 8 is the zip method number for deflate, matching the raw stream made above.
        entries.push_back({part.name, part.packed, 8, part.crc, size});
    }
    return zipEntries(entries);
}

// A workbook of one sheet whose data is `times` copies of `unit` (plus `shared` as its
// shared strings part).
QByteArray bomb(const QByteArray& unit, qint64 times, std::optional<quint32> declared = std::nullopt,
    const QByteArray& shared = "<sst/>")
{
    // The smallest set that leads a reader to the sheet: the workbook names rId1, the
    // relationships turn it into worksheets/sheet1.xml, and that part holds the repeated data. The
    // other parts have no repeated unit.
    const QList<PackedPart> parts {
        deflated(QStringLiteral("xl/workbook.xml"),
            R"(<workbook xmlns:r="r"><sheets><sheet name="Стены" sheetId="1" r:id="rId1"/></sheets></workbook>)", {},
            0),
        deflated(QStringLiteral("xl/_rels/workbook.xml.rels"),
            R"(<Relationships><Relationship Id="rId1" Type="t/worksheet" Target="worksheets/sheet1.xml"/>)"
            R"(<Relationship Id="rId2" Type="t/sharedStrings" Target="sharedStrings.xml"/></Relationships>)",
            {}, 0),
        deflated(QStringLiteral("xl/sharedStrings.xml"), shared, {}, 0),
        deflated(QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData>", unit, times,
            "</sheetData></worksheet>"),
    };
    return zipOf(parts, declared);
}

TEST(BoundedReaders, WorkbookBombsAreRefusedWhileUnpacking)
{
    // Taken from the reader's own defaults, so the inputs stay just under the cap if it changes.
    const qint64 cap = XlsxReader::Limits {}.maxUnpackedBytes;
    struct Case {
        const char* name;
        QByteArray book;
        const char* error;
        bool tooLarge; // refused by a cap on rows or cells
    };
    // The first two unpack to just under the cap on unpacked bytes; the last two name
    // a size that is not theirs.
    const QByteArray emptyCell = R"(<c r="A1"/>)";
    const QByteArray emptyRow = R"(<row r="1"/>)";
    const QByteArray space(1024, ' ');
    // The 1000 bytes held back leave room for the sheet's opening and closing tags, so the count
    // is what refuses the first two and not the byte cap. The third really holds 1024 * 1024
    // bytes, about 1 MB, and is refused for the size it claims. The fourth holds 16 times that and
    // runs past its claim, so it is reported as damaged.
    const Case cases[] = {
        {"empty cells of one reference", bomb(emptyCell, (cap - 1000) / emptyCell.size()),
            "the sheet Стены holds more than 1000000 cells", true},
        {"empty rows of one number", bomb(emptyRow, (cap - 1000) / emptyRow.size()),
            "the sheet Стены holds more than 100000 rows", true},
        {"a sheet that claims 250 MB", bomb(space, 1024, 250 * 1024 * 1024),
            "the workbook is too large: xl/worksheets/sheet1.xml is too large when unpacked", false},
        {"a sheet of 16 MB that claims 1 MB", bomb(space, 16 * 1024, 1024 * 1024), "sheet1.xml is damaged", false},
    };
    for (const Case& c : cases) {
        // These workbooks were packed when the table was built, so the clock covers the reading
        // alone.
        bounded(c.name, [&] {
            try {
                (void)XlsxReader::read(c.book);
                ADD_FAILURE() << "read";
            } catch (const XlsxTooLargeError& e) {
                // The flag ties the exception's type to the case: a count refusal that came as a
                // plain read error, or the reverse, fails even with the right text.
                EXPECT_TRUE(c.tooLarge) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            } catch (const XlsxReadError& e) {
                EXPECT_FALSE(c.tooLarge) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
        });
    }
    // Space up to the cap is no fault: the sheet is read, empty.
    bounded("a sheet of spaces up to the cap", [&] {
        // Here the packing happens inside the timed call and shares the bound with the reading.
        const QList<XlsxReader::Sheet> sheets = XlsxReader::read(bomb(space, (cap - 1000) / space.size()));
        // Stops before the index below if no sheet came back.
        ASSERT_EQ(sheets.size(), 1);
        EXPECT_TRUE(sheets[0].rows.isEmpty());
    });
}

} // namespace
