#include "core/exchange/xlsx_reader.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zlib.h>

namespace {

using Reader = QXmlStreamReader;

quint32 le32(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint16 le16(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

// The zip's parts, unpacked on demand within the caps. The archive is read from
// its central directory; parts are stored or deflated, as every spreadsheet
// program writes them.
class Package {
public:
    Package(const QByteArray& bytes, const XlsxReader::Limits& limits)
        : m_bytes(bytes)
        , m_limits(limits)
    {
        constexpr qsizetype eocdSize = 22;
        qsizetype eocd = -1;
        for (qsizetype at = m_bytes.size() - eocdSize; at >= 0 && at >= m_bytes.size() - eocdSize - 0xFFFF; --at) {
            if (le32(m_bytes, at) == 0x06054b50) {
                eocd = at;
                break;
            }
        }
        if (eocd < 0)
            throw XlsxReadError("the file is not a zip archive");
        const quint16 entries = le16(m_bytes, eocd + 10);
        const quint32 directorySize = le32(m_bytes, eocd + 12);
        const quint32 directoryOffset = le32(m_bytes, eocd + 16);
        if (entries == 0xFFFF || directoryOffset == 0xFFFFFFFFu)
            throw XlsxReadError("zip64 archives are not read");
        if (entries > m_limits.maxEntries)
            throw XlsxReadError("the archive holds too many entries");
        if (qint64(directoryOffset) + directorySize > eocd)
            throw XlsxReadError("the zip directory is damaged");
        qsizetype at = directoryOffset;
        for (int i = 0; i < entries; ++i) {
            if (at + 46 > eocd || le32(m_bytes, at) != 0x02014b50)
                throw XlsxReadError("the zip directory is damaged");
            Entry entry;
            entry.flags = le16(m_bytes, at + 8);
            entry.method = le16(m_bytes, at + 10);
            entry.crc = le32(m_bytes, at + 16);
            entry.packed = le32(m_bytes, at + 20);
            entry.unpacked = le32(m_bytes, at + 24);
            const quint16 nameLength = le16(m_bytes, at + 28);
            const quint16 extraLength = le16(m_bytes, at + 30);
            const quint16 commentLength = le16(m_bytes, at + 32);
            entry.localHeader = le32(m_bytes, at + 42);
            if (at + 46 + nameLength > eocd)
                throw XlsxReadError("the zip directory is damaged");
            const QString name = QString::fromUtf8(m_bytes.constData() + at + 46, nameLength);
            m_entries.insert(name.toLower(), entry);
            at += 46 + nameLength + extraLength + commentLength;
        }
    }

    bool contains(const QString& name) const { return m_entries.contains(name.toLower()); }

    QByteArray part(const QString& name)
    {
        const auto found = m_entries.constFind(name.toLower());
        if (found == m_entries.constEnd())
            throw XlsxReadError("the workbook lacks the part " + name.toStdString());
        const Entry& entry = *found;
        const std::string what = "the part " + name.toStdString();
        if (entry.flags & 1)
            throw XlsxReadError(what + " is encrypted");
        m_unpacked += entry.unpacked;
        if (m_unpacked > m_limits.maxUnpackedBytes)
            throw XlsxReadError("the workbook is too large when unpacked");
        const qsizetype header = entry.localHeader;
        if (header + 30 > m_bytes.size() || le32(m_bytes, header) != 0x04034b50)
            throw XlsxReadError(what + " is damaged");
        const qsizetype data = header + 30 + le16(m_bytes, header + 26) + le16(m_bytes, header + 28);
        if (data + qint64(entry.packed) > m_bytes.size())
            throw XlsxReadError(what + " is damaged");
        QByteArray out;
        if (entry.method == 0) {
            out = m_bytes.mid(data, entry.packed);
        } else if (entry.method == 8) {
            out = inflateRaw(m_bytes.constData() + data, entry.packed, entry.unpacked, what);
        } else {
            throw XlsxReadError(what + " is packed in a way we do not read");
        }
        if (out.size() != qsizetype(entry.unpacked)
            || crc32(0L, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size())) != entry.crc)
            throw XlsxReadError(what + " is damaged");
        return out;
    }

private:
    struct Entry {
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 packed = 0;
        quint32 unpacked = 0;
        quint32 localHeader = 0;
    };

    // Inflates at most `expected` bytes; more output means a damaged or hostile part.
    static QByteArray inflateRaw(const char* input, quint32 size, quint32 expected, const std::string& what)
    {
        QByteArray out(qsizetype(expected) + 1, Qt::Uninitialized);
        z_stream stream {};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw XlsxReadError(what + " cannot be unpacked");
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
        stream.avail_in = size;
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        const int result = inflate(&stream, Z_FINISH);
        const uLong written = stream.total_out;
        inflateEnd(&stream);
        if (result != Z_STREAM_END)
            throw XlsxReadError(what + " is damaged");
        out.truncate(qsizetype(written));
        return out;
    }

    const QByteArray& m_bytes;
    XlsxReader::Limits m_limits;
    QHash<QString, Entry> m_entries;
    qint64 m_unpacked = 0;
};

void checkXml(const Reader& xml, const QString& part)
{
    if (xml.hasError())
        throw XlsxReadError("the part " + part.toStdString() + " is not well-formed XML");
}

// The text of the element the reader stands on, <t> children joined (rich runs),
// phonetic runs left out. The reader ends on the element's end.
QString runsText(Reader& xml)
{
    QString text;
    const QStringView outer = xml.name();
    const QString outerName = outer.toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(Reader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == outerName)
                break;
        }
    }
    return text;
}

QStringList readSharedStrings(const QByteArray& data)
{
    QStringList strings;
    Reader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << runsText(xml);
    }
    checkXml(xml, QStringLiteral("sharedStrings"));
    return strings;
}

// Relationship id -> target part name (from the package root).
QHash<QString, QString> readRelationships(const QByteArray& data, const QString& baseFolder, QString* sharedStrings)
{
    QHash<QString, QString> targets;
    Reader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        const auto attributes = xml.attributes();
        QString target = attributes.value(QLatin1String("Target")).toString();
        if (target.startsWith(QLatin1Char('/')))
            target = target.mid(1);
        else
            target = baseFolder + target;
        targets.insert(attributes.value(QLatin1String("Id")).toString(), target);
        if (attributes.value(QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings")))
            *sharedStrings = target;
    }
    checkXml(xml, QStringLiteral("workbook relationships"));
    return targets;
}

void readSheetData(const QByteArray& data, const QString& part, const QStringList& shared, XlsxReader::Sheet& sheet)
{
    Reader xml(data);
    int rowNumber = 0;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            rowNumber = ok && r > 0 ? r : rowNumber + 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const auto attributes = xml.attributes();
            const QString reference = attributes.value(QLatin1String("r")).toString();
            const int fromReference = XlsxReader::columnIndex(reference);
            column = fromReference >= 0 ? fromReference : column + 1;
            if (rowNumber == 0)
                rowNumber = 1;
            const QString type = attributes.value(QLatin1String("t")).toString();
            QString value;
            bool hasValue = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    value = runsText(xml);
                    hasValue = true;
                }
            }
            if (!hasValue)
                continue;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.trimmed().toInt(&ok);
                if (!ok || index < 0 || index >= shared.size())
                    throw XlsxReadError("a cell of " + part.toStdString() + " names a missing shared string");
                value = shared[index];
            } else if (type == QLatin1String("b")) {
                value = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            }
            if (!value.isEmpty())
                sheet.rows[rowNumber][column] = value;
        }
    }
    checkXml(xml, part);
}

} // namespace

QString XlsxReader::Sheet::cell(int row, int column) const
{
    const auto found = rows.constFind(row);
    return found == rows.constEnd() ? QString() : found->value(column);
}

int XlsxReader::columnIndex(QStringView reference)
{
    int index = 0;
    int letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        index = index * 26 + (u - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : index - 1;
}

QList<XlsxReader::Sheet> XlsxReader::read(const QByteArray& bytes, const Limits& limits)
{
    Package package(bytes, limits);
    QString sharedPart;
    const QHash<QString, QString> targets = readRelationships(
        package.part(QStringLiteral("xl/_rels/workbook.xml.rels")), QStringLiteral("xl/"), &sharedPart);
    if (sharedPart.isEmpty() && package.contains(QStringLiteral("xl/sharedStrings.xml")))
        sharedPart = QStringLiteral("xl/sharedStrings.xml");
    const QStringList shared = sharedPart.isEmpty() || !package.contains(sharedPart)
        ? QStringList()
        : readSharedStrings(package.part(sharedPart));

    QList<Sheet> sheets;
    QList<QString> parts;
    {
        Reader xml(package.part(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
                continue;
            const auto attributes = xml.attributes();
            QString relation;
            for (const auto& attribute : attributes) {
                if (attribute.name() == QLatin1String("id"))
                    relation = attribute.value().toString();
            }
            const QString target = targets.value(relation);
            if (target.isEmpty())
                throw XlsxReadError("a sheet of the workbook has no part");
            Sheet sheet;
            sheet.name = attributes.value(QLatin1String("name")).toString();
            sheets << sheet;
            parts << target;
        }
        checkXml(xml, QStringLiteral("workbook"));
    }
    for (int i = 0; i < sheets.size(); ++i)
        readSheetData(package.part(parts[i]), parts[i], shared, sheets[i]);
    return sheets;
}
