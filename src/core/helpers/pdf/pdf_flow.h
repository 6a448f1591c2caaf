#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class QPainter;
class QPaintDevice;
class QRectF;

// Our own flow layout over QPdfWriter: A4 pages (1 cm margins unless a document asks for
// others), filled from top to bottom with blocks (paragraphs, spacers, rows of flex columns, boxes, fixed-height
// blocks, pictures and tables). A block that does not fit on the rest of a page moves
// to the next one; tables break between their rows. Text is real PDF text (it can be
// selected and extracted). Units are points.
namespace Pdf {

inline constexpr double kPageWidth = 595.275590551181;
inline constexpr double kPageHeight = 841.8897637795275;
inline constexpr double kMargin = 28.346456692913385;
inline constexpr double kNormalSize = 12.0;

enum class Align { Left, Center, Right, Justify };

struct Style {
    double size = kNormalSize;
    bool bold = false;
    QColor color = Qt::black;
};

struct Span {
    QString text;
    Style style;
};

class LayoutCache;

// What painting and measuring share: the device whose font metrics count and the
// font family list (the document font first, then its fallbacks). A render also
// hands its blocks a cache of laid-out texts, so that a text measured and then
// painted, or repeated in many cells, is laid out once.
struct Context {
    QPaintDevice* device = nullptr;
    QStringList families;
    std::shared_ptr<LayoutCache> layouts; // none: every text is laid out afresh
};

class Block {
public:
    virtual ~Block() = default;
    virtual double height(const Context& ctx, double width) const = 0;
    virtual void paint(const Context& ctx, QPainter& painter, const QRectF& rect) const = 0;
    // The pieces the flow may put on different pages; a plain block is one piece.
    virtual QList<std::shared_ptr<const Block>> pieces(const std::shared_ptr<const Block>& self) const
    {
        return {self};
    }
    // Painted again at the top of each page a block continues on.
    virtual std::shared_ptr<const Block> repeatedHeader() const { return nullptr; }
};
using BlockPtr = std::shared_ptr<const Block>;

// Wrapped text of one or more styled spans.
BlockPtr paragraph(QList<Span> spans, Align align = Align::Left, double spaceAbove = 0, double spaceBelow = 0);
// The same, moved right by `indent` points.
BlockPtr indentedParagraph(QList<Span> spans, double indent, Align align = Align::Left);
BlockPtr text(
    const QString& text, Style style = {}, Align align = Align::Left, double spaceAbove = 0, double spaceBelow = 0);
BlockPtr spacer(double height);
// Blocks one under the other.
BlockPtr column(QList<BlockPtr> blocks);

struct FlexColumn {
    double flex = 1;
    QList<BlockPtr> blocks;
};
enum class VAlign { Top, Bottom };
// Columns side by side sharing the width (less the gaps between them) by their flex;
// as high as the highest, the lower ones at its top or its bottom.
BlockPtr row(QList<FlexColumn> columns, VAlign align = VAlign::Top, double gap = 0);
// One line with a text at its left end and another at its right end.
BlockPtr twoEnds(QList<Span> left, QList<Span> right);

// One unwrapped line of texts, each after a fixed space of `gapBefore` points.
struct LinePiece {
    Span span;
    double gapBefore = 0;
};
BlockPtr line(QList<LinePiece> pieces);

struct BoxStyle {
    QColor fill; // invalid: none
    QColor border; // invalid: none
    double padding = 0;
};
// Content across the full width inside a filled, bordered box.
BlockPtr box(QList<BlockPtr> content, BoxStyle style);
// Content in a block of a fixed height; content that needs more grows it rather
// than being cut off.
BlockPtr fixedHeight(double height, QList<BlockPtr> content);
// A picture at most maxWidth wide (and never wider than its place), proportions kept.
BlockPtr image(QImage picture, double maxWidth, Align align = Align::Center);

struct TableColumn {
    double flex = 1;
    Align align = Align::Left;
    // Above 0: the column is this many points wide, and the flex columns share what
    // the fixed ones leave.
    double fixedWidth = 0;
    // A column of figures (amounts, counts, row numbers): it widens to hold its widest
    // figure on one line, taking the width from the flex columns of text (each keeps
    // at least half of its share); a figure that still does not fit breaks only after
    // a blank or a mark between digit groups, never inside a group.
    bool figures = false;
};
struct TableCell {
    QList<Span> spans;
    QColor fill; // invalid: none
};
struct TableRow {
    QList<TableCell> cells;
    double minHeight = 0;
};
struct TableStyle {
    QColor border = QColor(0x00, 0x70, 0xC0);
    double padding = 1;
    bool centerVertically = false;
    double lineWidth = 1;
};
// Tables that stand one under the other and line up (a header table above the
// tables of each section) share their column widths: every table made over one
// line-up takes the widths that the figures of all of them need. Its tables have the
// same columns (flex and fixed widths); which of them hold figures each table says.
class TableLineUp {
public:
    TableLineUp() = default;
    TableLineUp(const TableLineUp&) = delete;
    TableLineUp& operator=(const TableLineUp&) = delete;

    // Each column's width in a table of the given width.
    QList<double> widths(const Context& ctx, const QList<TableColumn>& columns, double width) const;

private:
    friend class Table;
    struct Figure {
        QList<Span> spans;
        double padding = 0;
    };
    void declare(int column);
    void note(int column, const QList<Span>& spans, double padding);

    QList<int> m_figureColumns;
    QList<std::pair<int, Figure>> m_figures;
    // What the figures need, per column (measured once), and the widths by table width.
    mutable std::optional<QList<double>> m_needs;
    mutable QList<std::pair<double, QList<double>>> m_widths;
};

class Table : public Block {
public:
    Table(QList<TableColumn> columns, TableStyle style);
    // A table lined up with the others made over `lineUp`.
    Table(QList<TableColumn> columns, TableStyle style, std::shared_ptr<TableLineUp> lineUp);
    void addRow(TableRow row);
    // A row painted above the first row and again at the top of every later page.
    void setHeaderRow(TableRow row);
    const QList<TableRow>& rows() const { return m_rows; }

    double height(const Context& ctx, double width) const override;
    void paint(const Context& ctx, QPainter& painter, const QRectF& rect) const override;
    QList<BlockPtr> pieces(const BlockPtr& self) const override;
    BlockPtr repeatedHeader() const override;

    double rowHeight(const Context& ctx, const TableRow& row, double width) const;
    void paintRow(const Context& ctx, QPainter& painter, const TableRow& row, const QRectF& rect) const;
    // Each column's width in a table of the given width.
    QList<double> columnWidths(const Context& ctx, double width) const;

private:
    QList<TableColumn> m_columns;
    TableStyle m_style;
    std::shared_ptr<TableLineUp> m_lineUp;
    QList<TableRow> m_rows;
    std::optional<TableRow> m_header;
};

// One cell with text on a plain table row: a helper for the common case.
TableCell cell(const QString& text, Style style = {}, QColor fill = {});

// The document fonts: the regular and bold files, with fallbacks for the signs they
// lack. Registered once per process, on the UI thread, before any worker paints.
namespace Fonts {
// Where the font files are: the program's assets unless a test points elsewhere.
void setFolder(const QString& folder);
QString folder();
// Registers the fonts and gives the family list to paint with (document font first);
// throws std::runtime_error naming the file when a font cannot be loaded.
QStringList ensureLoaded();
} // namespace Fonts

// A multi-page A4 document with the same margin on all four sides.
class Document {
public:
    explicit Document(QStringList families, double margin = kMargin);
    void add(BlockPtr block);
    void add(QList<BlockPtr> blocks);
    // Lays out and serialises the document; throws std::runtime_error on failure.
    QByteArray render() const;

private:
    QStringList m_families;
    double m_margin;
    QList<BlockPtr> m_blocks;
};

} // namespace Pdf
