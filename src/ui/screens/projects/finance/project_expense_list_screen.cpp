/*
 * Turns the loaded finance state into the list's rows and carries out what a row's menu asks for.
 * fillRows narrows the expenses by the page's filter and group, groups them, and has groupSection
 * build one block for each section, which in turn calls item for its expenses. Rows hold no link
 * back to the state: their callbacks keep copies of the id and uuid. Marking and deleting send
 * events to the bloc and change no widget here, while editing opens another screen through
 * openEdit.
 */
#include "ui/screens/projects/finance/project_expense_list_screen.h"

#include "bloc/finance/finance_bloc.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/finance/finance_labels.h"
#include "ui/screens/projects/finance/finance_widgets.h"
#include "ui/themes/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// The weight is style sheet text rather than a number, because Qt accepts both keywords such as
// bold and numeric weights such as 600 there.
QLabel* weightedLabel(const QString& text, int pixelSize, const char* weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2;").arg(pixelSize).arg(weight));
    return label;
}

} // namespace

ProjectExpenseListScreen::ProjectExpenseListScreen(qint64 projectId, QWidget* parent)
    : FinanceFilteredListPage(projectId, {ExpenseFilter::all, ExpenseFilter::paid, ExpenseFilter::unpaid},
        QStringLiteral("addExpense"), parent)
{
}

void ProjectExpenseListScreen::retranslate()
{
    const auto loc = l10n();
    setTexts(loc->finance_expenses(), loc->finance_no_expenses());
}

// Adds one widget for each section and returns false when the filters leave none, in which case
// nothing has been added to the layout.
bool ProjectExpenseListScreen::fillRows(const FinanceLoadedState& state, QWidget* parent, QVBoxLayout* rows)
{
    // Filtering comes before grouping, so the sums in the headers cover only the expenses that
    // pass the current filter and group.
    const QList<ExpenseGroupSection> sections
        = FinanceLists::groupExpenses(FinanceLists::filterExpenses(state.expenses, filter(), group()));
    for (const ExpenseGroupSection& section : sections)
        rows->addWidget(groupSection(section, parent));
    return !sections.isEmpty();
}

// Both levels of sums arrive ready in the section, so nothing is added up here. The header band,
// the category headers and the expense rows are all created under the box, so deleting the box
// removes the whole block.
QWidget* ProjectExpenseListScreen::groupSection(const ExpenseGroupSection& section, QWidget* parent)
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    const QColor colour = FinanceLabels::colour(section.group, theme.hues);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("groupSection"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* band = new QFrame(box);
    band->setObjectName(QStringLiteral("groupHeader"));
    // The selector by object name keeps the background and the rounded corners on the band; a
    // sheet without a selector would pass them on to the labels inside as well.
    band->setStyleSheet(QStringLiteral("#groupHeader { background: %1; border-radius: 10px; }")
                            .arg(Theme::css(FinanceUi::faded(colour, 26))));
    auto* header = new QHBoxLayout(band);
    header->setContentsMargins(12, 8, 12, 8);
    auto* icon = new QLabel(QStringLiteral("▰"), band);
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(Theme::css(colour)));
    header->addWidget(icon);
    QLabel* title = weightedLabel(FinanceLabels::label(section.group, *loc), 15, "bold", band);
    title->setObjectName(QStringLiteral("groupTitle"));
    header->addWidget(title, 1);
    QLabel* sum = weightedLabel(FinanceUi::money(section.sum), 15, "bold", band);
    sum->setObjectName(QStringLiteral("groupSum"));
    header->addWidget(sum);
    column->addWidget(band);

    for (const ExpenseCategoryBlock& block : section.categories) {
        auto* categoryHeader = new QWidget(box);
        categoryHeader->setObjectName(QStringLiteral("categoryHeader"));
        auto* line = new QHBoxLayout(categoryHeader);
        line->setContentsMargins(12, 4, 12, 0);
        QLabel* name = weightedLabel(FinanceLabels::label(block.category, *loc), 14, "600", categoryHeader);
        name->setObjectName(QStringLiteral("categoryTitle"));
        line->addWidget(name, 1);
        QLabel* blockSum = weightedLabel(FinanceUi::money(block.sum), 14, "600", categoryHeader);
        blockSum->setObjectName(QStringLiteral("categorySum"));
        line->addWidget(blockSum);
        column->addWidget(categoryHeader);
        for (const ExpenseEntity& expense : block.expenses)
            column->addWidget(item(expense, box));
    }
    return box;
}

// Builds one expense card: title and sum, comment, then a line with date and paid badge, and last
// the menu.
QWidget* ProjectExpenseListScreen::item(const ExpenseEntity& expense, QWidget* parent)
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    // A missing contractor and an empty one are treated alike: in both cases the category's label
    // becomes the title.
    const QString contractor = expense.contractor.value_or(QString());
    const EntryCard card = entryCard(parent, QStringLiteral("expenseRow"),
        contractor.isEmpty() ? FinanceLabels::label(expense.category, *loc) : contractor,
        QStringLiteral("expenseTitle"), "600", FinanceUi::money(expense.sum), QStringLiteral("expenseSum"));
    addComment(card, expense.comment, QStringLiteral("expenseComment"));
    auto* bottom = new QHBoxLayout;
    if (QLabel* date = dateLabel(card, expense.date, QStringLiteral("expenseDate")))
        bottom->addWidget(date);
    // The stretch is added even when dateLabel gives no label, so the badge stays at the right
    // edge of an undated expense.
    bottom->addStretch();
    QLabel* badge = FinanceUi::chip(expense.paid ? loc->finance_paid() : loc->finance_to_pay(),
        expense.paid ? theme.hues.green : theme.hues.orange, card.row);
    badge->setObjectName(QStringLiteral("paidBadge"));
    bottom->addWidget(badge);
    card.column->addLayout(bottom);

    // The callbacks run long after this call, when the expense reference may no longer be valid,
    // so they capture these copies by value.
    const std::optional<QString> uuid = expense.uuid;
    const std::optional<qint64> id = expense.id;
    QMenu* menu = finishEntryCard(card, [this, id] { openEdit(id); });
    // The two changes need the expense's uuid (every stored expense has one).
    if (uuid) {
        // The event carries the uuid alone, not the wanted state; the wording comes from the paid
        // flag as it was when the row was built.
        QAction* toggle = menu->addAction(expense.paid ? QStringLiteral("⊖  ") + loc->finance_mark_unpaid()
                                                       : QStringLiteral("✓  ") + loc->finance_mark_paid(),
            this, [this, u = *uuid] { bloc()->add(FinanceToggleExpensePaidEvent {u}); });
        // The data string identifies the action whatever its translated text is.
        toggle->setData(QStringLiteral("toggle_paid"));
    }
    menu->addAction(QStringLiteral("✎  ") + loc->edit(), this, [this, id] { openEdit(id); })
        ->setData(QStringLiteral("edit"));
    // The uuid is tested a second time, rather than in one block with the toggle, so that the menu
    // keeps the order toggle, edit, delete. Without a uuid only the edit entry remains of the
    // three.
    if (uuid)
        menu->addAction(QStringLiteral("🗑  ") + loc->delete_(), this,
                [this, u = *uuid] {
                    // The delete event sits in the callback handed to confirmDelete, so choosing
                    // the menu entry does not send it by itself. The uuid is copied again for that
                    // inner callback.
                    confirmDelete(l10n()->finance_delete_expense_question(),
                        [this, u] { bloc()->add(FinanceDeleteExpenseEvent {u}); });
                })
            ->setData(QStringLiteral("delete"));
    return card.row;
}

// Both arguments are in the map for every call; without an id the expenseId entry is an invalid
// QVariant. If there is no navigator, nothing happens.
void ProjectExpenseListScreen::openEdit(std::optional<qint64> expenseId)
{
    Navigator* nav = navigator();
    if (!nav)
        return;
    nav->pushNamed(QString::fromLatin1(Routes::financesExpenseEdit),
        QVariantMap {{QStringLiteral("projectId"), projectId()},
            {QStringLiteral("expenseId"), expenseId ? QVariant(*expenseId) : QVariant()}});
}
