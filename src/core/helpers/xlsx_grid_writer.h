#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>

#include <memory>

// One worksheet laid out as a fine grid: columns 1 to 1023 1.0 wide unless set
// otherwise, every visible cell a merged range of the grid addressed by cell names
// ("A12", "BU12"), styled by name. Numbers use the format "[$-419]#,##0.00"; formulas are stored with their
// computed value, so a reader that does not recalculate still sees it. Writes
// through a temporary file (libxlsxwriter 1.1 has no memory output) and gives the
// bytes. The workbook carries empty document properties. Printed, the sheet is an
// A4 portrait page with the PDF documents' margins, the written cells scaled to the
// page's width, and the first table header repeated on every page.
class XlsxGridWriter {
public:
    enum class HAlign { Left, Center };
    enum class Border { None, All, Bottom };
    struct CellStyle {
        double size = 11;
        bool bold = false;
        HAlign align = HAlign::Center;
        Border border = Border::None;
        QColor borderColor = QColor(0x00, 0x70, 0xC0);
        QColor fontColor; // invalid: default
        QColor fill; // invalid: none
        bool wrap = false;
    };

    static constexpr const char* kNumberFormat = "[$-419]#,##0.00";
    static constexpr int kGridColumns = 1023;

    // The sheet is named by validSheetName(sheetName). Throws std::runtime_error
    // when the workbook cannot be started.
    explicit XlsxGridWriter(const QString& sheetName);
    ~XlsxGridWriter();
    XlsxGridWriter(const XlsxGridWriter&) = delete;
    XlsxGridWriter& operator=(const XlsxGridWriter&) = delete;

    // A name a sheet can carry: the characters [ ] : * ? / \\ become "_", blanks are
    // folded, leading and trailing apostrophes go, and it is cut to 31 characters; an
    // empty result is "_".
    static QString validSheetName(const QString& name);

    void addStyle(const QString& name, const CellStyle& style);
    // The width of one grid column ("A"), in the writer's character units.
    void setColumnWidth(const QString& column, double width);
    // Switches wrapping on for a style; every cell of the style shares it.
    void setWrap(const QString& name, bool wrap);

    // Text into the first cell of first:last (merged when they differ), styled.
    void setTextAndMerge(const QString& first, const QString& last, const QString& text, const QString& style);
    // A number with the number format.
    void setNumberAndMerge(const QString& first, const QString& last, double value, const QString& style);
    // A formula ("=BD12*BJ12") with its computed value, with the number format.
    void setFormulaAndMerge(
        const QString& first, const QString& last, const QString& formula, double value, const QString& style);
    // A picture (encoded bytes, e.g. JPEG) anchored at a cell, at its own pixel size.
    void insertPicture(const QString& cellName, const QByteArray& encoded);
    // Rows (numbered as in cell names) printed at the top of every page; the first
    // call wins, so a sheet with several tables repeats the first one's header.
    void repeatRows(int first, int last);

    // Closes the workbook and gives the xlsx bytes; throws std::runtime_error on failure.
    QByteArray save();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
