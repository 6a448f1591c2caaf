/*
 * Lays blocks out from top to bottom on A4 pages and writes them as a PDF. Document::render makes
 * one context with the device, the font families and a layout cache, splits each block into
 * pieces, measures a piece, starts a new page if it does not fit and paints it into a rectangle of
 * the measured height. Blocks keep no measurements, so height and paint must come to the same
 * layout for the same width; the cache spares the second laying out. Tables flow row by row and
 * take their column widths from a TableLineUp, which several tables can share.
 */
#include "core/helpers/pdf/pdf_flow.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>
#include <bit>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Pdf {

namespace {

// Measuring and painting both take their fonts from here; a font set up differently in one of them
// would no longer fit the measured heights and widths.
QFont fontFor(const Context& ctx, const Style& style)
{
    QFont font;
    font.setFamilies(ctx.families);
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: "ti" drawn as one glyph would come back out of the file as "", so
    // copied or searched text would lose letters.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

Qt::Alignment qtAlign(Align align)
{
    switch (align) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Justify:
        return Qt::AlignJustify;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

QTextCharFormat charFormat(const Context& ctx, const Style& style)
{
    QTextCharFormat format;
    format.setFont(fontFor(ctx, style));
    format.setForeground(style.color);
    return format;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Where a figure may end a line: after a blank (the Russian digit grouping), or after
// a mark followed by a group of three digits and another mark ("1,000,000.00"), never
// inside a group nor before the decimals; and at its end.
QList<int> figureBreaks(const QString& text)
{
    QList<int> breaks;
    const int n = int(text.size());
    for (int p = 1; p < n; ++p) {
        const QChar mark = text.at(p - 1);
        if (mark.isSpace()) {
            breaks << p;
            continue;
        }
        // The length check also skips a group that ends the text, so "1,000" has no break inside.
        if (isDigit(mark) || p + 3 >= n)
            continue;
        // In "1,000,000.00" the breaks are 2 and 6, after the two commas; position 10, after the
        // point, is too near the end to count.
        if (isDigit(text.at(p)) && isDigit(text.at(p + 1)) && isDigit(text.at(p + 2)) && !isDigit(text.at(p + 3)))
            breaks << p;
    }
    // The end is a break too, so the list is not empty and figureLines can reach the end of the
    // text.
    breaks << n;
    return breaks;
}

// Styled spans laid out into lines of a given width; a figure that needs more than
// one line breaks only where figureBreaks allows. (The layout keeps no glyphs: kept
// glyphs change the order in which the PDF writer meets the fonts, and with it the
// file's bytes.)
class TextLayout {
public:
    TextLayout(const Context& ctx, const QList<Span>& spans, Align align, double width, bool figure,
        const std::function<QTextCharFormat(const Style&)>& formatOf)
    {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const Span& span : spans) {
            QTextLayout::FormatRange range;
            // Ranges count characters of the joined text. Putting line separators in place of "\n"
            // below swaps one character for one, so the ranges stay right.
            range.start = int(text.size());
            range.length = int(span.text.size());
            range.format = formatOf(span.style);
            formats << range;
            text += span.text;
        }
        // Line breaks inside a text are paragraph breaks for the layout.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        const Style base = spans.isEmpty() ? Style {} : spans.first().style;
        const QFont font = fontFor(ctx, base);
        QTextOption option(qtAlign(align));
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // A column narrower than its padding asks for a negative width; the text is then laid out
        // one point wide.
        const double lineWidth = std::max(1.0, width);
        double y = addLayout(ctx, text, formats, font, option, lineWidth, 0);
        // The plain layout is tried first and kept if the figure fits on one line. Figures with
        // line breaks of their own also keep it.
        if (figure && m_layouts.front().first->lineCount() > 1 && !text.contains(QChar::LineSeparator)) {
            // One layout per line, each a run of the figure between two breaks.
            m_layouts.clear();
            y = 0;
            for (const auto& [from, to] : figureLines(ctx, text, formats, font, lineWidth))
                y = addLayout(ctx, text.mid(from, to - from), clipped(formats, from, to), font, option, lineWidth, y);
        }
        // An empty text still takes the height of one line of its font, so empty paragraphs and
        // cells do not collapse.
        m_height = text.isEmpty() ? QFontMetricsF(font, ctx.device).height() : y;
    }
    double height() const { return m_height; }
    void draw(QPainter& painter, const QPointF& at) const
    {
        for (const auto& [layout, top] : m_layouts)
            layout->draw(&painter, at + QPointF(0, top));
    }

private:
    // Lays out `text` from `top` down; gives the bottom of its last line.
    double addLayout(const Context& ctx, const QString& text, const QList<QTextLayout::FormatRange>& formats,
        const QFont& font, const QTextOption& option, double lineWidth, double top)
    {
        // Laid out for the PDF device, so that lines break by its metrics and not by a screen's.
        auto layout = std::make_unique<QTextLayout>(text, font, ctx.device);
        layout->setFormats(formats);
        layout->setTextOption(option);
        layout->beginLayout();
        double y = 0;
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            // Positions count from the top of this layout; `top` is stored beside it and added
            // when drawing.
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        m_layouts.emplace_back(std::move(layout), top);
        return top + y;
    }

    // The formats of the characters from `from` to `to`, counted from `from`.
    static QList<QTextLayout::FormatRange> clipped(const QList<QTextLayout::FormatRange>& formats, int from, int to)
    {
        QList<QTextLayout::FormatRange> out;
        for (QTextLayout::FormatRange range : formats) {
            // The overlap of the range with the run: a range over characters 0 to 5 cut to the run
            // from 3 to 8 gives start 0 and length 2.
            const int a = std::max(range.start, from);
            const int b = std::min(range.start + range.length, to);
            if (a >= b)
                continue;
            range.start = a - from;
            range.length = b - a;
            out << range;
        }
        return out;
    }

    // The figure's lines as [from, to) runs: each as long as fits, ending at a break;
    // a run without a break that fits stands on its own line.
    static QList<std::pair<int, int>> figureLines(const Context& ctx, const QString& text,
        const QList<QTextLayout::FormatRange>& formats, const QFont& font, double lineWidth)
    {
        auto widthOf = [&](int from, int to) {
            while (to > from && text.at(to - 1).isSpace())
                --to; // a blank at the end of a line takes no room
            double w = 0;
            for (const auto& range : formats) {
                const int a = std::max(range.start, from);
                const int b = std::min(range.start + range.length, to);
                if (a < b)
                    w += QFontMetricsF(range.format.font(), ctx.device).horizontalAdvance(text.mid(a, b - a));
            }
            if (formats.isEmpty())
                w = QFontMetricsF(font, ctx.device).horizontalAdvance(text.mid(from, to - from));
            return w;
        };
        QList<std::pair<int, int>> lines;
        const QList<int> breaks = figureBreaks(text);
        int from = 0;
        while (from < text.size()) {
            int to = -1;
            for (const int candidate : breaks) {
                if (candidate <= from)
                    continue;
                // The first break after `from` is taken without measuring, so each round moves on
                // even if nothing fits. With room for seven characters, "1,000,000.00" takes break
                // 2, then 6, finds 12 too wide and gives the lines "1,000," and "000.00".
                if (to >= 0 && widthOf(from, candidate) > lineWidth)
                    break;
                to = candidate;
            }
            lines.append({from, to});
            from = to;
        }
        return lines;
    }

    std::vector<std::pair<std::unique_ptr<QTextLayout>, double>> m_layouts; // with their tops
    double m_height = 0;
};

} // namespace

// The texts one render has laid out, by their spans, alignment and width (the device
// and fonts are the render's own), and the character format of each style.
class LayoutCache {
public:
    std::shared_ptr<const TextLayout> layout(
        const Context& ctx, const QList<Span>& spans, Align align, double width, bool figure)
    {
        QString key;
        key.reserve(32);
        key.append(QChar(ushort(align)));
        key.append(figure ? QLatin1Char('f') : QLatin1Char('t'));
        // The exact bits of the width are the key, so painting finds the measured layout only if
        // it arrives at the very same number. Blocks therefore work out their widths in the same
        // way in height and paint.
        key.append(QString::number(std::bit_cast<quint64>(width), 16));
        // Each text with its length: no text, whatever it holds, reads as the start
        // of another span.
        for (const Span& span : spans) {
            key.append(QChar(0x1F));
            key.append(styleKey(span.style));
            key.append(QString::number(span.text.size()) + QLatin1Char(':'));
            key.append(span.text);
        }
        if (const auto it = m_layouts.constFind(key); it != m_layouts.constEnd())
            return it.value();
        // A long document's texts are mostly met once: a bounded cache keeps the
        // pairs of measuring and painting and the texts that recur.
        if (m_layouts.size() >= kMaxLayouts)
            m_layouts.clear();
        auto laid = std::make_shared<const TextLayout>(
            ctx, spans, align, width, figure, [&](const Style& style) { return format(ctx, style); });
        m_layouts.insert(key, laid);
        return laid;
    }

private:
    // At this count the whole map is emptied, which needs no record of use; the cost is only that
    // some texts are laid out again.
    static constexpr qsizetype kMaxLayouts = 2048;

    // Holds the three style fields that fontFor and charFormat read. A further field read there
    // must be added here, or texts differing only in it would share one layout.
    static QString styleKey(const Style& style)
    {
        return QString::number(std::bit_cast<quint64>(style.size), 16)
            + (style.bold ? QLatin1Char('b') : QLatin1Char('r')) + QString::number(style.color.rgba64(), 16)
            + QLatin1Char(':');
    }

    // The font families are not part of the key, which is right only while the cache serves a
    // single context.
    QTextCharFormat format(const Context& ctx, const Style& style)
    {
        const QString key = styleKey(style);
        if (const auto it = m_formats.constFind(key); it != m_formats.constEnd())
            return it.value();
        const QTextCharFormat made = charFormat(ctx, style);
        m_formats.insert(key, made);
        return made;
    }

    // Shared pointers let a caller go on drawing a layout after the map has been emptied.
    QHash<QString, std::shared_ptr<const TextLayout>> m_layouts;
    QHash<QString, QTextCharFormat> m_formats;
};

namespace {

// The spans laid out: from the render's cache when it has one.
std::shared_ptr<const TextLayout> layoutOf(
    const Context& ctx, const QList<Span>& spans, Align align, double width, bool figure = false)
{
    // Without a cache the text is laid out anew at each call, with the same result.
    if (ctx.layouts)
        return ctx.layouts->layout(ctx, spans, align, width, figure);
    return std::make_shared<const TextLayout>(
        ctx, spans, align, width, figure, [&](const Style& style) { return charFormat(ctx, style); });
}

// Text with space above and below and an optional indent. The indent narrows the line width in
// height and paint alike; if only one of them did so, the text could wrap into more lines than
// were measured.
class Paragraph : public Block {
public:
    Paragraph(QList<Span> spans, Align align, double above, double below, double indent = 0)
        : m_spans(std::move(spans))
        , m_align(align)
        , m_above(above)
        , m_below(below)
        , m_indent(indent)
    {
    }
    double height(const Context& ctx, double width) const override
    {
        return m_above + layoutOf(ctx, m_spans, m_align, width - m_indent)->height() + m_below;
    }
    void paint(const Context& ctx, QPainter& painter, const QRectF& rect) const override
    {
        layoutOf(ctx, m_spans, m_align, rect.width() - m_indent)
            ->draw(painter, rect.topLeft() + QPointF(m_indent, m_above));
    }

private:
    QList<Span> m_spans;
    Align m_align;
    double m_above;
    double m_below;
    double m_indent;
};

class Spacer : public Block {
public:
    explicit Spacer(double h)
        : m_height(h)
    {
    }
    double height(const Context&, double) const override { return m_height; }
    void paint(const Context&, QPainter&, const QRectF&) const override { }

private:
    double m_height;
};

// Stacks blocks without gaps at the full width. Row, Box and FixedHeight build one on the fly
// around their content; that copies only shared pointers.
class Column : public Block {
public:
    explicit Column(QList<BlockPtr> blocks)
        : m_blocks(std::move(blocks))
    {
    }
    double height(const Context& ctx, double width) const override
    {
        double h = 0;
        for (const auto& block : m_blocks)
            h += block->height(ctx, width);
        return h;
    }
    void paint(const Context& ctx, QPainter& painter, const QRectF& rect) const override
    {
        double y = rect.top();
        for (const auto& block : m_blocks) {
            const double h = block->height(ctx, rect.width());
            block->paint(ctx, painter, QRectF(rect.left(), y, rect.width(), h));
            y += h;
        }
    }

private:
    QList<BlockPtr> m_blocks;
};

// Sets columns side by side, their widths shared out by flex. The row is as high as its tallest
// column.
class Row : public Block {
public:
    Row(QList<FlexColumn> columns, VAlign align, double gap)
        : m_columns(std::move(columns))
        , m_align(align)
        , m_gap(gap)
    {
        for (const auto& c : m_columns)
            m_total += c.flex;
    }
    double height(const Context& ctx, double width) const override
    {
        double h = 0;
        for (const auto& [x, w, c] : placed(width))
            h = std::max(h, Column(c->blocks).height(ctx, w));
        return h;
    }
    void paint(const Context& ctx, QPainter& painter, const QRectF& rect) const override
    {
        for (const auto& [x, w, c] : placed(rect.width())) {
            const Column column(c->blocks);
            double top = rect.top();
            double h = rect.height();
            // A bottom-aligned column is measured again and placed so that it ends at the lower
            // edge of the row: in a row 60 high, a column of 20 starts at 40. Other columns start
            // at the top.
            if (m_align == VAlign::Bottom) {
                h = column.height(ctx, w);
                top = rect.bottom() - h;
            }
            column.paint(ctx, painter, QRectF(rect.left() + x, top, w, h));
        }
    }

private:
    struct Placed {
        double x;
        double width;
        // Points into m_columns, so it holds only as long as the row does; height and paint use it
        // at once.
        const FlexColumn* column;
    };
    QList<Placed> placed(double width) const
    {
        QList<Placed> out;
        // The gaps come off first, and flex shares out the rest: at width 500 with a gap of 20,
        // flex 1 and 3 share 480 as 120 and 360, and the second column starts at 140.
        const double shared = std::max(0.0, width - m_gap * std::max<qsizetype>(0, m_columns.size() - 1));
        double x = 0;
        for (const auto& c : m_columns) {
            // Columns that all have flex 0 get no width, which avoids dividing by zero.
            const double w = m_total > 0 ? shared * c.flex / m_total : 0;
            out.append({x, w, &c});
            x += w + m_gap;
        }
        return out;
    }
    QList<FlexColumn> m_columns;
    VAlign m_align;
    double m_gap;
    double m_total = 0;
};

// Sets pieces of differing styles one after another on a single line. It does not wrap: the width
// is ignored when measuring, and a long line runs on to the right.
class Line : public Block {
public:
    explicit Line(QList<LinePiece> pieces)
        : m_pieces(std::move(pieces))
    {
    }
    double height(const Context& ctx, double) const override
    {
        double h = 0;
        for (const LinePiece& piece : m_pieces)
            h = std::max(h, QFontMetricsF(fontFor(ctx, piece.span.style), ctx.device).height());
        return h;
    }
    void paint(const Context& ctx, QPainter& painter, const QRectF& rect) const override
    {
        const double h = height(ctx, rect.width());
        double x = rect.left();
        for (const LinePiece& piece : m_pieces) {
            // The gap counts for the first piece too, where it works as an indent.
            x += piece.gapBefore;
            const QFont font = fontFor(ctx, piece.span.style);
            const QFontMetricsF metrics(font, ctx.device);
            painter.setFont(font);
            painter.setPen(piece.span.style.color);
            // One base line for all pieces, as if they were one run of text.
            painter.drawText(QPointF(x, rect.top() + h - metrics.descent()), piece.span.text);
            x += metrics.horizontalAdvance(piece.span.text);
        }
    }

private:
    QList<LinePiece> m_pieces;
};

class Box : public Block {
public:
    Box(QList<BlockPtr> content, BoxStyle style)
        : m_content(std::move(content))
        , m_style(style)
    {
    }
    double height(const Context& ctx, double width) const override
    {
        // The padding is taken off the width before measuring, as paint does with the rectangle;
        // both must use the same padding for the content to wrap alike.
        return Column(m_content).height(ctx, width - 2 * m_style.padding) + 2 * m_style.padding;
    }
    void paint(const Context& ctx, QPainter& painter, const QRectF& rect) const override
    {
        // Fill, border and content go down in this order, so that the fill covers neither of the
        // others.
        if (m_style.fill.isValid())
            painter.fillRect(rect, m_style.fill);
        if (m_style.border.isValid()) {
            painter.setPen(QPen(m_style.border, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect);
        }
        const double p = m_style.padding;
        Column(m_content).paint(ctx, painter, rect.adjusted(p, p, -p, -p));
    }

private:
    QList<BlockPtr> m_content;
    BoxStyle m_style;
};

// The given height is a minimum: content of 55 in a block of 40 makes it 55 high. Shorter content
// stays at the top and leaves the rest blank.
class FixedHeight : public Block {
public:
    FixedHeight(double h, QList<BlockPtr> content)
        : m_height(h)
        , m_content(std::move(content))
    {
    }
    double height(const Context& ctx, double width) const override
    {
        return std::max(m_height, Column(m_content).height(ctx, width));
    }
    void paint(const Context& ctx, QPainter& painter, const QRectF& rect) const override
    {
        Column(m_content).paint(ctx, painter, rect);
    }

private:
    double m_height;
    QList<BlockPtr> m_content;
};

class Picture : public Block {
public:
    Picture(QImage picture, double maxWidth, Align align)
        : m_picture(std::move(picture))
        , m_maxWidth(maxWidth)
        , m_align(align)
    {
    }
    QSizeF size(double width) const
    {
        if (m_picture.isNull() || m_picture.width() <= 0)
            return {};
        // The picture is shrunk but not enlarged, with one pixel counted as one point: 800 by 400
        // pixels with a limit of 200 in a width of 500 give 200 by 100.
        const double w = std::min({m_maxWidth, width, double(m_picture.width())});
        return {w, w * m_picture.height() / m_picture.width()};
    }
    double height(const Context&, double width) const override { return size(width).height(); }
    void paint(const Context&, QPainter& painter, const QRectF& rect) const override
    {
        const QSizeF s = size(rect.width());
        double x = rect.left();
        if (m_align == Align::Center)
            x += (rect.width() - s.width()) / 2;
        else if (m_align == Align::Right)
            x += rect.width() - s.width();
        painter.drawImage(QRectF(QPointF(x, rect.top()), s), m_picture);
    }

private:
    QImage m_picture;
    double m_maxWidth;
    Align m_align;
};

// One row of a table as a piece of the flow.
class TableRowPiece : public Block {
public:
    TableRowPiece(std::shared_ptr<const Table> table, int index, bool header)
        : m_table(std::move(table))
        , m_index(index)
        , m_header(header)
    {
    }
    double height(const Context& ctx, double width) const override { return m_table->rowHeight(ctx, row(), width); }
    void paint(const Context& ctx, QPainter& painter, const QRectF& rect) const override
    {
        m_table->paintRow(ctx, painter, row(), rect);
    }

    // Must be called on a header piece before it is measured or painted, as row() reads the stored
    // header without a check.
    void setHeaderRow(TableRow header) { m_headerRow = std::move(header); }

private:
    // A header piece uses its own copy of the row, because the table it points to may be the one
    // without rows from repeatedHeader; its index of -1 is not used.
    const TableRow& row() const { return m_header ? *m_headerRow : m_table->rows().at(m_index); }
    std::shared_ptr<const Table> m_table;
    int m_index;
    bool m_header;
    std::optional<TableRow> m_headerRow;
};

QString g_fontFolder;
// Guards both the folder and the families. It is not recursive, so a function holding it must not
// call folder().
QMutex g_fontMutex;
QHash<QString, QStringList> g_families; // by font folder

} // namespace

BlockPtr paragraph(QList<Span> spans, Align align, double spaceAbove, double spaceBelow)
{
    return std::make_shared<Paragraph>(std::move(spans), align, spaceAbove, spaceBelow);
}

BlockPtr indentedParagraph(QList<Span> spans, double indent, Align align)
{
    return std::make_shared<Paragraph>(std::move(spans), align, 0, 0, indent);
}

BlockPtr text(const QString& text, Style style, Align align, double spaceAbove, double spaceBelow)
{
    return paragraph({Span {text, style}}, align, spaceAbove, spaceBelow);
}

BlockPtr spacer(double height)
{
    return std::make_shared<Spacer>(height);
}

BlockPtr column(QList<BlockPtr> blocks)
{
    return std::make_shared<Column>(std::move(blocks));
}

BlockPtr row(QList<FlexColumn> columns, VAlign align, double gap)
{
    return std::make_shared<Row>(std::move(columns), align, gap);
}

// Both sides get an equal share whatever their length, so a long left text wraps inside its share
// and does not push the right one away.
BlockPtr twoEnds(QList<Span> left, QList<Span> right)
{
    return row({FlexColumn {1, {paragraph(std::move(left), Align::Left)}},
        FlexColumn {1, {paragraph(std::move(right), Align::Right)}}});
}

BlockPtr line(QList<LinePiece> pieces)
{
    return std::make_shared<Line>(std::move(pieces));
}

BlockPtr box(QList<BlockPtr> content, BoxStyle style)
{
    return std::make_shared<Box>(std::move(content), style);
}

BlockPtr fixedHeight(double height, QList<BlockPtr> content)
{
    return std::make_shared<FixedHeight>(height, std::move(content));
}

BlockPtr image(QImage picture, double maxWidth, Align align)
{
    return std::make_shared<Picture>(std::move(picture), maxWidth, align);
}

TableCell cell(const QString& text, Style style, QColor fill)
{
    return TableCell {{Span {text, style}}, fill};
}

// Marks a column as one that may take width from the text columns. A repeated call changes nothing
// and keeps the cached widths, which matters because each table sharing this object, and the copy
// made by repeatedHeader, declares its columns again.
void TableLineUp::declare(int column)
{
    if (m_figureColumns.contains(column))
        return;
    m_figureColumns << column;
    m_needs.reset();
    m_widths.clear();
}

// Any new figure can widen its column, so the needs and the widths are worked out again at the
// next call of widths. This reaches all tables sharing this object: to line up, they need their
// rows added before the first of them is painted.
void TableLineUp::note(int column, const QList<Span>& spans, double padding)
{
    m_figures.append({column, Figure {spans, padding}});
    m_needs.reset();
    m_widths.clear();
}

// Shares out the width by fixed widths and flex, then moves room from text columns to figure
// columns that are too narrow. Results are kept by width and number of columns only, so tables
// sharing this object must have the same fixed widths and flex values.
QList<double> TableLineUp::widths(const Context& ctx, const QList<TableColumn>& columns, double width) const
{
    for (const auto& [known, widths] : m_widths)
        if (known == width && widths.size() == columns.size())
            return widths;

    // Each column's share: the fixed widths, and the flex columns share what they leave.
    double flexTotal = 0;
    double fixed = 0;
    for (const auto& c : columns) {
        if (c.fixedWidth > 0)
            fixed += c.fixedWidth;
        else
            flexTotal += c.flex;
    }
    // Flex columns share what the fixed ones leave: at width 500 with 100 fixed, flex 3 and 1 get
    // 300 and 100. If the fixed widths use up everything, they get 0.
    const double left = std::max(0.0, width - fixed);
    QList<double> widths;
    for (const auto& c : columns)
        widths << (c.fixedWidth > 0 ? c.fixedWidth : flexTotal > 0 ? left * c.flex / flexTotal : 0);

    if (!m_needs) {
        // A figure's width on one line, with its cell's padding and three points to
        // spare, so that it neither touches the lines nor wraps on the layout's rounding.
        QList<double> needs(columns.size(), 0.0);
        // The metrics of each size and weight met, made once.
        QList<std::pair<std::pair<double, bool>, QFontMetricsF>> metrics;
        // The returned reference holds only until the next call, which may append and move the
        // list's storage. The loop below uses it at once.
        auto metricsOf = [&](const Style& style) -> const QFontMetricsF& {
            const std::pair<double, bool> key {style.size, style.bold};
            for (const auto& [known, made] : metrics)
                if (known == key)
                    return made;
            metrics.append({key, QFontMetricsF(fontFor(ctx, style), ctx.device)});
            return metrics.last().second;
        };
        for (const auto& [column, figure] : m_figures) {
            // A table sharing this object may have noted figures for a column that this one does
            // not have.
            if (column >= needs.size())
                continue;
            double advance = 0;
            for (const Span& span : figure.spans)
                advance += metricsOf(span.style).horizontalAdvance(span.text);
            // The widest figure decides: an advance of 40 with a padding of 4 needs 40 + 8 + 3 =
            // 51.
            needs[column] = std::max(needs[column], advance + 2 * figure.padding + 3);
        }
        m_needs = needs;
    }
    // The figure columns short of their need take it from the flex text columns, in
    // proportion to what each can spare (half its share), as far as that goes.
    double short_ = 0;
    double spare = 0;
    QList<double> shortOf(columns.size(), 0.0);
    QList<double> spareOf(columns.size(), 0.0);
    for (int i = 0; i < columns.size(); ++i) {
        // A figure column can grow even if its width is fixed, while a fixed text column gives
        // nothing away.
        if (m_figureColumns.contains(i))
            shortOf[i] = std::max(0.0, m_needs->value(i) - widths[i]);
        else if (columns[i].fixedWidth <= 0)
            spareOf[i] = widths[i] / 2;
        short_ += shortOf[i];
        spare += spareOf[i];
    }
    // If the need is greater than the spare room, only the spare room moves; figures that are
    // still too wide are then broken into lines by figureLines.
    const double moved = std::min(short_, spare);
    // The sum of the widths does not change. A figure column of 60 that needs 90 is short of 30;
    // text columns of 200 and 100 can spare 100 and 50, so they give 20 and 10 and end at 180 and
    // 90. A positive `moved` also means that neither divisor is zero.
    if (moved > 0)
        for (int i = 0; i < columns.size(); ++i)
            widths[i] += moved * shortOf[i] / short_ - moved * spareOf[i] / spare;
    m_widths.append({width, widths});
    return widths;
}

// A table made without a line-up gets one of its own and so lines up with no other table.
Table::Table(QList<TableColumn> columns, TableStyle style)
    : Table(std::move(columns), style, std::make_shared<TableLineUp>())
{
}

Table::Table(QList<TableColumn> columns, TableStyle style, std::shared_ptr<TableLineUp> lineUp)
    : m_columns(std::move(columns))
    , m_style(style)
    , m_lineUp(lineUp ? std::move(lineUp) : std::make_shared<TableLineUp>())
{
    // Declared before any row exists, so that the columns are known as figure columns even in a
    // table that stays empty.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].figures)
            m_lineUp->declare(i);
}

void Table::addRow(TableRow row)
{
    // Figures are noted before the row is moved away below. A row may have fewer cells than there
    // are columns, and cells past the last column are ignored.
    for (int i = 0; i < m_columns.size() && i < row.cells.size(); ++i)
        if (m_columns[i].figures)
            m_lineUp->note(i, row.cells[i].spans, m_style.padding);
    m_rows.append(std::move(row));
}

// Header texts are not noted as figures, so a long heading wraps in its cell and does not widen a
// figure column.
void Table::setHeaderRow(TableRow row)
{
    m_header = std::move(row);
}

QList<double> Table::columnWidths(const Context& ctx, double width) const
{
    return m_lineUp->widths(ctx, m_columns, width);
}

// The tallest cell with its padding sets the height, but not below the row's minHeight. The
// alignment, width and figure flag given to layoutOf must match those in paintRow, or the text
// painted would differ from the text measured.
double Table::rowHeight(const Context& ctx, const TableRow& row, double width) const
{
    const QList<double> widths = columnWidths(ctx, width);
    double h = 0;
    const double p = m_style.padding;
    for (int i = 0; i < m_columns.size() && i < row.cells.size(); ++i)
        h = std::max(h,
            layoutOf(ctx, row.cells[i].spans, m_columns[i].align, widths[i] - 2 * p, m_columns[i].figures)->height()
                + 2 * p);
    return std::max(h, row.minHeight);
}

void Table::paintRow(const Context& ctx, QPainter& painter, const TableRow& row, const QRectF& rect) const
{
    const QList<double> widths = columnWidths(ctx, rect.width());
    const double p = m_style.padding;
    double x = rect.left();
    // Goes through all columns, not just the cells at hand, so that a short row still gets its
    // borders up to the right edge.
    for (int i = 0; i < m_columns.size(); ++i) {
        const double w = widths[i];
        const QRectF cellRect(x, rect.top(), w, rect.height());
        if (i < row.cells.size()) {
            const TableCell& c = row.cells[i];
            if (c.fill.isValid())
                painter.fillRect(cellRect, c.fill);
            const auto layout = layoutOf(ctx, c.spans, m_columns[i].align, w - 2 * p, m_columns[i].figures);
            double y = cellRect.top() + p;
            // Centres the text by its real height: 14 points of text in a cell 40 high start 13
            // below the top. The padding is then not added, since rowHeight has already made room
            // for it.
            if (m_style.centerVertically)
                y = cellRect.top() + (cellRect.height() - layout->height()) / 2;
            layout->draw(painter, QPointF(cellRect.left() + p, y));
        }
        if (m_style.border.isValid()) {
            painter.setPen(QPen(m_style.border, m_style.lineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cellRect);
        }
        x += w;
    }
}

// The whole table in one piece, as needed when it stands inside another block. There it is not
// split over pages; only a table added directly to the document flows by rows.
double Table::height(const Context& ctx, double width) const
{
    double h = m_header ? rowHeight(ctx, *m_header, width) : 0;
    for (const auto& r : m_rows)
        h += rowHeight(ctx, r, width);
    return h;
}

void Table::paint(const Context& ctx, QPainter& painter, const QRectF& rect) const
{
    double y = rect.top();
    auto paintOne = [&](const TableRow& r) {
        const double h = rowHeight(ctx, r, rect.width());
        paintRow(ctx, painter, r, QRectF(rect.left(), y, rect.width(), h));
        y += h;
    };
    if (m_header)
        paintOne(*m_header);
    for (const auto& r : m_rows)
        paintOne(r);
}

// `self` must be the shared pointer to this very table. The pieces hold on to it, so the rows they
// refer to by index live as long as they do.
QList<BlockPtr> Table::pieces(const BlockPtr& self) const
{
    auto table = std::static_pointer_cast<const Table>(self);
    QList<BlockPtr> out;
    if (m_header) {
        auto header = std::make_shared<TableRowPiece>(table, -1, true);
        header->setHeaderRow(*m_header);
        out << header;
    }
    for (int i = 0; i < m_rows.size(); ++i)
        out << std::make_shared<TableRowPiece>(table, i, false);
    return out;
}

// A null result tells render that there is nothing to repeat. The copy keeps the same line-up, so
// the repeated header gets the column widths of the rows below it.
BlockPtr Table::repeatedHeader() const
{
    if (!m_header)
        return nullptr;
    // The piece refers to its table only for the row's layout, which a copy of this
    // table without rows gives the same.
    auto bare = std::make_shared<Table>(m_columns, m_style, m_lineUp);
    auto header = std::make_shared<TableRowPiece>(bare, -1, true);
    header->setHeaderRow(*m_header);
    return header;
}

namespace Fonts {

// An empty folder brings back the default one beside the program. Families are kept by folder, so
// after a change the next ensureLoaded loads from the new place.
void setFolder(const QString& folder)
{
    QMutexLocker lock(&g_fontMutex);
    g_fontFolder = folder;
}

QString folder()
{
    QMutexLocker lock(&g_fontMutex);
    if (!g_fontFolder.isEmpty())
        return g_fontFolder;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets/fonts"));
}

// Gives the family names in the order in which fonts are tried for a character, the document font
// first. A missing required file throws; a missing fallback is passed over.
QStringList ensureLoaded()
{
    // Read before locking, because folder() takes the same mutex.
    const QString dir = folder();
    // Held while loading, so that two threads asking at once do not both register the fonts.
    QMutexLocker lock(&g_fontMutex);
    if (const auto it = g_families.constFind(dir); it != g_families.constEnd())
        return it.value();
    // The document font first; the fallbacks carry "₽", Armenian and Georgian.
    const QStringList required = {QStringLiteral("calibri.ttf"), QStringLiteral("calibri_bold.ttf")};
    const QStringList fallbacks = {QStringLiteral("noto_sans.ttf"), QStringLiteral("noto_sans_bold.ttf"),
        QStringLiteral("noto_sans_armenian.ttf"), QStringLiteral("noto_sans_armenian_bold.ttf"),
        QStringLiteral("noto_sans_georgian.ttf"), QStringLiteral("noto_sans_georgian_bold.ttf")};
    QStringList families;
    auto load = [&](const QString& name, bool mustLoad) {
        const QString path = QDir(dir).filePath(name);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            if (mustLoad)
                throw std::runtime_error(
                    QStringLiteral("The font %1 cannot be loaded").arg(path).toUtf8().toStdString());
            return;
        }
        // The regular and the bold file can report the same family name, which is listed once.
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(family))
                families << family;
    };
    for (const QString& name : required)
        load(name, true);
    for (const QString& name : fallbacks)
        load(name, false);
    // Reached only when all required fonts are loaded; after a failure nothing is stored, and the
    // next call tries again.
    g_families.insert(dir, families);
    return families;
}

} // namespace Fonts

Document::Document(QStringList families, double margin)
    : m_families(std::move(families))
    , m_margin(margin)
{
}

// The block must not be null: render calls it without a check.
void Document::add(BlockPtr block)
{
    m_blocks.append(std::move(block));
}

void Document::add(QList<BlockPtr> blocks)
{
    m_blocks.append(std::move(blocks));
}

// Can be called again, as it changes neither the blocks nor the document; each call has its own
// writer and cache.
QByteArray Document::render() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in an inner scope, so the file is complete in `bytes` before
        // it is returned.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one device unit is one point, so font sizes, margins and block sizes
        // can be used as painter coordinates unchanged.
        writer.setResolution(72);
        // The margins belong to the page layout, so the painter's origin is the corner inside them
        // and blocks count from 0.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
            QMarginsF(m_margin, m_margin, m_margin, m_margin), QPageLayout::Point));
        writer.setCreator(QStringLiteral("Tarvik"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("The PDF document cannot be started");
        const Context ctx {&writer, m_families, std::make_shared<LayoutCache>()};
        const double width = kPageWidth - 2 * m_margin;
        const double pageHeight = kPageHeight - 2 * m_margin;
        double y = 0;
        for (const BlockPtr& block : m_blocks) {
            const BlockPtr header = block->repeatedHeader();
            bool first = true;
            for (const BlockPtr& piece : block->pieces(block)) {
                const double h = piece->height(ctx, width);
                // A piece taller than a page does not leave an empty page before it: at the top of
                // a page it is painted where it stands. The 0.01 absorbs rounding in the summed
                // heights, which could otherwise push out a piece that just fits.
                if (y > 0 && y + h > pageHeight + 0.01) {
                    writer.newPage();
                    y = 0;
                    // The first piece of a table with a header is the header itself, so when that
                    // one moves to a new page it is not painted twice.
                    if (header && !first) {
                        const double hh = header->height(ctx, width);
                        header->paint(ctx, painter, QRectF(0, y, width, hh));
                        y += hh;
                    }
                }
                piece->paint(ctx, painter, QRectF(0, y, width, h));
                y += h;
                first = false;
            }
        }
        painter.end();
    }
    return bytes;
}

} // namespace Pdf
