/*
 * Answers height questions for a wrapped label from four stored measurements, and lets QLabel lay
 * the text out when none of them matches.
 */
#include "ui/widgets/wrapping_label.h"

WrappingLabel::WrappingLabel(QWidget* parent)
    : QLabel(parent)
{
    setWordWrap(true);
}

bool WrappingLabel::matches(const Measure& measure, int width) const
{
    return measure.width == width && measure.margin == margin() && measure.indent == indent()
        && measure.alignment == alignment() && measure.contents == contentsMargins() && measure.text == text()
        && measure.font == font();
}

int WrappingLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    for (const Measure& measure : m_measures)
        if (matches(measure, width))
            return measure.height;
    // A miss overwrites the oldest measurement, as m_next runs 0, 1, 2, 3 and back to 0.
    Measure& measure = m_measures[m_next];
    m_next = (m_next + 1) % m_measures.size();
    measure
        = {width, QLabel::heightForWidth(width), text(), font(), contentsMargins(), margin(), indent(), alignment()};
    return measure.height;
}
