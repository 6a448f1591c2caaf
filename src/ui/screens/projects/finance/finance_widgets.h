#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
struct Theme;

// The small pieces the finance screens share: money texts, tinted icons and chips,
// metrics and cards, and the pipeline bar.
namespace FinanceUi {

// An amount in the shared money format (the current currency's symbol).
QString money(double amount);
// The colour at a light strength, for backgrounds of its own marks.
QColor faded(const QColor& colour, int alpha = 38);

// A glyph in the colour on a round tint of it.
QLabel* roundIcon(const QString& glyph, const QColor& colour, int side, QWidget* parent);
// A small rounded label: the text in the colour on a tint of it.
QLabel* chip(const QString& text, const QColor& colour, QWidget* parent);
// A small label over a bold amount in the colour.
QWidget* metric(const QString& label, const QString& amount, const QColor& colour, const Theme& theme, QWidget* parent,
    Qt::Alignment alignment = Qt::AlignLeft);
// A rounded card in the theme's card colour.
QFrame* card(const Theme& theme, QWidget* parent, const QString& name = QStringLiteral("financeCard"));
// A centred message: a large grey glyph, the title in bold and the hint below it.
QWidget* emptyState(
    const QString& glyph, const QString& title, const QString& hint, const Theme& theme, QWidget* parent);

// A choice chip: a rounded button with its text, checked when it is the chosen
// value (the theme's accent then marks it).
QPushButton* choiceChip(const QString& text, const Theme& theme, QWidget* parent);
// A row of chips that scrolls sideways when it does not fit.
QWidget* chipRow(const QList<QPushButton*>& chips, QWidget* parent, const QString& name);

// A label cut to at most `lines` lines of the width it gets.
QLabel* clippedLabel(const QString& text, int lines, QWidget* parent);
// The "⋮" button of a row (the child "rowMenu") and its menu, which the caller fills.
QToolButton* rowMenuButton(const Theme& theme, QWidget* parent, QMenu** menu);

} // namespace FinanceUi

// A horizontal bar filled to a fraction (limited to 0..1) in its colour, on a faded
// track of the same colour.
class FillBar : public QWidget {
    Q_OBJECT
public:
    FillBar(double fraction, const QColor& colour, QWidget* parent = nullptr);
    double fraction() const { return m_fraction; }
    QSize sizeHint() const override { return {80, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    QColor m_colour;
};
