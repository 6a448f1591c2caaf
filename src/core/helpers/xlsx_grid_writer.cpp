/*
 * Collects styles, column widths and the written extent while cells go straight to a libxlsxwriter
 * sheet, then turns the result into bytes in save(). The cell writers share one path: format()
 * gives the cached library format of a style, merge() joins the range and widens the extent, and
 * the value is written over the first cell. Styles must be added before the cells that use them.
 * save() comes last, because closing the workbook frees the sheet and the formats that the other
 * calls work on.
 */
#include "core/helpers/xlsx_grid_writer.h"

#include "core/helpers/pdf/pdf_flow.h"
#include "ground/c_numeric_locale.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

// Reads the letters as a base-26 number with digits from A = 1 to Z = 26, then makes it
// zero-based: "BU" is 2 * 26 + 21 = 73, so index 72. Case does not matter.
int columnIndex(const QByteArray& letters)
{
    int col = 0;
    for (const char c : letters)
        col = col * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
    return col - 1;
}

uint32_t rgb(const QColor& color)
{
    // One byte per channel with red highest: 0x00, 0x70, 0xC0 gives 0x0070C0. Alpha is dropped.
    return (uint32_t(color.red()) << 16) | (uint32_t(color.green()) << 8) | uint32_t(color.blue());
}

struct Cell {
    lxw_row_t row;
    lxw_col_t col;
};

// Splits the name where its letters end and gives both parts zero-based: "BU12" becomes row 11,
// column 72.
Cell parseCell(const QString& name)
{
    const QByteArray latin = name.toLatin1();
    int i = 0;
    while (i < latin.size() && std::isalpha(static_cast<unsigned char>(latin[i])))
        ++i;
    // Both parts are needed: "12" has no letters and "BU" has no digits, so either throws.
    if (i == 0 || i == latin.size())
        throw std::invalid_argument(("not a cell name: " + name).toStdString());
    bool ok = false;
    const int row = latin.mid(i).toInt(&ok);
    // Names count rows from 1; row 0 would wrap round to a huge unsigned index below.
    if (!ok || row < 1)
        throw std::invalid_argument(("not a cell name: " + name).toStdString());
    return {lxw_row_t(row - 1), lxw_col_t(columnIndex(latin.left(i)))};
}

} // namespace

// The sheet and the formats belong to the workbook and are freed by workbook_close, so the
// pointers here are never freed one by one.
struct XlsxGridWriter::Impl {
    QTemporaryDir dir;
    QString path;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    QHash<QString, CellStyle> styles;
    QHash<QString, lxw_format*> formats; // name, or name + "#" for the number variant
    QByteArray tmpdir; // handed to libxlsxwriter, kept for the workbook's life
    QList<QByteArray> pictures;
    // The written extent (zero-based, inclusive), the print area at save; none yet.
    int lastRow = -1;
    int lastCol = -1;
    bool rowsRepeated = false;
    // Columns whose width is not the grid's 1.0, set at save as runs that never
    // overlap (overlapping column ranges make a workbook spreadsheet programs repair).
    QMap<int, double> widths;

    // Cuts the grid into the longest runs of equal width. With 5.0 set for indexes 2 and 3 only,
    // the runs are 0 to 1 at 1.0, 2 to 3 at 5.0 and 4 to 1022 at 1.0.
    void setColumnWidths()
    {
        int first = 0;
        while (first < kGridColumns) {
            const double width = widths.value(first, 1.0);
            int last = first;
            while (last + 1 < kGridColumns && widths.value(last + 1, 1.0) == width)
                ++last;
            check(worksheet_set_column(sheet, lxw_col_t(first), lxw_col_t(last), width, nullptr),
                QStringLiteral("column widths"));
            first = last + 1;
        }
    }

    // The extent only grows, so cells may be written in any order.
    void cover(const Cell& cell)
    {
        lastRow = std::max(lastRow, int(cell.row));
        lastCol = std::max(lastCol, int(cell.col));
    }

    // Builds the library format of a style on first use and shares it afterwards. Text and numbers
    // need separate formats, so a style "head" may have two, under "head" and "head#".
    lxw_format* format(const QString& name, bool number)
    {
        // Null means the library's default format. An unnamed number still needs a format to carry
        // the number pattern, so it gets one made from a default CellStyle.
        if (name.isEmpty() && !number)
            return nullptr;
        const QString key = number ? name + QLatin1Char('#') : name;
        if (auto it = formats.constFind(key); it != formats.constEnd())
            return it.value();
        const auto styleIt = styles.constFind(name);
        if (!name.isEmpty() && styleIt == styles.constEnd())
            throw std::invalid_argument(("no such cell style: " + name).toStdString());
        const CellStyle style = name.isEmpty() ? CellStyle {} : styleIt.value();
        lxw_format* f = workbook_add_format(workbook);
        format_set_font_size(f, style.size);
        if (style.bold)
            format_set_bold(f);
        // The library keeps horizontal and vertical alignment apart, so the second call does not
        // undo the first.
        format_set_align(f, style.align == HAlign::Left ? LXW_ALIGN_LEFT : LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (style.border == Border::All) {
            format_set_border(f, LXW_BORDER_THIN);
            format_set_border_color(f, rgb(style.borderColor));
        } else if (style.border == Border::Bottom) {
            format_set_bottom(f, LXW_BORDER_THIN);
            format_set_bottom_color(f, rgb(style.borderColor));
        }
        if (style.fontColor.isValid())
            format_set_font_color(f, rgb(style.fontColor));
        if (style.fill.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgb(style.fill));
        }
        if (style.wrap)
            format_set_text_wrap(f);
        if (number)
            format_set_num_format(f, kNumberFormat);
        formats.insert(key, f);
        return f;
    }

    void merge(const QString& first, const QString& last, lxw_format* f)
    {
        const Cell a = parseCell(first);
        const Cell b = parseCell(last);
        cover(a);
        cover(b);
        // The library refuses to merge a single cell. The cell is already covered above, so it
        // still counts for the print area.
        if (first == last)
            return;
        // The empty text only lays the format over the range; the caller writes the real value
        // into the first cell afterwards.
        check(worksheet_merge_range(sheet, a.row, a.col, b.row, b.col, "", f), "merge " + first + ":" + last);
    }

    // Turns a library error code into an exception that names the failed step.
    static void check(lxw_error error, const QString& what)
    {
        if (error != LXW_NO_ERROR)
            throw std::runtime_error(QStringLiteral("Spreadsheet: %1 failed: %2")
                                         .arg(what, QString::fromUtf8(lxw_strerror(error)))
                                         .toStdString());
    }
};

XlsxGridWriter::XlsxGridWriter(const QString& sheetName)
    : d(std::make_unique<Impl>())
{
    if (!d->dir.isValid())
        throw std::runtime_error("Spreadsheet: no temporary folder");
    d->path = d->dir.filePath(QStringLiteral("document.xlsx"));
    lxw_workbook_options options = {};
    // Rows stay in memory, so cells can be written in any row order; constant-memory mode would
    // flush a row once a later one is begun.
    options.constant_memory = LXW_FALSE;
    d->tmpdir = d->dir.path().toUtf8();
    options.tmpdir = d->tmpdir.data();
    d->workbook = workbook_new_opt(d->path.toUtf8().constData(), &options);
    if (!d->workbook)
        throw std::runtime_error("Spreadsheet: the workbook cannot be started");
    const QString name = validSheetName(sheetName);
    d->sheet = workbook_add_worksheet(d->workbook, name.toUtf8().constData());
    if (!d->sheet)
        throw std::runtime_error(("Spreadsheet: bad sheet name " + name).toStdString());
    // Printing: A4 upright, the PDF's margins (points to inches), as wide as one page
    // and as long as it takes.
    constexpr uint8_t kPaperA4 = 9;
    constexpr double kMarginInches = Pdf::kMargin / 72.0;
    worksheet_set_paper(d->sheet, kPaperA4);
    worksheet_set_portrait(d->sheet);
    worksheet_set_margins(d->sheet, kMarginInches, kMarginInches, kMarginInches, kMarginInches);
    worksheet_fit_to_pages(d->sheet, 1, 0);
    lxw_doc_properties properties = {};
    workbook_set_properties(d->workbook, &properties);
}

// This body runs before d is destroyed, so the temporary folder still exists for the close. After
// save() the pointer is null and there is nothing to close.
XlsxGridWriter::~XlsxGridWriter()
{
    // An unsaved workbook is closed only to free it; its file is thrown away.
    if (d->workbook)
        workbook_close(d->workbook);
}

QString XlsxGridWriter::validSheetName(const QString& name)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    constexpr int kMaxSheetName = 31;
    QString valid = QString(name).replace(forbidden, QStringLiteral("_")).simplified();
    while (valid.startsWith(QLatin1Char('\'')))
        valid.remove(0, 1);
    valid = valid.left(kMaxSheetName);
    // Done after the cut, which can leave an apostrophe at the end that stood in the middle
    // before.
    while (valid.endsWith(QLatin1Char('\'')))
        valid.chop(1);
    return valid.isEmpty() ? QStringLiteral("_") : valid;
}

void XlsxGridWriter::setColumnWidth(const QString& column, double width)
{
    // The added "1" turns bare column letters into a cell name that parseCell accepts.
    const lxw_col_t col = parseCell(column + QStringLiteral("1")).col;
    // "AMI" is the last column let through: 1 * 676 + 13 * 26 + 9 = 1023, so index 1022.
    if (col >= kGridColumns)
        throw std::invalid_argument(("not a grid column: " + column).toStdString());
    // Only noted here and handed to the library at save, so a later width for the same column
    // replaces the earlier one.
    d->widths.insert(int(col), width);
}

// format() reads a style once and caches the result, so inserting the name again after its first
// use does not change the formats already made.
void XlsxGridWriter::addStyle(const QString& name, const CellStyle& style)
{
    d->styles.insert(name, style);
}

void XlsxGridWriter::setWrap(const QString& name, bool wrap)
{
    auto it = d->styles.find(name);
    // An unknown style is passed over silently here, unlike in format(), which throws.
    if (it == d->styles.end() || it->wrap == wrap)
        return;
    // Formats made later from this style take the flag from here.
    it->wrap = wrap;
    // Cells already written share the one style object: they wrap too.
    for (const QString& key : {name, name + QLatin1Char('#')})
        if (lxw_format* f = d->formats.value(key))
            wrap ? format_set_text_wrap(f) : void();
}

void XlsxGridWriter::setTextAndMerge(
    const QString& first, const QString& last, const QString& text, const QString& style)
{
    // Fetched first, so an unknown style throws before the sheet is touched.
    lxw_format* f = d->format(style, false);
    d->merge(first, last, f);
    const Cell a = parseCell(first);
    Impl::check(worksheet_write_string(d->sheet, a.row, a.col, text.toUtf8().constData(), f), "write " + first);
}

void XlsxGridWriter::setNumberAndMerge(const QString& first, const QString& last, double value, const QString& style)
{
    lxw_format* f = d->format(style, true);
    d->merge(first, last, f);
    const Cell a = parseCell(first);
    Impl::check(worksheet_write_number(d->sheet, a.row, a.col, value, f), "write " + first);
}

void XlsxGridWriter::setFormulaAndMerge(
    const QString& first, const QString& last, const QString& formula, double value, const QString& style)
{
    // Nothing here computes the formula, so the caller must pass the value that matches it.
    lxw_format* f = d->format(style, true);
    d->merge(first, last, f);
    const Cell a = parseCell(first);
    Impl::check(
        worksheet_write_formula_num(d->sheet, a.row, a.col, formula.toUtf8().constData(), f, value), "write " + first);
}

void XlsxGridWriter::insertPicture(const QString& cellName, const QByteArray& encoded)
{
    const Cell a = parseCell(cellName);
    d->cover(a);
    d->pictures.append(encoded); // kept alive until the workbook is closed
    // Growing the list may move the QByteArray objects but not the bytes they point to, so the
    // address given to the library stays valid.
    const QByteArray& kept = d->pictures.last();
    Impl::check(worksheet_insert_image_buffer(d->sheet, a.row, a.col,
                    reinterpret_cast<const unsigned char*>(kept.constData()), size_t(kept.size())),
        "picture at " + cellName);
}

void XlsxGridWriter::repeatRows(int first, int last)
{
    // A call with an unusable range returns before the flag is set, so a later good call can still
    // take effect.
    if (d->rowsRepeated || first < 1 || last < first)
        return;
    d->rowsRepeated = true;
    Impl::check(worksheet_repeat_rows(d->sheet, lxw_row_t(first - 1), lxw_row_t(last - 1)),
        QStringLiteral("repeating rows %1 to %2").arg(first).arg(last));
}

QByteArray XlsxGridWriter::save()
{
    d->setColumnWidths();
    // Only the written cells print: the grid's empty columns would shrink the page.
    if (d->lastRow >= 0)
        Impl::check(worksheet_print_area(d->sheet, 0, 0, lxw_row_t(d->lastRow), lxw_col_t(d->lastCol)),
            QStringLiteral("print area"));
    // The library prints the workbook's numbers (cells, sizes, widths, margins) as
    // it writes the parts out, here.
    const CNumericLocale numbers;
    lxw_workbook* workbook = d->workbook;
    // Cleared before the close, because workbook_close frees the workbook even when it fails and
    // the destructor would otherwise close it a second time.
    d->workbook = nullptr;
    Impl::check(workbook_close(workbook), QStringLiteral("saving"));
    QFile file(d->path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Spreadsheet: the written workbook cannot be read back");
    return file.readAll();
}
