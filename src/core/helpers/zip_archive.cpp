/*
 * Reads a zip archive held in memory: the constructor finds the end record and indexes the
 * directory, and entries are unpacked only on demand. open() checks an entry's headers and limits
 * and gives a reader that streams it, while read() drains such a reader into one array. The reader
 * keeps a running size and CRC and compares both with the directory's values when the stream ends.
 * Once it has failed, it stays failed, so a caller that streams must look at fault() after the
 * last read.
 */
#include "core/helpers/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr int kEndRecordSize = 22;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;

// Zip numbers are little-endian: the bytes 50 4B give 0x4B50. The range check here also covers
// u32, so a wrong offset throws instead of reading past the end.
quint16 u16(const QByteArray& bytes, qint64 at)
{
    if (at < 0 || at + 2 > bytes.size())
        throw ZipReadError("the archive is cut short");
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

quint32 u32(const QByteArray& bytes, qint64 at)
{
    return quint32(u16(bytes, at)) | (quint32(u16(bytes, at + 2)) << 16);
}

} // namespace

ZipArchive::ZipArchive(QByteArray bytes, int maxEntries)
    : m_bytes(std::move(bytes))
{
    // The end record sits in the last 22 bytes plus a comment of up to 64 KiB.
    qint64 end = -1;
    const qint64 lowest = std::max<qint64>(0, m_bytes.size() - kEndRecordSize - 0xFFFF);
    // Searching backwards finds the last end record first. A file under 22 bytes starts below
    // zero, so the loop does not run and the file is refused as no archive.
    for (qint64 at = m_bytes.size() - kEndRecordSize; at >= lowest; --at) {
        if (u32(m_bytes, at) == kEndOfDirectory) {
            end = at;
            break;
        }
    }
    if (end < 0)
        throw ZipReadError("the file is not a zip archive");
    const quint16 count = u16(m_bytes, end + 10);
    const quint32 directoryOffset = u32(m_bytes, end + 16);
    // These all-ones values are the format's sign that the real numbers stand in a zip64 record.
    if (count == 0xFFFF || directoryOffset == 0xFFFFFFFF)
        throw ZipReadError("the archive needs zip64, which is not read");
    if (count > maxEntries)
        throw ZipReadError("the archive holds too many entries");

    qint64 at = directoryOffset;
    for (int i = 0; i < count; ++i) {
        if (u32(m_bytes, at) != kDirectoryEntry)
            throw ZipReadError("the archive's directory is damaged");
        Entry entry;
        const quint16 flags = u16(m_bytes, at + 8);
        entry.method = u16(m_bytes, at + 10);
        entry.crc = u32(m_bytes, at + 16);
        entry.packedSize = u32(m_bytes, at + 20);
        entry.size = u32(m_bytes, at + 24);
        const quint16 nameLength = u16(m_bytes, at + 28);
        const quint16 extraLength = u16(m_bytes, at + 30);
        const quint16 commentLength = u16(m_bytes, at + 32);
        entry.localHeader = u32(m_bytes, at + 42);
        // mid() would quietly give a shorter name, so the length is checked first.
        if (at + 46 + nameLength > m_bytes.size())
            throw ZipReadError("the archive's directory is damaged");
        const QByteArray rawName = m_bytes.mid(at + 46, nameLength);
        // Bit 11: the name is UTF-8; workbooks name their parts in ASCII either way.
        const QString name = (flags & 0x0800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        // A repeated name keeps its first place in the order, while the insert below lets the last
        // entry's data win.
        if (!m_entries.contains(name))
            m_order << name;
        m_entries.insert(name, entry);
        // A directory entry is 46 fixed bytes plus three variable parts: with a name of 8 and no
        // extra or comment, the next one starts 54 bytes on.
        at += 46 + nameLength + extraLength + commentLength;
    }
}

std::unique_ptr<ZipEntryReader> ZipArchive::open(const QString& name, qint64 maxBytes) const
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.constEnd())
        throw ZipReadError("the archive lacks " + name.toStdString());
    const Entry& entry = *found;
    // Refused by the declared size before anything is unpacked; the reader later holds the stream
    // to that same size.
    if (entry.size > quint64(maxBytes))
        throw ZipTooLargeError(name.toStdString() + " is too large when unpacked");
    const qint64 header = qint64(entry.localHeader);
    if (u32(m_bytes, header) != kLocalHeader)
        throw ZipReadError(name.toStdString() + " is damaged");
    if (u16(m_bytes, header + 6) & 0x0001)
        throw ZipReadError(name.toStdString() + " is encrypted");
    // The local header has its own name and extra lengths, and its extra field can differ from the
    // directory's. With a name of 8 and an extra of 4 the data starts at 30 + 8 + 4 = 42 bytes
    // past the header.
    const qint64 data = header + 30 + u16(m_bytes, header + 26) + u16(m_bytes, header + 28);
    if (data < 0 || data + qint64(entry.packedSize) > m_bytes.size())
        throw ZipReadError(name.toStdString() + " is cut short");
    if (entry.method != kStored && entry.method != kDeflated)
        throw ZipReadError(name.toStdString() + " is packed in a form that is not read");
    // The reader points into m_bytes without copying, so the archive must outlive it.
    return std::unique_ptr<ZipEntryReader>(new ZipEntryReader(
        m_bytes.constData() + data, qint64(entry.packedSize), entry.method, entry.size, entry.crc, name));
}

QByteArray ZipArchive::read(const QString& name, qint64 maxBytes) const
{
    const std::unique_ptr<ZipEntryReader> reader = open(name, maxBytes);
    // Room for one byte more than declared: the last read then sees the stream's end
    // (and its CRC) or the byte too many.
    QByteArray out(qsizetype(m_entries.value(name).size) + 1, Qt::Uninitialized);
    qint64 at = 0;
    for (qint64 got = 0; (got = reader->read(out.data() + at, out.size() - at)) > 0;)
        at += got;
    // The loop ends on 0 and on -1 alike; the fault tells a finished entry from a broken one.
    if (!reader->fault().empty())
        throw ZipReadError(reader->fault());
    out.resize(at);
    return out;
}

ZipEntryReader::ZipEntryReader(
    const char* packed, qint64 packedSize, quint16 method, quint64 size, quint32 crc, QString name)
    : m_packed(packed)
    , m_packedSize(packedSize)
    , m_method(method)
    , m_size(size)
    , m_crc(crc)
    , m_name(std::move(name))
    , m_runningCrc(quint32(crc32(0L, nullptr, 0)))
{
    if (m_method == kDeflated) {
        m_stream = std::make_unique<z_stream_s>();
        // The negative window size selects raw deflate, as zip entries carry no zlib header or
        // trailer.
        if (inflateInit2(m_stream.get(), -MAX_WBITS) != Z_OK) {
            // Dropped so that the destructor does not end a stream that never started; the fault
            // keeps readData() from using it.
            m_stream.reset();
            m_fault = "the unpacker cannot start";
        }
    }
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

ZipEntryReader::~ZipEntryReader()
{
    if (m_stream)
        inflateEnd(m_stream.get());
}

// Records the fault, which makes later reads return -1 as well.
qint64 ZipEntryReader::fail(const char* what)
{
    m_fault = m_name.toStdString() + " " + what;
    setErrorString(QString::fromStdString(m_fault));
    return -1;
}

qint64 ZipEntryReader::readData(char* data, qint64 maxSize)
{
    if (!m_fault.empty())
        return -1;
    if (m_finished || maxSize <= 0)
        return 0;
    // zlib counts in 32 bits.
    const qint64 room = std::min<qint64>(maxSize, 1 << 30);
    qint64 produced = 0;
    bool ended = false;
    if (m_method == kStored) {
        produced = std::min(room, m_packedSize - m_packedRead);
        std::memcpy(data, m_packed + m_packedRead, size_t(produced));
        m_packedRead += produced;
        ended = m_packedRead == m_packedSize;
    } else {
        z_stream_s& stream = *m_stream;
        // The input is set afresh on each call from m_packedRead; zlib only reads it, though its
        // pointer type is not const.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_packed + m_packedRead));
        stream.avail_in = uInt(std::min<qint64>(m_packedSize - m_packedRead, 1 << 30));
        stream.next_out = reinterpret_cast<Bytef*>(data);
        stream.avail_out = uInt(room);
        const int result = inflate(&stream, Z_NO_FLUSH);
        // inflate may stop before using all its input, so the position comes from where it left
        // next_in.
        m_packedRead = qint64(reinterpret_cast<const char*>(stream.next_in) - m_packed);
        produced = room - qint64(stream.avail_out);
        ended = result == Z_STREAM_END;
        // All the packed bytes are at hand, so a stream that makes no progress is cut short.
        if (!ended && (result != Z_OK || produced == 0))
            return fail("is damaged");
    }
    m_unpacked += produced;
    // A stream that runs past its declared size is damaged (or lies about its size).
    if (quint64(m_unpacked) > m_size)
        return fail("is damaged");
    m_runningCrc = quint32(crc32(m_runningCrc, reinterpret_cast<const Bytef*>(data), uInt(produced)));
    if (ended) {
        // Earlier reads have already handed out their bytes by now, so damage found here shows
        // only in the last result.
        if (quint64(m_unpacked) != m_size || m_runningCrc != m_crc)
            return fail("is damaged");
        m_finished = true;
    }
    return produced;
}
