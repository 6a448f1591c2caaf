#include "core/exchange/xlsx_reader.h"

#include "core/helpers/zip_archive.h"

#include <QBuffer>
#include <QHash>
#include <QXmlStreamReader>

#include <string_view>

namespace {

using Reader = QXmlStreamReader;

// The zip's parts, read on demand within the caps.
class Package {
public:
    Package(const QByteArray& bytes, const XlsxReader::Limits& limits)
        : m_zip(open(bytes, limits))
        , m_limits(limits)
    {
        for (const QString& name : m_zip.names())
            m_names.insert(name.toLower(), name);
    }

    bool contains(const QString& name) const { return m_names.contains(name.toLower()); }

    QByteArray part(const QString& name)
    {
        const auto found = m_names.constFind(name.toLower());
        if (found == m_names.constEnd())
            throw XlsxReadError("the workbook lacks the part " + name.toStdString());
        QByteArray data;
        try {
            data = m_zip.read(*found, m_limits.maxUnpackedBytes - m_unpacked);
        } catch (const ZipReadError& error) {
            throw XlsxReadError(std::string("the workbook is damaged or too large: ") + error.what());
        }
        m_unpacked += data.size();
        return data;
    }

private:
    static ZipArchive open(const QByteArray& bytes, const XlsxReader::Limits& limits)
    {
        try {
            return ZipArchive(bytes, limits.maxEntries);
        } catch (const ZipReadError& error) {
            throw XlsxReadError(error.what());
        }
    }

    ZipArchive m_zip;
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

[[noreturn]] void tooLarge(const QString& sheet, const char* what, qint64 limit)
{
    const std::string where = sheet.isEmpty() ? std::string("the workbook") : "the sheet " + sheet.toStdString();
    throw XlsxTooLargeError(
        where + " holds more than " + std::to_string(limit) + " " + what + ", far more than any catalogue has", sheet,
        std::string_view(what) == "rows", limit);
}

// Cells read so far against the workbook's cap.
struct CellBudget {
    qint64 used = 0;
    qint64 limit = 0;
    void take()
    {
        if (++used > limit)
            tooLarge(QString(), "cells", limit);
    }
};

QStringList readSharedStrings(const QByteArray& data, CellBudget& budget)
{
    QStringList strings;
    Reader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            budget.take();
            strings << runsText(xml);
        }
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

void readSheetData(const QByteArray& data, const QString& part, const QStringList& shared,
    const XlsxReader::Limits& limits, CellBudget& budget, XlsxReader::Sheet& sheet)
{
    Reader xml(data);
    int rowNumber = 0;
    int column = -1;
    int cells = 0;
    const auto outOfRange = [&](const char* what) {
        throw XlsxReadError("a " + std::string(what) + " number of " + part.toStdString() + " is out of range");
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // Numbers go up to kMaxRow, so the next row's number cannot overflow.
            rowNumber = ok && r > 0 ? r : rowNumber + 1;
            if (rowNumber > XlsxReader::kMaxRow)
                outOfRange("row");
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const auto attributes = xml.attributes();
            const QString reference = attributes.value(QLatin1String("r")).toString();
            const int fromReference = XlsxReader::columnIndex(reference);
            column = fromReference >= 0 ? fromReference : column + 1;
            if (column >= XlsxReader::kMaxColumns)
                outOfRange("column");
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
            if (value.isEmpty())
                continue;
            auto row = sheet.rows.find(rowNumber);
            if (row == sheet.rows.end()) {
                if (sheet.rows.size() >= limits.maxRowsPerSheet)
                    tooLarge(sheet.name, "rows", limits.maxRowsPerSheet);
                row = sheet.rows.insert(rowNumber, {});
            }
            if (++cells > limits.maxCellsPerSheet)
                tooLarge(sheet.name, "cells", limits.maxCellsPerSheet);
            budget.take();
            row->insert(column, value);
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
    CellBudget budget {0, limits.maxCells};
    QString sharedPart;
    const QHash<QString, QString> targets = readRelationships(
        package.part(QStringLiteral("xl/_rels/workbook.xml.rels")), QStringLiteral("xl/"), &sharedPart);
    if (sharedPart.isEmpty() && package.contains(QStringLiteral("xl/sharedStrings.xml")))
        sharedPart = QStringLiteral("xl/sharedStrings.xml");
    const QStringList shared = sharedPart.isEmpty() || !package.contains(sharedPart)
        ? QStringList()
        : readSharedStrings(package.part(sharedPart), budget);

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
        readSheetData(package.part(parts[i]), parts[i], shared, limits, budget, sheets[i]);
    return sheets;
}
