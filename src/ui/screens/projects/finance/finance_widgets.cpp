/*
 * Builds the small styled widgets of the finance screens, each created under the parent it is
 * given. Colours are written into the style sheets at the moment of the call, with faded()
 * supplying the tints, so a widget keeps its old colours until someone styles or builds it again.
 * FillBar paints itself instead and keeps its colour as a member.
 */
#include "ui/screens/projects/finance/finance_widgets.h"

#include "core/helpers/number_helper.h"
#include "ui/themes/theme.h"
#include "ui/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace FinanceUi {

QString money(double amount)
{
    return NumberHelper::formatterCurrency().format(amount);
}

// Works on a copy, so the caller's colour keeps its own alpha. Alpha runs from 0 to 255: the
// default 38 is about 15 percent, the 46 used by chip() about 18.
QColor faded(const QColor& colour, int alpha)
{
    QColor tint = colour;
    tint.setAlpha(alpha);
    return tint;
}

QLabel* roundIcon(const QString& glyph, const QColor& colour, int side, QWidget* parent)
{
    auto* icon = new QLabel(glyph, parent);
    icon->setFixedSize(side, side);
    icon->setAlignment(Qt::AlignCenter);
    // Half the side serves as both corner radius and glyph size: a side of 40 gives a radius of
    // 20, a full circle, and a 20px glyph. The two-string arg() fills %1 and %2 in one pass, then
    // each single arg() takes the lowest marker left, %3 and then %4.
    icon->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px; font-size: %4px;")
                            .arg(Theme::css(faded(colour)), Theme::css(colour))
                            .arg(side / 2)
                            .arg(side / 2));
    return icon;
}

QLabel* chip(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("financeChip"));
    label->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px; font-size: 12px; "
                       "font-weight: bold;")
            .arg(Theme::css(faded(colour, 46)), Theme::css(colour)));
    // Maximum makes the text's own width the upper limit, so a layout with spare room does not
    // stretch the tinted background.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QWidget* metric(const QString& label, const QString& amount, const QColor& colour, const Theme& theme, QWidget* parent,
    Qt::Alignment alignment)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(label, box);
    caption->setObjectName(QStringLiteral("metricLabel"));
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(Theme::css(theme.secondaryText)));
    caption->setAlignment(alignment);
    auto* value = new QLabel(amount, box);
    value->setObjectName(QStringLiteral("metricAmount"));
    value->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: bold;").arg(Theme::css(colour)));
    value->setAlignment(alignment);
    column->addWidget(caption);
    column->addWidget(value);
    return box;
}

QFrame* card(const Theme& theme, QWidget* parent, const QString& name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    // The #name selector limits the background and corners to this frame; a bare rule would pass
    // down to the labels inside it. The style therefore hangs on the object name, and renaming the
    // frame later would lose it.
    frame->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 12px; }").arg(name, Theme::css(theme.card)));
    return frame;
}

QWidget* emptyState(
    const QString& glyph, const QString& title, const QString& hint, const Theme& theme, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(8);
    // This stretch and the one after the hint share the spare height equally, which centres the
    // message vertically.
    column->addStretch();
    auto* icon = new QLabel(glyph, box);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 56px;").arg(Theme::css(theme.secondaryText)));
    auto* heading = new QLabel(title, box);
    heading->setObjectName(QStringLiteral("emptyTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    auto* text = new QLabel(hint, box);
    text->setObjectName(QStringLiteral("emptyHint"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.secondaryText)));
    column->addWidget(icon);
    column->addWidget(heading);
    column->addWidget(text);
    column->addStretch();
    return box;
}

// A checkable button flips itself on each click, also when it was the chosen one, so the code that
// owns the choice has to set the checked state again after a tap. With TabFocus the keyboard can
// reach the chip while a mouse click does not take the focus from another field.
QPushButton* choiceChip(const QString& text, const Theme& theme, QWidget* parent)
{
    auto* chip = new QPushButton(text, parent);
    chip->setObjectName(QStringLiteral("choiceChip"));
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFocusPolicy(Qt::TabFocus);
    chip->setStyleSheet(
        QStringLiteral("QPushButton#choiceChip { background: transparent; color: %1; border: 1px solid %2; "
                       "border-radius: 15px; padding: 5px 12px; font-size: 13px; } "
                       "QPushButton#choiceChip:checked { background: %3; color: %4; border-color: %4; "
                       "font-weight: bold; }")
            .arg(Theme::css(theme.bodyText), Theme::css(theme.divider), Theme::css(faded(theme.primary, 40)),
                Theme::css(theme.primary)));
    return chip;
}

QWidget* chipRow(const QList<QPushButton*>& chips, QWidget* parent, const QString& name)
{
    const ScrollRow strip = makeScrollRow(parent, QMargins(12, 6, 12, 6), 8);
    for (QPushButton* chip : chips) {
        // The chips may have been created under another parent; from here on the strip's content
        // owns them and they are deleted with it.
        chip->setParent(strip.content);
        strip.row->addWidget(chip);
    }
    strip.row->addStretch();
    strip.area->setObjectName(name);
    // Measured only now that the chips are in the row, since an empty row would give too small a
    // height. The value is fixed, so chips that grow taller later do not raise it.
    strip.area->setFixedHeight(strip.content->sizeHint().height() + 4);
    return strip.area;
}

// The cut is a height limit: with a line spacing of 16, two lines give 16 * 2 + 2 = 34 pixels, and
// further text is not shown. The limit comes from the font at the time of the call, so a larger
// font set afterwards needs a new one. One line means no wrapping, and the end is cut at the edge
// without an ellipsis.
QLabel* clippedLabel(const QString& text, int lines, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(lines > 1);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
    // Ignored drops the text's width from the layout's sums, so a long title cannot push its row
    // wider than the page.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QToolButton* rowMenuButton(const Theme& theme, QWidget* parent, QMenu** menu)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("rowMenu"));
    button->setText(QStringLiteral("⋮"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 20px; padding: 0 6px; } "
                                         "QToolButton::menu-indicator { image: none; width: 0; }")
                              .arg(Theme::css(theme.bodyText)));
    // The button is the menu's parent because setMenu() does not take ownership; both go together.
    // A caller that passes null for `menu` can still reach it through the button.
    auto* popup = new QMenu(button);
    popup->setObjectName(QStringLiteral("rowMenuPopup"));
    button->setMenu(popup);
    if (menu)
        *menu = popup;
    return button;
}

} // namespace FinanceUi

FillBar::FillBar(double fraction, const QColor& colour, QWidget* parent)
    : QWidget(parent)
    , m_fraction(std::clamp(fraction, 0.0, 1.0))
    , m_colour(colour)
{
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FillBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal radius = track.height() / 2;
    painter.setBrush(FinanceUi::faded(m_colour, 50));
    painter.drawRoundedRect(track, radius, radius);
    if (m_fraction <= 0)
        return;
    QRectF fill = track;
    // A fill narrower than its height could not hold both round ends, so it is never less than a
    // dot: on an 80 by 8 bar, 0.02 would be 1.6 pixels and becomes 8, while 0.5 gives 40. Zero has
    // returned above and leaves the bare track.
    fill.setWidth(std::max(track.height(), track.width() * m_fraction));
    painter.setBrush(m_colour);
    painter.drawRoundedRect(fill, radius, radius);
}
