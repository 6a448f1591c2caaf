/*
 * Builds one card per document and routes clicks and menu choices to the functions stored with
 * each card. refreshDocuments() calls the family's card() for each index; documentCard() makes the
 * frame and appends its head to m_heads. Cards and heads thus share an index, and the click
 * handlers keep that index rather than the functions themselves.
 */
#include "ui/widgets/document_list_page.h"

#include "bloc/estimate/estimate_bloc.h"
#include "ui/themes/theme.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/form_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

DocumentListPage::DocumentListPage(qint64 projectId, const QString& name, const QMargins& margins, QWidget* parent)
    : DocumentHolderPage(name, margins, parent)
    , m_projectId(projectId)
{
}

void DocumentListPage::openCard(int card)
{
    if (card >= 0 && card < m_heads.size() && m_heads[card].open)
        m_heads[card].open();
}

void DocumentListPage::chooseMenu(int card, const QString& value)
{
    if (card < 0 || card >= m_heads.size())
        return;
    for (const MenuEntry& entry : m_heads[card].menu)
        if (entry.value == value && entry.run)
            entry.run();
}

void DocumentListPage::showDocuments(int count)
{
    // The estimate below reloads its rows' links to these documents and its totals.
    if (AppScope* scope = AppScope::of(this))
        scope->holder<EstimateBloc>()->add(EstimateInitEvent {m_projectId});
    // Kept so that refreshDocuments() can rebuild the cards later without a new list being
    // announced.
    m_count = count;
    refreshDocuments();
}

void DocumentListPage::refreshDocuments()
{
    // The count is -1 until the first list arrives, so a language change before that leaves the
    // loader alone. A count of 0 does go on: it shows the hint and ends the loader.
    if (m_count < 0)
        return;
    m_cards.clear();
    // Indexes are taken from the size of this list, so it must be empty before the first card is
    // made.
    m_heads.clear();
    for (int i = 0; i < m_count; ++i)
        m_cards << card(i);
    if (m_emptyHint)
        m_emptyHint->setVisible(m_count == 0);
    showContent(QList<QWidget*>(m_cards.cbegin(), m_cards.cend()));
}

void DocumentListPage::setEmptyHint(QWidget* hint)
{
    m_emptyHint = hint;
    // Hidden until a count of 0 is known, so that it does not claim an empty list while one is
    // still loading.
    hint->hide();
    addBelowContent(hint);
}

QFrame* DocumentListPage::documentCard(const CardHead& head, QVBoxLayout** inner)
{
    // The size before the append below is this card's index: the third card gets 2 and its head
    // lands in m_heads[2]. Each card() has to call this exactly once, or clicks would reach
    // another card's actions.
    const int index = static_cast<int>(m_heads.size());
    QFrame* c = FormKit::card(this, inner);
    c->setObjectName(head.name);
    c->setCursor(Qt::PointingHandCursor);
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    QLabel* open = FormKit::textLabel(c, 12);
    open->setText(head.openText);
    open->setStyleSheet(QStringLiteral("color: %1;").arg(head.openColour.name()));
    QLabel* number = FormKit::textLabel(c, 16, true);
    number->setObjectName(QStringLiteral("number"));
    number->setText(head.number);
    names->addWidget(open);
    names->addWidget(number);
    top->addLayout(names, 1);
    QToolButton* menu = FormKit::menuButton(c);
    // The value is copied into the handler because `entry` belongs to the caller's head, which may
    // be gone when the menu is used. chooseMenu() finds the entry by this value, so values must
    // differ within a menu: two equal ones would both run.
    for (const MenuEntry& entry : head.menu)
        connect(menu->menu()->addAction(entry.text), &QAction::triggered, this,
            [this, index, value = entry.value] { chooseMenu(index, value); });
    top->addWidget(menu, 0, Qt::AlignTop);
    (*inner)->addLayout(top);
    // The menu button handles its own mouse presses, so using it does not also open the document.
    onClick(c, [this, index] { openCard(index); });
    m_heads << head;
    return c;
}

void DocumentListPage::addSummary(QFrame* card, QVBoxLayout* inner, const QString& count, const QString& total,
    const QString& date, const QColor& colour)
{
    QLabel* countLabel = FormKit::textLabel(card, 14);
    countLabel->setText(count);
    inner->addWidget(countLabel);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme(this).divider.name()));
    inner->addWidget(divider);

    auto* bottom = new QHBoxLayout;
    QLabel* totalLabel = FormKit::textLabel(card, 14, true);
    totalLabel->setObjectName(QStringLiteral("total"));
    totalLabel->setText(total);
    QLabel* dateLabel = FormKit::textLabel(card, 14, true);
    dateLabel->setObjectName(QStringLiteral("date"));
    dateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dateLabel->setText(date);
    for (QLabel* l : {totalLabel, dateLabel})
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    // The stretch gives the total all spare width, which pushes the date to the right edge.
    bottom->addWidget(totalLabel, 1);
    bottom->addWidget(dateLabel);
    inner->addLayout(bottom);
}
