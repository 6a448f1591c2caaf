#pragma once

#include "core/helpers/xlsx_grid_writer.h"

#include <QString>

// The cell styles and the table blocks the estimate, act and invoice workbooks share.
namespace ExcelGrid {

// Registers every named style of the estimate, act and invoice workbooks.
void addStyles(XlsxGridWriter& writer);

// "BD" + 17 -> "BD17".
inline QString at(const char* column, int row)
{
    return QLatin1String(column) + QString::number(row);
}

// The table blocks: number, name, unit, quantity, price, sum.
struct Block {
    const char* first;
    const char* last;
};
inline constexpr Block kNumber {"A", "B"};
inline constexpr Block kName {"C", "AW"};
inline constexpr Block kUnit {"AX", "BC"};
inline constexpr Block kQuantity {"BD", "BI"};
inline constexpr Block kPrice {"BJ", "BO"};
inline constexpr Block kSum {"BP", "BU"};

// A line of the table across all blocks (A:BU).
void fullLine(XlsxGridWriter& writer, int row, const QString& text, const QString& style);
// A total line: label A:BO, value BP:BU with the number format, held in kopecks (as
// the PDF documents print it: no unrounded remainder behind the two decimals shown).
void totalLine(XlsxGridWriter& writer, int row, const QString& label, double value, bool red = false);
// One table row; the sum is the formula =BD<row>*BJ<row> with its value. The unit
// is centred unless a style is given.
void tableRow(XlsxGridWriter& writer, int row, const QString& number, const QString& numberStyle, const QString& name,
    const QString& unit, double quantity, double price, const QString& unitStyle = QString());
// A two-row header over the six blocks.
void tableHeader(XlsxGridWriter& writer, int row, const QStringList& titles, int height = 2);

} // namespace ExcelGrid
