#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <string>

struct z_stream_s;

// A damaged or unsupported archive, or one past the caller's limits.
class ZipReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An entry that declares more unpacked bytes than the caller allows: too large, not
// damaged.
class ZipTooLargeError : public ZipReadError {
public:
    using ZipReadError::ZipReadError;
};

// One entry unpacked while it is read, a piece at a time, so that a reader can stop
// at its own caps before the rest is unpacked. Read-only and sequential; the archive
// it came from must outlive it. Reading stops (read() gives -1, atEnd() true) at the
// first fault: a damaged or cut stream, more bytes than the entry declares, or a CRC
// that does not match at its end.
class ZipEntryReader : public QIODevice {
public:
    ~ZipEntryReader() override;

    // Empty while the entry reads well, else what is wrong with it.
    const std::string& fault() const { return m_fault; }
    // The bytes unpacked so far.
    qint64 unpacked() const { return m_unpacked; }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_finished || !m_fault.empty(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    friend class ZipArchive;
    ZipEntryReader(const char* packed, qint64 packedSize, quint16 method, quint64 size, quint32 crc, QString name);
    qint64 fail(const char* what);

    const char* m_packed;
    qint64 m_packedSize;
    qint64 m_packedRead = 0;
    quint16 m_method;
    quint64 m_size;
    quint32 m_crc;
    QString m_name;
    std::unique_ptr<z_stream_s> m_stream;
    quint32 m_runningCrc = 0;
    qint64 m_unpacked = 0;
    bool m_finished = false;
    std::string m_fault;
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
    // The entry to unpack while reading it. Throws ZipReadError at once when it is
    // missing, encrypted, cut short, in an unsupported form or declares more than
    // `maxBytes`; damage inside the packed stream shows as the reader's fault.
    std::unique_ptr<ZipEntryReader> open(const QString& name, qint64 maxBytes) const;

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
