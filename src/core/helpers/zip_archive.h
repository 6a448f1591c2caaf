#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A damaged or unsupported archive, or one past the caller's limits.
class ZipReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A zip archive held in memory, read through its central directory: stored and
// deflated entries, each checked against its CRC. The program reads workbooks with
// it; it does not link a zip library of its own, because the one libxlsxwriter
// writes through and QuaZip export the same function names with other signatures.
class ZipArchive {
public:
    // Throws ZipReadError when `bytes` is not a zip archive or holds more than
    // `maxEntries` entries.
    explicit ZipArchive(QByteArray bytes, int maxEntries = 10000);

    QStringList names() const { return m_order; }
    bool contains(const QString& name) const { return m_entries.contains(name); }
    // The unpacked entry; throws ZipReadError when it is missing, damaged, in an
    // unsupported form or larger than `maxBytes`.
    QByteArray read(const QString& name, qint64 maxBytes) const;

private:
    struct Entry {
        quint16 method = 0;
        quint32 crc = 0;
        quint64 packedSize = 0;
        quint64 size = 0;
        quint64 localHeader = 0;
    };

    QByteArray m_bytes;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
};
