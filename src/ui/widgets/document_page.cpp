/*
 * Supplies the parts of a page that shows a single document: heading, row lines, totals, dividers
 * and a floating send button. The card helpers return frames that are not yet in the page's
 * column; passing them to showDocument() puts them there, with the base page handling the loader
 * and the replacement of earlier cards.
 */
#include "ui/widgets/document_page.h"

#include "l10n/app_localizations.h"
#include "ui/themes/theme.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/my_float_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

DocumentPage::DocumentPage(const QString& name, const QMargins& margins, int roomBelow, QWidget* parent)
    : DocumentHolderPage(name, margins, parent)
    , m_roomBelow(roomBelow)
{
    m_send = new MyFloatButton(QString(), [this] { openSend(); });
    m_send->setObjectName(QStringLiteral("send"));
    setFloatingButton(m_send);
}

void DocumentPage::showDocument(QList<QWidget*> cards)
{
    // Room under the floating button.
    auto* space = new QWidget(this);
    space->setFixedHeight(m_roomBelow);
    // The spacer travels as the last card, so the next showContent() deletes it with the others
    // and the gaps do not pile up. `cards` is a copy, so the caller's list does not grow.
    cards << space;
    showContent(cards);
}

// Both out parameters are optional: a null `menu` means a heading without a menu button, and a
// null `inner` suits a caller that adds no further lines.
QFrame* DocumentPage::headingCard(const QString& title, const QString& date, QVBoxLayout** inner, QToolButton** menu)
{
    // A local pointer receives the column because the lines below need it even when `inner` is
    // null.
    QVBoxLayout* column = nullptr;
    QFrame* heading = FormKit::card(this, &column);
    heading->setObjectName(QStringLiteral("heading"));
    QLabel* titleLabel = FormKit::textLabel(heading, 16, true);
    titleLabel->setText(title);
    QLabel* dateLabel = FormKit::textLabel(heading, 13, false, true);
    dateLabel->setObjectName(QStringLiteral("date"));
    dateLabel->setText(l10n()->from_short() + QLatin1Char(' ') + date);
    if (menu) {
        auto* top = new QHBoxLayout;
        auto* names = new QVBoxLayout;
        names->addWidget(titleLabel);
        names->addWidget(dateLabel);
        // The stretch lets the names take the spare width and keeps the menu button in the right
        // corner.
        top->addLayout(names, 1);
        *menu = FormKit::menuButton(heading);
        top->addWidget(*menu, 0, Qt::AlignTop);
        column->addLayout(top);
    } else {
        column->addWidget(titleLabel);
        column->addWidget(dateLabel);
    }
    if (inner)
        *inner = column;
    return heading;
}

QFrame* DocumentPage::totalCard(
    const QString& label, const QString& value, const QColor& colour, bool bold, const QMargins& margins)
{
    QVBoxLayout* inner = nullptr;
    QFrame* card = FormKit::card(this, &inner);
    card->setObjectName(QStringLiteral("totalCard"));
    inner->setContentsMargins(margins);
    const TotalLine line = totalLine(card, 15, label, value, colour, bold);
    line.value->setObjectName(QStringLiteral("total"));
    inner->addLayout(line.line);
    // Both labels belong to the total card made last, so they are valid only as long as that card
    // is. Making another one redirects them to it.
    m_totalLabel = line.label;
    m_totalValue = line.value;
    return card;
}

// The returned layout has no parent yet. The caller must add it to a layout, as totalCard() does,
// which then takes it over.
DocumentPage::TotalLine DocumentPage::totalLine(
    QWidget* parent, int pixelSize, const QString& label, const QString& value, const QColor& colour, bool bold)
{
    TotalLine total {
        new QHBoxLayout, FormKit::textLabel(parent, pixelSize, bold), FormKit::textLabel(parent, pixelSize, bold)};
    total.label->setText(label);
    // Without wrapping the amount stays on one line, and the label, which has the stretch, gives
    // way when space is short.
    total.value->setWordWrap(false);
    total.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total.value->setText(value);
    // When `bold` is set, the weight is left to textLabel(); otherwise the style sheet supplies
    // it. Black text that is not bold gets "color: #000000; font-weight: 600;".
    const QString weight = bold ? QString() : QStringLiteral(" font-weight: 600;");
    for (QLabel* l : {total.label, total.value})
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()) + weight);
    total.line->addWidget(total.label, 1);
    total.line->addWidget(total.value);
    return total;
}

// Fills a row with three lines: the title beside its menu, the count, then the price on the left
// with the amount on the right. `lines` must already be a layout of `row`, or be added to one, for
// the labels to be placed inside it.
void DocumentPage::addRowLines(QWidget* row, QVBoxLayout* lines, const RowTexts& texts, std::function<void()> remove)
{
    auto* first = new QHBoxLayout;
    QLabel* title = FormKit::textLabel(row, 13);
    title->setObjectName(QStringLiteral("title"));
    title->setText(texts.title);
    first->addWidget(title, 1);
    QToolButton* menu = FormKit::menuButton(row);
    // The page is the context object, so `remove` cannot run once the page is gone.
    connect(menu->menu()->addAction(texts.removeText), &QAction::triggered, this, std::move(remove));
    first->addWidget(menu, 0, Qt::AlignTop);
    lines->addLayout(first);

    QLabel* count = FormKit::textLabel(row, 11);
    count->setObjectName(QStringLiteral("count"));
    count->setText(texts.count);
    lines->addWidget(count);

    auto* last = new QHBoxLayout;
    QLabel* price = FormKit::textLabel(row, 11);
    price->setObjectName(QStringLiteral("price"));
    price->setText(texts.price);
    QLabel* amount = FormKit::textLabel(row, 13, true);
    amount->setObjectName(QStringLiteral("amount"));
    // As in totalLine(), the figure must not break across lines, so the price gives way instead.
    amount->setWordWrap(false);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setText(texts.amount);
    last->addWidget(price, 1);
    last->addWidget(amount);
    lines->addLayout(last);
}

QFrame* DocumentPage::divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    // The colour is read from the theme once, here, so a divider keeps it until it is made again.
    line->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(parent).divider.name()));
    return line;
}
