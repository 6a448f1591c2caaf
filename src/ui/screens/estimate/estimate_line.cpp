/*
 * Lays out one clickable row of texts with a "⋮" button and restyles it whenever its selectable or
 * selected flag changes. A left click ends in tap, which only calls the owner's callback: the line
 * does not flip its own selection, so the owner must answer with setSelected. Menu choices go back
 * to the owner as string values. The look is worked out in one place from the two flags and the
 * current theme.
 */
#include "ui/screens/estimate/estimate_line.h"

#include "ui/screens/estimate/estimate_parts.h"
#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace EstimateParts;

EstimateLine::EstimateLine(QWidget* parent)
    : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 4, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = textLabel(this, 15);
    m_quantity = textLabel(this, 13);
    m_quantity->setProperty("textRole", QStringLiteral("secondary"));
    auto* priceRow = new QHBoxLayout;
    m_price = textLabel(this, 13);
    m_price->setProperty("textRole", QStringLiteral("secondary"));
    m_amount = textLabel(this, 14, true);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The amount stays on one line, and the price, which has the stretch, takes the remaining
    // width and wraps.
    m_amount->setWordWrap(false);
    priceRow->addWidget(m_price, 1);
    priceRow->addWidget(m_amount);
    texts->addWidget(m_title);
    texts->addWidget(m_quantity);
    texts->addLayout(priceRow);
    row->addLayout(texts, 1);
    m_menuButton = makeMenuButton(this, QStringLiteral("lineMenu"));
    m_menuButton->hide();
    // Must come after the labels and the menu button are created, because applyLook uses them all.
    applyLook();
    row->addWidget(m_menuButton, 0, Qt::AlignTop);
}

void EstimateLine::setTexts(const QString& title, const QString& quantity, const QString& price, const QString& amount)
{
    m_title->setText(title);
    m_quantity->setText(quantity);
    m_price->setText(price);
    m_amount->setText(amount);
}

void EstimateLine::setSelectable(bool selectable)
{
    m_selectable = selectable;
    setCursor(selectable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    applyLook();
}

void EstimateLine::setSelected(bool selected)
{
    m_selected = selected;
    applyLook();
}

void EstimateLine::applyLook()
{
    // A line already in a document of this side is shown dimmed; a selected one
    // is highlighted (dark text on the light highlight in both themes).
    const Theme theme = currentTheme(this);
    // Selection is tested first, so a selected line is highlighted even when it is not selectable.
    if (m_selected) {
        setStyleSheet(QStringLiteral("EstimateLine { background: %1; } QLabel { color: %2; }")
                          .arg(theme.highlightedLine.name(QColor::HexArgb), theme.highlightedLineText.name()));
    } else {
        setStyleSheet(QString());
    }
    const QColor dots = m_selected ? theme.highlightedLineText : theme.bodyText;
    // This replaces the style sheet set by makeMenuButton, so the rule that hides the menu arrow
    // has to be repeated here.
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 18px; border: none; } "
                                               "QToolButton::menu-indicator { image: none; }")
                                    .arg(dots.name(QColor::HexArgb)));
    for (QLabel* l : {m_title, m_quantity, m_price, m_amount})
        l->setEnabled(m_selectable || m_selected);
}

void EstimateLine::setMenu(
    const QList<std::pair<QString, QString>>& entries, std::function<void(const QString&)> choose)
{
    if (entries.isEmpty()) {
        m_menuButton->hide();
        return;
    }
    // The button is the parent because QToolButton::setMenu does not take ownership of the menu.
    auto* menu = new QMenu(m_menuButton);
    for (const auto& [value, text] : entries) {
        QAction* action = menu->addAction(text);
        action->setData(value);
        // The value is captured as a copy of its own, since the loop variable is gone when the
        // action fires. With the line as the timer's context, a choice still waiting is dropped if
        // the line is deleted.
        connect(action, &QAction::triggered, this, [this, choose, value = value] {
            // Leave the menu's own event handling before a dialog or a page opens.
            QTimer::singleShot(0, this, [choose, value] { choose(value); });
        });
    }
    m_menuButton->setMenu(menu);
    m_menuButton->show();
}

QString EstimateLine::title() const
{
    return m_title->text();
}
QString EstimateLine::quantity() const
{
    return m_quantity->text();
}
QString EstimateLine::price() const
{
    return m_price->text();
}
QString EstimateLine::amount() const
{
    return m_amount->text();
}

void EstimateLine::tap()
{
    if (m_selectable && m_tap)
        m_tap();
}

void EstimateLine::mouseReleaseEvent(QMouseEvent* event)
{
    // A release is delivered to the widget that was pressed even when the pointer has moved off
    // it, so dragging away before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
    QFrame::mouseReleaseEvent(event);
}
