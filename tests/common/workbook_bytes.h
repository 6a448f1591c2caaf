/*
 * Writes the zip format byte by byte, without a zip library, so a test controls what the archive
 * says of its contents. workbookOf turns sheet rows into XML parts, zipParts adds a checksum and
 * length to each, and zipEntries lays out the archive: a local header and data per entry, then the
 * central directory, then the end record. The numbers go out through put16 and put32. Nothing here
 * compresses data or escapes XML, so callers supply both ready made.
 */
#pragma once

// Zip archives and xlsx workbooks made by hand in memory, for tests that read files.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <zlib.h>

#include <utility>
#include <vector>

// Zip numbers are little-endian whatever the machine: 0x1234 goes out as 34 12.
inline void put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
inline void put32(QByteArray& out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

// One entry of a zip made by hand: its bytes as the archive holds them (stored or
// deflated) and what the archive says of them.
struct ZipEntry {
    // Nothing checks these fields against each other. A caller can declare a crc or an unpacked
    // size that the payload doesn't have, and for method 8 must pass bytes already deflated.
    QString name;
    QByteArray payload;
    quint16 method = 0; // 0: stored, 8: deflated
    quint32 crc = 0;
    quint32 size = 0; // unpacked
};

// A zip archive of the entries, in their order.
inline QByteArray zipEntries(const std::vector<ZipEntry>& entries)
{
    QByteArray zip;
    QByteArray directory;
    for (const ZipEntry& entry : entries) {
        const QByteArray fileName = entry.name.toUtf8();
        // Taken before the local header is written, since the directory has to point at the start
        // of that header and not at the data.
        const quint32 offset = quint32(zip.size());
        // These 26 bytes stand in the same order in the local header and in the directory record,
        // so one lambda writes both and the two cannot disagree.
        const auto common = [&](QByteArray& out) {
            put16(out, 20); // version needed
            put16(out, 0); // flags
            put16(out, entry.method);
            put32(out, 0); // time and date
            put32(out, entry.crc);
            put32(out, quint32(entry.payload.size()));
            put32(out, entry.size);
            put16(out, quint16(fileName.size()));
            put16(out, 0); // extra
        };
        put32(zip, 0x04034b50);
        common(zip);
        zip += fileName + entry.payload;
        put32(directory, 0x02014b50);
        put16(directory, 20); // made by
        common(directory);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += fileName;
    }
    // Must be read before the directory is appended: the end record gives the place where the
    // directory starts.
    const quint32 directoryOffset = quint32(zip.size());
    zip += directory;
    put32(zip, 0x06054b50);
    // Two 16-bit disk numbers written as one zero: this disk and the one the directory starts on.
    put32(zip, 0);
    // The entry count goes in twice, for this disk and for the whole archive, which are the same
    // in a single-file zip.
    put16(zip, quint16(entries.size()));
    put16(zip, quint16(entries.size()));
    put32(zip, quint32(directory.size()));
    put32(zip, directoryOffset);
    put16(zip, 0);
    return zip;
}

// A workbook zipped by hand from its parts, stored without compression.
inline QByteArray zipParts(const std::vector<std::pair<QString, QByteArray>>& parts)
{
    std::vector<ZipEntry> entries;
    for (const auto& [name, data] : parts)
        entries.push_back(
            {name, data, 0, quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))),
                quint32(data.size())});
    return zipEntries(entries);
}

// sheetRows needs at least one item per sheet name, as both are read by the same index. Names,
// rows and shared strings are pasted into the XML unchanged.
inline QByteArray workbookOf(
    const QStringList& sheetNames, const QList<QByteArray>& sheetRows, const QByteArray& sharedStrings)
{
    QByteArray workbook = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::vector<std::pair<QString, QByteArray>> parts;
    for (int i = 0; i < sheetNames.size(); ++i) {
        // One number ties the three places together: the first sheet is rId1 in the workbook, and
        // the relationship rId1 leads to worksheets/sheet1.xml.
        const QByteArray id = QByteArray::number(i + 1);
        workbook += "<sheet name=\"" + sheetNames[i].toUtf8() + "\" sheetId=\"" + id + "\" r:id=\"rId" + id + "\"/>";
        rels += "<Relationship Id=\"rId" + id
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet"
            + id + ".xml\"/>";
        parts.emplace_back(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + sheetRows[i]
                + "</sheetData></worksheet>");
    }
    workbook += "</sheets></workbook>";
    // The letter keeps this id apart from the numbered sheet ids, however many sheets there are.
    rels += "<Relationship Id=\"rIdS\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/></Relationships>";
    parts.emplace_back(QStringLiteral("xl/workbook.xml"), workbook);
    parts.emplace_back(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    parts.emplace_back(QStringLiteral("xl/sharedStrings.xml"),
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + sharedStrings + "</sst>");
    return zipParts(parts);
}
