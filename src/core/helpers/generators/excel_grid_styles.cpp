/*
 * Holds the named cell styles and the row layouts for xlsx sheets drawn on a grid of narrow
 * columns. addStyles registers the styles under string names, and the row functions pass those
 * names to the writer when they fill and merge column ranges. Each row function writes at the row
 * it is given and keeps no position, so the caller advances the row. A style renamed in addStyles
 * has to be renamed in the row functions too.
 */
#include "core/helpers/generators/excel_grid_styles.h"

#include "ground/rounding.h"

#include <QStringList>

namespace ExcelGrid {

namespace {

using H = XlsxGridWriter::HAlign;
using B = XlsxGridWriter::Border;

// Defaults describe a plain centred cell without border, colours or wrapping. A
// default-constructed QColor is invalid, which is how a style without its own font colour or fill
// is told apart from one that sets black.
XlsxGridWriter::CellStyle make(double size, bool bold = false, H align = H::Center, B border = B::None,
    QColor fontColor = {}, QColor fill = {}, bool wrap = false)
{
    XlsxGridWriter::CellStyle style;
    style.size = size;
    style.bold = bold;
    style.align = align;
    style.border = border;
    // Only the underline style gets an explicit black border; for the other kinds borderColor
    // keeps the default of CellStyle.
    if (border == B::Bottom)
        style.borderColor = QColor(0, 0, 0);
    style.fontColor = fontColor;
    style.fill = fill;
    style.wrap = wrap;
    return style;
}

} // namespace

void addStyles(XlsxGridWriter& writer)
{
    const QColor red(0xff, 0, 0);
    writer.addStyle(QStringLiteral("csCenter8"), make(8));
    writer.addStyle(QStringLiteral("csCenter9"), make(9));
    writer.addStyle(QStringLiteral("csLeft9"), make(9, false, H::Left));
    writer.addStyle(QStringLiteral("csCenter11"), make(11));
    writer.addStyle(QStringLiteral("csCenterVK11"), make(11, false, H::Center, B::None, QColor(0, 0, 0xff)));
    writer.addStyle(QStringLiteral("csCenterInstagram11"), make(11, false, H::Center, B::None, QColor(0xff, 0x66, 0)));
    writer.addStyle(QStringLiteral("csCenterWhatsApp11"), make(11, false, H::Center, B::None, QColor(0, 0xff, 0)));
    writer.addStyle(
        QStringLiteral("csCenterTelegram11"), make(11, false, H::Center, B::None, QColor(0x33, 0x66, 0xff)));
    writer.addStyle(QStringLiteral("csBoldCenter11"), make(11, true));
    writer.addStyle(QStringLiteral("csBoldCenter16"), make(16, true, H::Center, B::None, {}, {}, true));
    writer.addStyle(QStringLiteral("csLeftBold11"), make(11, true, H::Left));
    writer.addStyle(QStringLiteral("csCenterBold11Underline"), make(11, true, H::Center, B::Bottom));
    writer.addStyle(QStringLiteral("csCenterBordered9"), make(9, false, H::Center, B::All));
    writer.addStyle(QStringLiteral("csLeftBordered9"), make(9, false, H::Left, B::All, {}, {}, true));
    writer.addStyle(QStringLiteral("csCenterBoldBordered9"), make(9, true, H::Center, B::All));
    writer.addStyle(QStringLiteral("csCenterBoldBordered9Red"), make(9, true, H::Center, B::All, red));
    writer.addStyle(QStringLiteral("csLeftBoldBordered11"), make(11, true, H::Left, B::All));
    writer.addStyle(QStringLiteral("csLeftBoldBordered11Red"), make(11, true, H::Left, B::All, red));
    // The invoice's header and heading cells.
    const QColor blue(0xc9, 0xe6, 0xee);
    writer.addStyle(QStringLiteral("csCenterBlue9"), make(9, true, H::Center, B::All, {}, blue, true));
    writer.addStyle(QStringLiteral("csCenterBlue11"), make(11, true, H::Center, B::All, {}, blue));
    // Wrapping is switched on with the first table header; every cell of the style
    // shares the one style object, so all of them wrap.
    writer.addStyle(
        QStringLiteral("csCenterBoldBlue11"), make(11, true, H::Center, B::All, {}, QColor(0xc9, 0xe6, 0xee)));
}

// A to BU is the full width of the layout, the same outer columns that totalLine uses.
void fullLine(XlsxGridWriter& writer, int row, const QString& text, const QString& style)
{
    writer.setTextAndMerge(at("A", row), at("BU", row), text, style);
}

// The label takes A to BO and the amount BP to BU, so the two ranges meet without a gap or
// overlap. If one border column moves, the other must follow. red switches both cells together.
void totalLine(XlsxGridWriter& writer, int row, const QString& label, double value, bool red)
{
    writer.setTextAndMerge(at("A", row), at("BO", row), label,
        red ? QStringLiteral("csLeftBoldBordered11Red") : QStringLiteral("csLeftBoldBordered11"));
    writer.setNumberAndMerge(at("BP", row), at("BU", row), Rounding::roundKopecks(value),
        red ? QStringLiteral("csCenterBoldBordered9Red") : QStringLiteral("csCenterBoldBordered9"));
}

// Writes the six merged cells of one table row. An empty unitStyle falls back to the centred
// bordered style. Quantity and price are written as given, so any rounding has to be done by the
// caller.
void tableRow(XlsxGridWriter& writer, int row, const QString& number, const QString& numberStyle, const QString& name,
    const QString& unit, double quantity, double price, const QString& unitStyle)
{
    const QString centre = QStringLiteral("csCenterBordered9");
    writer.setTextAndMerge(at(kNumber.first, row), at(kNumber.last, row), number, numberStyle);
    writer.setTextAndMerge(at(kName.first, row), at(kName.last, row), name, QStringLiteral("csLeftBordered9"));
    writer.setTextAndMerge(at(kUnit.first, row), at(kUnit.last, row), unit, unitStyle.isEmpty() ? centre : unitStyle);
    writer.setNumberAndMerge(at(kQuantity.first, row), at(kQuantity.last, row), quantity, centre);
    writer.setNumberAndMerge(at(kPrice.first, row), at(kPrice.last, row), price, centre);
    const QString r = QString::number(row);
    // The formula names its columns directly: row 12 gives =BD12*BJ12. BD and BJ must therefore
    // stay the first columns of kQuantity and kPrice, as a merged range keeps its value in the
    // first cell. The product computed here is passed along with the formula.
    writer.setFormulaAndMerge(at(kSum.first, row), at(kSum.last, row),
        QStringLiteral("=BD") + r + QStringLiteral("*BJ") + r, quantity * price, centre);
}

// Titles are matched to the columns by position. Fewer than six leave the remaining columns
// unwritten, and extra ones are ignored. Each title is merged over height rows: row 5 with height
// 2 covers rows 5 and 6, and the same rows go to repeatRows.
void tableHeader(XlsxGridWriter& writer, int row, const QStringList& titles, int height)
{
    const Block blocks[] = {kNumber, kName, kUnit, kQuantity, kPrice, kSum};
    const QString style = QStringLiteral("csCenterBoldBlue11");
    writer.setWrap(style, true);
    for (int i = 0; i < 6 && i < titles.size(); ++i)
        writer.setTextAndMerge(at(blocks[i].first, row), at(blocks[i].last, row + height - 1), titles[i], style);
    writer.repeatRows(row, row + height - 1);
}

} // namespace ExcelGrid
