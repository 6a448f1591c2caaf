/*
 * Builds the common frame of the finance lists: a row of status filters, a row of group filters,
 * and a stack that shows either the rows or an empty text. A tap on a filter stores the choice,
 * updates the chips and calls render(). showLoaded() clears the old rows and lets fillRows() add
 * the new ones. Rows are assembled in steps: entryCard() starts a card, addComment() and
 * dateLabel() supply optional parts, and finishEntryCard() joins the pieces and makes the card
 * clickable.
 */
#include "ui/screens/projects/finance/finance_list_page.h"

#include "bloc/finance/finance_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/finance/finance_form.h"
#include "ui/screens/projects/finance/finance_labels.h"
#include "ui/screens/projects/finance/finance_widgets.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/click_action.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

FinanceListPage::FinanceListPage(qint64 projectId, int filterCount, const QString& addName, QWidget* parent)
    : FinancePage(projectId, parent)
{
    const Theme theme = currentTheme(this);
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);

    for (int i = 0; i < filterCount; ++i) {
        // Chips start without text; setTexts() names them later by position.
        QPushButton* chip = FinanceUi::choiceChip(QString(), theme, nullptr);
        connect(chip, &QPushButton::clicked, this, [this, i] { tapFilterAt(i); });
        m_filterChips << chip;
    }
    column->addWidget(FinanceUi::chipRow(m_filterChips, view, QStringLiteral("statusFilterBar")));
    QPushButton* allGroups = FinanceUi::choiceChip(QString(), theme, nullptr);
    connect(allGroups, &QPushButton::clicked, this, [this] { tapGroup(std::nullopt); });
    // "All groups" takes position 0, so the chip of groups()[i] is m_groupChips[i + 1]: works, at
    // index 0, is chip 1.
    m_groupChips << allGroups;
    for (FinanceGroup group : FinanceLabels::groups()) {
        QPushButton* chip = FinanceUi::choiceChip(QString(), theme, nullptr);
        connect(chip, &QPushButton::clicked, this, [this, group] { tapGroup(group); });
        m_groupChips << chip;
    }
    column->addWidget(FinanceUi::chipRow(m_groupChips, view, QStringLiteral("groupFilterBar")));

    m_list = new QStackedWidget(view);
    const ScrollColumn scroll = makeScrollColumn(m_list, QMargins(12, 8, 12, 80), 8);
    m_rows = scroll.content;
    m_rowsLayout = scroll.column;
    // The scroll area goes in first, and showLoaded() relies on it being widget 0 of the stack.
    m_list->addWidget(scroll.area);
    m_empty = new QLabel(m_list);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("textRole", QStringLiteral("secondary"));
    m_list->addWidget(m_empty);
    column->addWidget(m_list, 1);
    setLoadedView(view);

    // No entry is passed, which marks the tap as adding a new one.
    m_add = new MyFloatButton(QString(), [this] { openEdit(std::nullopt); });
    m_add->setObjectName(addName);
    setFloatingButton(m_add);
    updateChips();
}

FinanceListPage::~FinanceListPage() = default;

bool FinanceListPage::initsOnOpen() const
{
    return !std::holds_alternative<FinanceLoadedState>(bloc()->state());
}

void FinanceListPage::setTexts(const QString& title, const QString& empty, const QStringList& filterLabels)
{
    const auto loc = l10n();
    bar()->setTitle(title);
    // Stops at the shorter of the two lists, so a chip without a label keeps the text it had.
    for (int i = 0; i < m_filterChips.size() && i < filterLabels.size(); ++i)
        m_filterChips[i]->setText(filterLabels[i]);
    m_groupChips[0]->setText(loc->finance_all_groups());
    for (int i = 0; i < FinanceLabels::groups().size(); ++i)
        m_groupChips[i + 1]->setText(FinanceLabels::label(FinanceLabels::groups()[i], *loc));
    m_add->setText(QStringLiteral("+"));
    m_empty->setText(empty);
    render();
}

// Tapping the chosen filter again keeps it chosen, unlike a group chip, and updateChips() restores
// its checked look.
void FinanceListPage::tapFilterAt(int index)
{
    m_filterIndex = index;
    updateChips();
    render();
}

void FinanceListPage::tapGroup(std::optional<FinanceGroup> group)
{
    // A second tap on the chosen group clears it. With materials chosen, tapping materials gives
    // no group, tapping works gives works, and the "all groups" chip passes no group at all.
    m_group = group && m_group == group ? std::nullopt : group;
    updateChips();
    render();
}

// Sets every chip from the stored choice, whatever state a click left it in. An empty m_group
// equals none of the groups, so only the first chip of that row is checked then.
void FinanceListPage::updateChips()
{
    for (int i = 0; i < m_filterChips.size(); ++i)
        m_filterChips[i]->setChecked(i == m_filterIndex);
    m_groupChips[0]->setChecked(!m_group);
    for (int i = 0; i < FinanceLabels::groups().size(); ++i)
        m_groupChips[i + 1]->setChecked(m_group == FinanceLabels::groups()[i]);
}

void FinanceListPage::showLoaded(const FinanceLoadedState& state)
{
    // Taking an item out of the layout does not delete its widget, so both are deleted. The
    // stretch has no widget, and deleting null does nothing. Rows must be added as widgets: the
    // widgets of a nested layout would be left behind in m_rows.
    while (QLayoutItem* entry = m_rowsLayout->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    const bool any = fillRows(state, m_rows, m_rowsLayout);
    // The stretch takes the spare height and keeps a short list at the top.
    m_rowsLayout->addStretch();
    m_list->setCurrentWidget(any ? m_list->widget(0) : static_cast<QWidget*>(m_empty));
}

void FinanceListPage::confirmDelete(const QString& question, const std::function<void()>& action)
{
    const auto loc = l10n();
    // The answer is returned by the call, so the action runs before this method ends, and only on
    // Confirm.
    if (MessageBox::question(this, question, loc->delete_(), loc->cancel()) == MessageBox::Answer::Confirm)
        action();
}

// Starts a card with the title and sum on its top line. The column is not yet part of the row's
// layout, so the caller may add more to it and must then call finishEntryCard().
FinanceListPage::EntryCard FinanceListPage::entryCard(QWidget* parent, const QString& name, const QString& title,
    const QString& titleName, const char* titleWeight, const QString& sum, const QString& sumName)
{
    EntryCard card;
    card.row = FinanceUi::card(currentTheme(this), parent, name);
    card.row->setCursor(Qt::PointingHandCursor);
    card.line = new QHBoxLayout(card.row);
    // The right margin is 4 against 14 on the left, as the menu button will stand at that edge.
    card.line->setContentsMargins(14, 10, 4, 10);
    card.line->setSpacing(8);
    card.column = new QVBoxLayout;
    card.column->setSpacing(4);

    auto* top = new QHBoxLayout;
    QLabel* titleLabel = FinanceUi::clippedLabel(title, 1, card.row);
    titleLabel->setObjectName(titleName);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: %1;").arg(QLatin1String(titleWeight)));
    // The title takes the spare width, so a long one is clipped while the sum keeps its place at
    // the right.
    top->addWidget(titleLabel, 1);
    auto* sumLabel = new QLabel(sum, card.row);
    sumLabel->setObjectName(sumName);
    sumLabel->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    top->addWidget(sumLabel);
    card.column->addLayout(top);
    return card;
}

// Adds nothing for an absent or empty comment, so the card gets no blank line or extra spacing.
void FinanceListPage::addComment(const EntryCard& card, const std::optional<QString>& comment, const QString& name)
{
    if (!comment || comment->isEmpty())
        return;
    QLabel* label = FinanceUi::clippedLabel(*comment, 2, card.row);
    label->setObjectName(name);
    card.column->addWidget(label);
}

// The label belongs to the card's row but is in no layout yet: the caller places it, and must
// expect null when there is no date.
QLabel* FinanceListPage::dateLabel(const EntryCard& card, const std::optional<DateTimeValue>& date, const QString& name)
{
    if (!date)
        return nullptr;
    auto* label = new QLabel(FinanceForm::dateText(date), card.row);
    label->setObjectName(name);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px;").arg(Theme::css(currentTheme(this).secondaryText)));
    return label;
}

// Call once for each card, after entryCard(). It puts the column into the row, which takes over
// the layout, and returns the button's menu for the caller to fill.
QMenu* FinanceListPage::finishEntryCard(const EntryCard& card, std::function<void()> open)
{
    // The stretch of 1 gives the column all the width the menu button leaves.
    card.line->addLayout(card.column, 1);
    QMenu* menu = nullptr;
    QToolButton* menuButton = FinanceUi::rowMenuButton(currentTheme(this), card.row, &menu);
    card.line->addWidget(menuButton, 0, Qt::AlignTop);
    onClick(card.row, std::move(open));
    return menu;
}
