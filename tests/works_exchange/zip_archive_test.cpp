// Our zip reader: stored and deflated entries, and every kind of damage refused.
#include "core/helpers/zip_archive.h"
#include "workbook_bytes.h"

#include <QtEndian>

#include <zlib.h>

#include <gtest/gtest.h>

namespace {

// The default makes a two-value entry a packed one: {"a.xml", kSheet} is deflated, and a third
// value of false stores the bytes as they are.
struct ArchiveEntry {
    QByteArray name;
    QByteArray data;
    bool deflate = true;
};

QByteArray rawDeflate(const QByteArray& data)
{
    // The negative window bits leave out zlib's own header and checksum, since a zip entry holds
    // the bare deflate stream. With them the entries would not be valid zip data.
    z_stream stream {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is the largest size the packed data can reach, so one deflate call with Z_FINISH
    // has room for everything and no loop is needed. The bytes not used are cut off afterwards.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A zip archive written by hand, as another program would.
QByteArray makeZip(const QList<ArchiveEntry>& entries)
{
    QByteArray out;
    QByteArray directory;
    for (const ArchiveEntry& entry : entries) {
        const QByteArray packed = entry.deflate ? rawDeflate(entry.data) : entry.data;
        // The checksum is taken over the unpacked data for both methods, as the zip format asks.
        const quint32 crc
            = quint32(crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()), uInt(entry.data.size())));
        // Taken before the local header is appended, so it points at the header's first byte.
        // After a stored "xl/workbook.xml" holding "<workbook/>" the next offset is 30 + 15 + 11 =
        // 56.
        const quint32 offset = quint32(out.size());
        const quint16 method = entry.deflate ? 8 : 0;
        put32(out, 0x04034b50);
        put16(out, 20), put16(out, 0), put16(out, method), put16(out, 0), put16(out, 0);
        put32(out, crc), put32(out, quint32(packed.size())), put32(out, quint32(entry.data.size()));
        put16(out, quint16(entry.name.size())), put16(out, 0);
        out.append(entry.name).append(packed);

        // The directory record repeats the method, checksum and sizes of the local header and adds
        // the offset. It grows in its own buffer because the directory has to follow the last
        // entry.
        put32(directory, 0x02014b50);
        put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, method);
        put16(directory, 0), put16(directory, 0);
        put32(directory, crc), put32(directory, quint32(packed.size())), put32(directory, quint32(entry.data.size()));
        put16(directory, quint16(entry.name.size())), put16(directory, 0), put16(directory, 0);
        put16(directory, 0), put16(directory, 0), put32(directory, 0), put32(directory, offset);
        directory.append(entry.name);
    }
    // Measured after the last entry and before the directory is appended, or the end record would
    // point to the wrong place.
    const quint32 directoryOffset = quint32(out.size());
    out.append(directory);
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0), put16(out, quint16(entries.size())), put16(out, quint16(entries.size()));
    put32(out, quint32(directory.size())), put32(out, directoryOffset), put16(out, 0);
    return out;
}

const QByteArray kSheet = QByteArray("<worksheet>").append(QByteArray(5000, 'x')).append("</worksheet>");

} // namespace

TEST(ZipArchiveTest, ReadsStoredAndDeflatedEntriesInTheirOrder)
{
    const ZipArchive zip(makeZip({{"xl/workbook.xml", "<workbook/>", false}, {"xl/worksheets/sheet1.xml", kSheet}}));
    EXPECT_EQ(
        zip.names(), QStringList({QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/worksheets/sheet1.xml")}));
    EXPECT_EQ(zip.read(QStringLiteral("xl/workbook.xml"), 1000), QByteArray("<workbook/>"));
    EXPECT_EQ(zip.read(QStringLiteral("xl/worksheets/sheet1.xml"), 1 << 20), kSheet);
}

TEST(ZipArchiveTest, RefusesDamageAndWhatIsPastTheLimits)
{
    const QByteArray good = makeZip({{"a.xml", kSheet}});
    QByteArray flipped = good;
    // The local header takes 30 bytes and the name "a.xml" 5, so the packed data starts at byte 35
    // and byte 40 is its sixth.
    flipped[40] = char(flipped[40] ^ 0x55); // inside the packed data
    // The last 22 bytes are the end record, which still gives the directory offset of the whole
    // archive although the middle is gone.
    const QByteArray cut = good.left(good.size() / 2) + good.right(22);

    const auto open = [](const QByteArray& bytes) { return ZipArchive(bytes); };
    EXPECT_THROW(open(QByteArray("PK but not really")), ZipReadError);
    EXPECT_THROW(open(QByteArray()), ZipReadError);
    EXPECT_THROW(ZipArchive(flipped).read(QStringLiteral("a.xml"), 1 << 20), ZipReadError);
    EXPECT_THROW(ZipArchive(cut).read(QStringLiteral("a.xml"), 1 << 20), ZipReadError);
    // The unpacked sheet has 11 + 5000 + 12 = 5023 bytes, well over the limit of 100 given here.
    EXPECT_THROW(ZipArchive(good).read(QStringLiteral("a.xml"), 100), ZipReadError);
    EXPECT_THROW(ZipArchive(good).read(QStringLiteral("missing.xml"), 1 << 20), ZipReadError);
    EXPECT_THROW(ZipArchive(makeZip({{"a", "1"}, {"b", "2"}, {"c", "3"}}), 2), ZipReadError);
}
