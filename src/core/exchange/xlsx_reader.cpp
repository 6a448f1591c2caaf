#include "core/exchange/xlsx_reader.h"

#include <QBuffer>
#include <QHash>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>

namespace {

using Reader = QXmlStreamReader;

// The zip's parts, read on demand within the caps.
class Package {
public:
    Package(const QByteArray& bytes, const XlsxReader::Limits& limits)
        : m_bytes(bytes)
        , m_buffer(&m_bytes)
        , m_zip(&m_buffer)
        , m_limits(limits)
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            throw XlsxReadError("the file is not a zip archive");
        if (m_zip.getEntriesCount() > m_limits.maxEntries)
            throw XlsxReadError("the archive holds too many entries");
        for (const QString& name : m_zip.getFileNameList())
            m_names.insert(name.toLower(), name);
    }

    bool contains(const QString& name) const { return m_names.contains(name.toLower()); }

    QByteArray part(const QString& name)
    {
        const auto found = m_names.constFind(name.toLower());
        if (found == m_names.constEnd())
            throw XlsxReadError("the workbook lacks the part " + name.toStdString());
        if (!m_zip.setCurrentFile(*found))
            throw XlsxReadError("the part " + name.toStdString() + " cannot be opened");
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly))
            throw XlsxReadError("the part " + name.toStdString() + " cannot be opened");
        QByteArray data;
        char chunk[64 * 1024];
        for (;;) {
            const qint64 got = file.read(chunk, sizeof chunk);
            if (got < 0)
                throw XlsxReadError("the part " + name.toStdString() + " is damaged");
            if (got == 0)
                break;
            m_unpacked += got;
            if (m_unpacked > m_limits.maxUnpackedBytes)
                throw XlsxReadError("the workbook is too large when unpacked");
            data.append(chunk, got);
        }
        file.close();
        if (file.getZipError() != 0)
            throw XlsxReadError("the part " + name.toStdString() + " is damaged");
        return data;
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QuaZip m_zip;
    XlsxReader::Limits m_limits;
    QHash<QString, QString> m_names;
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
