#include "core/helpers/zip_archive.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr int kEndRecordSize = 22;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;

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
        if (at + 46 + nameLength > m_bytes.size())
            throw ZipReadError("the archive's directory is damaged");
        const QByteArray rawName = m_bytes.mid(at + 46, nameLength);
        // Bit 11: the name is UTF-8; workbooks name their parts in ASCII either way.
        const QString name = (flags & 0x0800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        if (!m_entries.contains(name))
            m_order << name;
        m_entries.insert(name, entry);
        at += 46 + nameLength + extraLength + commentLength;
    }
}

QByteArray ZipArchive::read(const QString& name, qint64 maxBytes) const
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.constEnd())
        throw ZipReadError("the archive lacks " + name.toStdString());
    const Entry& entry = *found;
    if (entry.size > quint64(maxBytes))
        throw ZipReadError(name.toStdString() + " is too large when unpacked");
    const qint64 header = qint64(entry.localHeader);
    if (u32(m_bytes, header) != kLocalHeader)
        throw ZipReadError(name.toStdString() + " is damaged");
    if (u16(m_bytes, header + 6) & 0x0001)
        throw ZipReadError(name.toStdString() + " is encrypted");
    const qint64 data = header + 30 + u16(m_bytes, header + 26) + u16(m_bytes, header + 28);
    if (data < 0 || data + qint64(entry.packedSize) > m_bytes.size())
        throw ZipReadError(name.toStdString() + " is cut short");

    QByteArray out;
    if (entry.method == kStored) {
        out = m_bytes.mid(data, qint64(entry.packedSize));
    } else if (entry.method == kDeflated) {
        out.resize(qint64(entry.size));
        z_stream stream;
        std::memset(&stream, 0, sizeof stream);
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw ZipReadError("the unpacker cannot start");
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_bytes.constData() + data));
        stream.avail_in = uInt(entry.packedSize);
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(entry.size);
        const int result = inflate(&stream, Z_FINISH);
        const quint64 produced = stream.total_out;
        inflateEnd(&stream);
        // A stream that does not end exactly at the declared size is damaged (or lies about its size).
        if (result != Z_STREAM_END || produced != entry.size)
            throw ZipReadError(name.toStdString() + " is damaged");
    } else {
        throw ZipReadError(name.toStdString() + " is packed in a form that is not read");
    }
    if (quint32(crc32(0L, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size()))) != entry.crc)
        throw ZipReadError(name.toStdString() + " is damaged");
    return out;
}
