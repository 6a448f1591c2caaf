#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>

// A word-wrapped label that remembers the heights it gave for the last few widths.
// Nested box layouts ask a wrapped label for its height at the same widths many times
// in one pass, and QLabel lays its text out again for each question: on a page of
// thirty cards that was most of the page's build. The answer is reused only while the
// text, font, margins, indent and alignment are the ones it was measured with.
class WrappingLabel : public QLabel {
public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

private:
    struct Measure {
        int width = -1;
        int height = 0;
        QString text;
        QFont font;
        QMargins contents;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
    };
    bool matches(const Measure& measure, int width) const;

    mutable std::array<Measure, 4> m_measures;
    mutable size_t m_next = 0;
};
