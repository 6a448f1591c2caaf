/*
 * Unpacks an xlsx package and turns its XML into sheets of text cells, keyed by 1-based row and
 * zero-based column. Reading goes from the relationships to the shared strings, then the sheet
 * list, then the data of each sheet, since each later step needs what an earlier one found.
 * Package hands out a part as a stream over the unpacking reader, and the part adds its size to a
 * common byte count when it is destroyed. One CellBudget likewise runs through the shared strings
 * and the sheets. Loops over the XML end quietly on an error, so a part's finish must follow to
 * raise it.
 */
#include "core/exchange/xlsx_reader.h"

#include "core/helpers/zip_archive.h"

#include <QBuffer>
#include <QHash>
#include <QXmlStreamReader>

#include <memory>
#include <string_view>

namespace {

using XmlReader = QXmlStreamReader;

// Marked noreturn so that a function returning a value, such as Package::part, may end with this
// call.
[[noreturn]] void damaged(const std::string& why, const QString& part)
{
    throw XlsxReadError("the workbook is damaged or too large: " + why, XlsxReadError::Fault::DamagedPart, part);
}

// A sheet's part is named to the user by the sheet's name.
void checkXml(const XmlReader& xml, const QString& part, const QString* sheet = nullptr)
{
    if (xml.hasError())
        throw XlsxReadError(
            "the part " + part.toStdString() + " is not well-formed XML: " + xml.errorString().toStdString(),
            sheet ? XlsxReadError::Fault::MalformedSheet : XlsxReadError::Fault::MalformedPart, sheet ? *sheet : part);
}

// The zip's parts, each unpacked while its XML is read, so that the readers' caps on
// rows and cells stop a part before the rest of it is unpacked. All parts together
// unpack to at most the cap on unpacked bytes.
class Package {
public:
    // Entries are filed under lower-case names because part names in a package are compared
    // without regard to case. If two entries differ just by case, the later one is found.
    Package(const QByteArray& bytes, const XlsxReader::Limits& limits)
        : m_zip(open(bytes, limits))
        , m_limits(limits)
    {
        for (const QString& name : m_zip.names())
            m_names.insert(name.toLower(), name);
    }

    bool contains(const QString& name) const { return m_names.contains(name.toLower()); }

    // One part being read: its XML, over the unpacking reader.
    class Part {
    public:
        // Takes the package's counter by reference, so a part must not outlive its package.
        Part(std::unique_ptr<ZipEntryReader> reader, QString name, qint64& unpacked)
            : m_reader(std::move(reader))
            , m_name(std::move(name))
            , m_unpacked(unpacked)
            , xml(m_reader.get())
        {
        }
        // Counted on destruction, so the bytes are added even when reading ends in an exception.
        // The next part is opened with what remains: a cap of 100 with 30 used leaves 70. Two
        // parts open at once would both be given the same remainder, so parts are read one after
        // another.
        ~Part() { m_unpacked += m_reader->unpacked(); }
        Part(const Part&) = delete;
        Part& operator=(const Part&) = delete;

        // After the XML's end: the part's damage, else malformed XML, throws. The rest
        // of a well-formed part is unpacked too, so that its CRC is checked.
        void finish(const QString* sheet = nullptr)
        {
            if (!xml.hasError()) {
                char rest[16384];
                while (m_reader->read(rest, sizeof rest) > 0) { }
            }
            // Comes before the XML check because damaged data also cuts the XML short, and the
            // message should name the cause rather than its effect.
            if (!m_reader->fault().empty())
                damaged(m_reader->fault(), m_name);
            checkXml(xml, m_name, sheet);
        }

    private:
        std::unique_ptr<ZipEntryReader> m_reader;
        QString m_name;
        qint64& m_unpacked;

    public:
        // Declared after m_reader because members are built in the order of declaration and this
        // one takes the reader's pointer. It is also destroyed first, while the device it reads
        // from still exists.
        XmlReader xml;
    };

    std::unique_ptr<Part> part(const QString& name)
    {
        const auto found = m_names.constFind(name.toLower());
        if (found == m_names.constEnd())
            throw XlsxReadError(
                "the workbook lacks the part " + name.toStdString(), XlsxReadError::Fault::MissingPart, name);
        try {
            // The archive is asked for the name as it spells it, while errors carry the name the
            // caller used.
            return std::make_unique<Part>(m_zip.open(*found, m_limits.maxUnpackedBytes - m_unpacked), name, m_unpacked);
        } catch (const ZipTooLargeError& error) {
            throw XlsxReadError(
                std::string("the workbook is too large: ") + error.what(), XlsxReadError::Fault::TooLarge, name);
        } catch (const ZipReadError& error) {
            damaged(error.what(), name);
        }
    }

private:
    // Static because it runs while the members are being initialised. It turns the archive's own
    // error into the type that callers of the reader catch.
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
    // Bytes unpacked by parts already destroyed; a part still being read is not in it yet.
    qint64 m_unpacked = 0;
};

// The text of the element the reader stands on, <t> children joined (rich runs),
// phonetic runs left out. The reader ends on the element's end.
QString runsText(XmlReader& xml)
{
    QString text;
    const QStringView outer = xml.name();
    // The name is copied because the view points into the reader's own data, which changes with
    // the next token.
    const QString outerName = outer.toString();
    // Depth inside phonetic runs; text counts just at depth 0.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(XmlReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == outerName)
                break;
        }
    }
    // On broken XML the loop stops early and the text so far is returned; the caller's finish then
    // raises the error.
    return text;
}

// An empty sheet name stands for the whole workbook. The word passed as what also sets the rows
// flag of the error, so a row cap has to be reported with exactly "rows".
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
        // Counts first and compares after, so a limit of 3 lets three cells through and throws on
        // the fourth.
        if (++used > limit)
            tooLarge(QString(), "cells", limit);
    }
};

// Cells refer to these strings by position, so an empty entry has to stay in the list; dropping it
// would shift the texts after it. Entries draw on the same budget as cells, and do so before their
// text is read.
QStringList readSharedStrings(Package::Part& part, CellBudget& budget)
{
    QStringList strings;
    XmlReader& xml = part.xml;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            budget.take();
            strings << runsText(xml);
        }
    }
    part.finish();
    return strings;
}

// Relationship id -> target part name (from the package root).
QHash<QString, QString> readRelationships(Package::Part& part, const QString& baseFolder, QString* sharedStrings)
{
    QHash<QString, QString> targets;
    XmlReader& xml = part.xml;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        const auto attributes = xml.attributes();
        QString target = attributes.value(QLatin1String("Target")).toString();
        // A leading slash means a path from the package root, otherwise the path starts at the
        // base folder. With base "xl/", both "/xl/worksheets/sheet1.xml" and
        // "worksheets/sheet1.xml" give "xl/worksheets/sheet1.xml".
        if (target.startsWith(QLatin1Char('/')))
            target = target.mid(1);
        else
            target = baseFolder + target;
        targets.insert(attributes.value(QLatin1String("Id")).toString(), target);
        // Just the end of the type is compared, so it matches whichever namespace the file uses.
        // Without such a relationship the caller's string stays as it was.
        if (attributes.value(QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings")))
            *sharedStrings = target;
    }
    part.finish();
    return targets;
}

// A number as a number cell holds it (the schema's double): an optional sign, digits
// with an optional point (a point with digits on either side), an optional exponent;
// or INF, -INF, NaN. Blanks around it are allowed.
bool isCellNumber(QStringView text)
{
    text = text.trimmed();
    if (text == QLatin1String("INF") || text == QLatin1String("-INF") || text == QLatin1String("NaN"))
        return true;
    qsizetype at = 0;
    // Moves past a run of digits and returns how many there were, so callers can tell an absent
    // number from a present one.
    const auto digits = [&] {
        const qsizetype from = at;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
            ++at;
        return at - from;
    };
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    // Digits on both sides of the point are added up, so "5." and ".5" pass while a lone "." has
    // none and fails.
    qsizetype mantissa = digits();
    if (at < text.size() && text[at] == u'.') {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
            ++at;
        // An exponent mark needs digits after it: "1.5E-3" passes and "1e" does not.
        if (digits() == 0)
            return false;
    }
    // The scan must reach the end of the text: "1,5" stops at the comma and is refused.
    return at == text.size();
}

// Rows and cells are counted as their elements come out of the unpacking, empty ones
// too, so a sheet past the caps stops there.
void readSheetData(Package::Part& data, const QString& part, const QStringList& shared,
    const XlsxReader::Limits& limits, CellBudget& budget, XlsxReader::Sheet& sheet)
{
    XmlReader& xml = data.xml;
    int rowNumber = 0;
    int column = -1;
    int rowElements = 0;
    int cellElements = 0;
    const auto outOfRange = [&](const char* what, XlsxReadError::Fault fault) {
        throw XlsxReadError(
            "a " + std::string(what) + " number of " + part.toStdString() + " is out of range", fault, sheet.name);
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            if (++rowElements > limits.maxRowsPerSheet)
                tooLarge(sheet.name, "rows", limits.maxRowsPerSheet);
            bool ok = false;
            // A missing or unusable number continues from the row before: a row numbered 5
            // followed by one without a number gives 6.
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // Numbers go up to kMaxRow, so the next row's number cannot overflow.
            rowNumber = ok && r > 0 ? r : rowNumber + 1;
            if (rowNumber > XlsxReader::kMaxRow)
                outOfRange("row", XlsxReadError::Fault::RowOutOfRange);
            // Set back to -1 so that a first cell without a reference lands in column 0.
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            if (++cellElements > limits.maxCellsPerSheet)
                tooLarge(sheet.name, "cells", limits.maxCellsPerSheet);
            budget.take();
            const auto attributes = xml.attributes();
            const QString reference = attributes.value(QLatin1String("r")).toString();
            const int fromReference = XlsxReader::columnIndex(reference);
            // Just the letters of the reference are used; the row comes from the row element.
            // After "C7", which is column 2, a cell without a reference gets column 3.
            column = fromReference >= 0 ? fromReference : column + 1;
            if (column >= XlsxReader::kMaxColumns)
                outOfRange("column", XlsxReadError::Fault::ColumnOutOfRange);
            // A cell that appears before the first row element is put in row 1.
            if (rowNumber == 0)
                rowNumber = 1;
            const QString type = attributes.value(QLatin1String("t")).toString();
            QString value;
            bool hasValue = false;
            // Reads to the end of the cell and picks up its stored value or inline text. A
            // formula's own text is passed over, so such a cell gives the result saved with it.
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
            // The column has already moved on, so a cell without a value still holds its place for
            // the cells after it.
            if (!hasValue)
                continue;
            // Applies just to cells with no type or the number type; values of other types are
            // kept as text or translated below.
            if ((type.isEmpty() || type == QLatin1String("n")) && !value.isEmpty() && !isCellNumber(value)) {
                const QString cell = XlsxReader::cellName(rowNumber, column);
                constexpr qsizetype kShown = 40;
                // Long content is cut to 40 characters and an ellipsis to keep the message
                // readable.
                const QString shown = value.size() > kShown ? value.left(kShown) + QChar(0x2026) : value;
                throw XlsxReadError("the number cell " + cell.toStdString() + " of " + part.toStdString() + " holds "
                        + shown.toStdString() + ", which is not a number",
                    XlsxReadError::Fault::NotANumber, sheet.name + QStringLiteral(", ") + cell, shown);
            }
            if (type == QLatin1String("s")) {
                bool ok = false;
                // The value of such a cell is a position in the shared strings, so it is checked
                // against the list before use.
                const int index = value.trimmed().toInt(&ok);
                if (!ok || index < 0 || index >= shared.size())
                    throw XlsxReadError("a cell of " + part.toStdString() + " names a missing shared string",
                        XlsxReadError::Fault::MissingSharedString, sheet.name);
                value = shared[index];
            } else if (type == QLatin1String("b")) {
                value = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            }
            // Empty values are not stored, so a row in the map has at least one cell with text.
            // The import relies on this when it takes the first stored row as the header.
            if (value.isEmpty())
                continue;
            // Row elements with the same number share one entry, and a later value for the same
            // column replaces the earlier one.
            auto row = sheet.rows.find(rowNumber);
            if (row == sheet.rows.end()) {
                if (sheet.rows.size() >= limits.maxRowsPerSheet)
                    tooLarge(sheet.name, "rows", limits.maxRowsPerSheet);
                row = sheet.rows.insert(rowNumber, {});
            }
            row->insert(column, value);
        }
    }
    // The sheet's name is passed on so that malformed XML is reported by the name the user knows,
    // not by the part's path.
    data.finish(&sheet.name);
}

} // namespace

QString XlsxReader::Sheet::cell(int row, int column) const
{
    const auto found = rows.constFind(row);
    return found == rows.constEnd() ? QString() : found->value(column);
}

// Letters count in base 26 without a zero digit, hence the minus one at each step. Column 26
// starts as 27, gives "A", goes on with 1 and gives "A" again, so row 5 reads "AA5".
QString XlsxReader::cellName(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// The reverse of the letters in cellName, stopping at the first character that is not a letter: in
// "AB12", A gives 1 and B gives 1 * 26 + 2 = 28, so the index is 27. Lower case is accepted.
int XlsxReader::columnIndex(QStringView reference)
{
    int index = 0;
    int letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        index = index * 26 + (u - u'A' + 1);
        // A fourth letter gives -1, which also keeps the index from overflowing. The sheet reader
        // then treats the cell as having no reference.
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
    // The temporary part lives until the end of this statement, so its bytes are counted before
    // the next part is opened. The shared strings and sheet data below rely on the same timing.
    const QHash<QString, QString> targets = readRelationships(
        *package.part(QStringLiteral("xl/_rels/workbook.xml.rels")), QStringLiteral("xl/"), &sharedPart);
    // Falls back to the usual part name when no relationship points to the shared strings.
    if (sharedPart.isEmpty() && package.contains(QStringLiteral("xl/sharedStrings.xml")))
        sharedPart = QStringLiteral("xl/sharedStrings.xml");
    // A shared strings part that is named but absent gives an empty list, so reading fails just
    // when a cell refers to a shared string.
    const QStringList shared = sharedPart.isEmpty() || !package.contains(sharedPart)
        ? QStringList()
        : readSharedStrings(*package.part(sharedPart), budget);

    QList<Sheet> sheets;
    QList<QString> parts;
    {
        // The block ends this part's life before the sheets are read, which adds its bytes to the
        // count in time.
        const std::unique_ptr<Package::Part> part = package.part(QStringLiteral("xl/workbook.xml"));
        XmlReader& xml = part->xml;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
                continue;
            const auto attributes = xml.attributes();
            QString relation;
            for (const auto& attribute : attributes) {
                // The name is compared without its namespace prefix, so the relationship id is
                // found whatever prefix the file declares. The sheetId attribute has a different
                // local name and does not match.
                if (attribute.name() == QLatin1String("id"))
                    relation = attribute.value().toString();
            }
            Sheet sheet;
            sheet.name = attributes.value(QLatin1String("name")).toString();
            const QString target = targets.value(relation);
            if (target.isEmpty())
                throw XlsxReadError(
                    "a sheet of the workbook has no part", XlsxReadError::Fault::SheetWithoutPart, sheet.name);
            // The two lists grow together, so that the loop below can pair a sheet with its part
            // by index.
            sheets << sheet;
            parts << target;
        }
        part->finish();
    }
    // Sheets keep the order of the workbook's list, and the budget carries over from one to the
    // next.
    for (int i = 0; i < sheets.size(); ++i)
        readSheetData(*package.part(parts[i]), parts[i], shared, limits, budget, sheets[i]);
    return sheets;
}
