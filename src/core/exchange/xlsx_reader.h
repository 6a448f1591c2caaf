#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <stdexcept>

// The file is not a workbook we can read (not a zip, a part missing or malformed,
// over the size caps).
class XlsxReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A small reader of xlsx workbooks (QuaZip for the zip): the sheets in workbook order with the text of
// every non-empty cell. Shared strings (rich runs joined), inline strings, numbers
// (as written in the file), booleans and formula results are read; styles and
// formulas themselves are not.
class XlsxReader {
public:
    struct Limits {
        int maxEntries = 2000; // zip entries
        qint64 maxUnpackedBytes = 256LL * 1024 * 1024; // all parts read, unpacked
    };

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
};
