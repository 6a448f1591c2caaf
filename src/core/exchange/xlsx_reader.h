#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <stdexcept>

// The file is not a workbook we can read (not a zip, a part missing or malformed,
// over the size caps). `what()` is the technical reason for the log; `fault` and
// `where` say what is wrong in words a reader of the workbook can act on.
class XlsxReadError : public std::runtime_error {
public:
    enum class Fault {
        NotWorkbook, // not a zip archive, or its directory cannot be read
        MissingPart, // `where`: the part's name
        DamagedPart, // `where`: the part's name; its packed data cannot be unpacked
        MalformedPart, // `where`: the part's name; not well-formed XML
        MalformedSheet, // `where`: the sheet's name; its part is not well-formed XML
        RowOutOfRange, // `where`: the sheet's name
        ColumnOutOfRange, // `where`: the sheet's name
        MissingSharedString, // `where`: the sheet's name
        SheetWithoutPart, // `where`: the sheet's name
        // `where`: the sheet's name, ", " and the cell's ("Стены, F2"); `value`: what
        // the number cell holds instead of a number ("36,2"; its first 40 characters)
        NotANumber,
        TooLarge, // `where`: the part's name; the parts unpack past the cap on unpacked bytes
    };
    explicit XlsxReadError(
        const std::string& message, Fault fault = Fault::NotWorkbook, QString where = {}, QString value = {})
        : std::runtime_error(message)
        , fault(fault)
        , where(std::move(where))
        , value(std::move(value))
    {
    }
    Fault fault;
    QString where;
    QString value;
};

// A sheet or workbook past the reader's caps on rows and cells. The caps lie far
// above any real catalogue; `what()` names the sheet and the cap.
class XlsxTooLargeError : public XlsxReadError {
public:
    XlsxTooLargeError(const std::string& message, QString sheet, bool rows, qint64 limit)
        : XlsxReadError(message)
        , sheet(std::move(sheet))
        , rows(rows)
        , limit(limit)
    {
    }
    QString sheet; // empty when the cap is the whole workbook's
    bool rows; // the cap is on rows, else on cells
    qint64 limit;
};

// A small reader of xlsx workbooks (our zip reader over zlib): the sheets in workbook order with the text of
// every non-empty cell. Shared strings (rich runs joined), inline strings, numbers
// (as written in the file), booleans and formula results are read; styles and
// formulas themselves are not. A number cell (or a formula's number result) that
// holds anything but a number as the file format writes it ("36.2", "-1E-3"; never
// "36,2") is refused, as the spreadsheet programs refuse it.
class XlsxReader {
public:
    // Rows and cells are counted as the sheet unpacks, each row and cell element
    // whether it holds a text or not, so a sheet past a cap stops there.
    struct Limits {
        int maxEntries = 2000; // zip entries
        // All parts read, unpacked: about 100 000 catalogue works with their norms.
        qint64 maxUnpackedBytes = 64LL * 1024 * 1024;
        int maxRowsPerSheet = 100000; // row elements
        int maxCellsPerSheet = 1000000; // cell elements
        int maxCells = 2000000; // cell elements and shared strings, the whole workbook
    };

    // The largest row and column numbers a sheet can have (as in the spreadsheet
    // programs); a reference past them makes the sheet malformed.
    static constexpr int kMaxRow = 1048576;
    static constexpr int kMaxColumns = 16384;

    struct Sheet {
        QString name;
        // Row number (from 1) -> column index (from 0, A = 0) -> cell text.
        QMap<int, QMap<int, QString>> rows;

        // The cell's text, empty when the cell is empty or missing.
        QString cell(int row, int column) const;
    };

    static QList<Sheet> read(const QByteArray& bytes, const Limits& limits);
    static QList<Sheet> read(const QByteArray& bytes) { return read(bytes, Limits {}); }

    // "A" -> 0, "AB" -> 27; -1 when the reference has no letters.
    static int columnIndex(QStringView reference);
    // Row 2 (from 1), column 5 (from 0) -> "F2".
    static QString cellName(int row, int column);
};
