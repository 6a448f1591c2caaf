#include "ui/screens/projects/finance/project_expense_list_screen.h"

#include "bloc/finance/finance_bloc.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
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

namespace {

constexpr ExpenseFilter kFilters[] = {ExpenseFilter::all, ExpenseFilter::paid, ExpenseFilter::unpaid};

QLabel* boldLabel(const QString& text, int pixelSize, const char* weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2;").arg(pixelSize).arg(weight));
    return label;
}

} // namespace

ProjectExpenseListScreen::ProjectExpenseListScreen(qint64 projectId, QWidget* parent)
    : FinancePage(projectId, parent)
{
    const Theme theme = currentTheme(this);
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);

    for (ExpenseFilter filter : kFilters) {
        QPushButton* chip = FinanceUi::choiceChip(FinanceLabels::label(filter), theme, nullptr);
        connect(chip, &QPushButton::clicked, this, [this, filter] { tapFilter(filter); });
        m_filterChips << chip;
    }
    column->addWidget(FinanceUi::chipRow(m_filterChips, view, QStringLiteral("statusFilterBar")));
    QPushButton* allGroups = FinanceUi::choiceChip(QStringLiteral("Все группы"), theme, nullptr);
    connect(allGroups, &QPushButton::clicked, this, [this] { tapGroup(std::nullopt); });
    m_groupChips << allGroups;
    for (FinanceGroup group : FinanceLabels::groups()) {
        QPushButton* chip = FinanceUi::choiceChip(FinanceLabels::label(group), theme, nullptr);
        connect(chip, &QPushButton::clicked, this, [this, group] { tapGroup(group); });
        m_groupChips << chip;
    }
    column->addWidget(FinanceUi::chipRow(m_groupChips, view, QStringLiteral("groupFilterBar")));

    m_list = new QStackedWidget(view);
    const ScrollColumn scroll = makeScrollColumn(m_list, QMargins(12, 8, 12, 80), 12);
    m_rows = scroll.content;
    m_rowsLayout = scroll.column;
    m_list->addWidget(scroll.area);
    m_empty = new QLabel(m_list);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("textRole", QStringLiteral("secondary"));
    m_list->addWidget(m_empty);
    column->addWidget(m_list, 1);
    setLoadedView(view);

    m_add = new MyFloatButton(QString(), [this] { openEdit(std::nullopt); });
    m_add->setObjectName(QStringLiteral("addExpense"));
    setFloatingButton(m_add);
    updateChips();
}

ProjectExpenseListScreen::~ProjectExpenseListScreen() = default;

bool ProjectExpenseListScreen::initsOnOpen() const
{
    // Opened on its own (no loaded project beneath), it loads its project rather than
    // wait on the loader.
    return !std::holds_alternative<FinanceLoadedState>(bloc()->state());
}

void ProjectExpenseListScreen::retranslate()
{
    bar()->setTitle(QStringLiteral("Расходы"));
    m_add->setText(QStringLiteral("+"));
    m_empty->setText(QStringLiteral("Пока нет расходов"));
    render();
}

void ProjectExpenseListScreen::tapFilter(ExpenseFilter filter)
{
    m_filter = filter;
    updateChips();
    render();
}

void ProjectExpenseListScreen::tapGroup(std::optional<FinanceGroup> group)
{
    // The chosen group's chip clears the choice; "Все группы" always does.
    m_group = group && m_group == group ? std::nullopt : group;
    updateChips();
    render();
}

void ProjectExpenseListScreen::updateChips()
{
    for (int i = 0; i < m_filterChips.size(); ++i)
        m_filterChips[i]->setChecked(kFilters[i] == m_filter);
    m_groupChips[0]->setChecked(!m_group);
    for (int i = 0; i < FinanceLabels::groups().size(); ++i)
        m_groupChips[i + 1]->setChecked(m_group == FinanceLabels::groups()[i]);
}

void ProjectExpenseListScreen::showLoaded(const FinanceLoadedState& state)
{
    while (QLayoutItem* entry = m_rowsLayout->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    const QList<ExpenseGroupSection> sections
        = FinanceLists::groupExpenses(FinanceLists::filterExpenses(state.expenses, m_filter, m_group));
    for (const ExpenseGroupSection& section : sections)
        m_rowsLayout->addWidget(groupSection(section, m_rows));
    m_rowsLayout->addStretch();
    m_list->setCurrentWidget(sections.isEmpty() ? static_cast<QWidget*>(m_empty) : m_list->widget(0));
}

QWidget* ProjectExpenseListScreen::groupSection(const ExpenseGroupSection& section, QWidget* parent)
{
    const Theme theme = currentTheme(this);
    const QColor colour = FinanceLabels::colour(section.group, theme.hues);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("groupSection"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* band = new QFrame(box);
    band->setObjectName(QStringLiteral("groupHeader"));
    band->setStyleSheet(QStringLiteral("#groupHeader { background: %1; border-radius: 10px; }")
                            .arg(Theme::css(FinanceUi::faded(colour, 26))));
    auto* header = new QHBoxLayout(band);
    header->setContentsMargins(12, 8, 12, 8);
    auto* icon = new QLabel(QStringLiteral("▰"), band);
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(Theme::css(colour)));
    header->addWidget(icon);
    QLabel* title = boldLabel(FinanceLabels::label(section.group), 15, "bold", band);
    title->setObjectName(QStringLiteral("groupTitle"));
    header->addWidget(title, 1);
    QLabel* sum = boldLabel(FinanceUi::money(section.sum), 15, "bold", band);
    sum->setObjectName(QStringLiteral("groupSum"));
    header->addWidget(sum);
    column->addWidget(band);

    for (const ExpenseCategoryBlock& block : section.categories) {
        auto* categoryHeader = new QWidget(box);
        categoryHeader->setObjectName(QStringLiteral("categoryHeader"));
        auto* line = new QHBoxLayout(categoryHeader);
        line->setContentsMargins(12, 4, 12, 0);
        QLabel* name = boldLabel(FinanceLabels::label(block.category), 14, "600", categoryHeader);
        name->setObjectName(QStringLiteral("categoryTitle"));
        line->addWidget(name, 1);
        QLabel* blockSum = boldLabel(FinanceUi::money(block.sum), 14, "600", categoryHeader);
        blockSum->setObjectName(QStringLiteral("categorySum"));
        line->addWidget(blockSum);
        column->addWidget(categoryHeader);
        for (const ExpenseEntity& expense : block.expenses)
            column->addWidget(item(expense, box));
    }
    return box;
}

QWidget* ProjectExpenseListScreen::item(const ExpenseEntity& expense, QWidget* parent)
{
    const Theme theme = currentTheme(this);
    QFrame* row = FinanceUi::card(theme, parent, QStringLiteral("expenseRow"));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 10, 4, 10);
    line->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    const QString contractor = expense.contractor.value_or(QString());
    QLabel* title = FinanceUi::clippedLabel(
        contractor.isEmpty() ? FinanceLabels::label(expense.category) : contractor, 1, row);
    title->setObjectName(QStringLiteral("expenseTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    top->addWidget(title, 1);
    QLabel* sum = boldLabel(FinanceUi::money(expense.sum), 15, "bold", row);
    sum->setObjectName(QStringLiteral("expenseSum"));
    top->addWidget(sum);
    column->addLayout(top);

    if (expense.comment && !expense.comment->isEmpty()) {
        QLabel* comment = FinanceUi::clippedLabel(*expense.comment, 2, row);
        comment->setObjectName(QStringLiteral("expenseComment"));
        column->addWidget(comment);
    }
    auto* bottom = new QHBoxLayout;
    if (expense.date) {
        auto* date = new QLabel(FinanceForm::dateText(expense.date), row);
        date->setObjectName(QStringLiteral("expenseDate"));
        date->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(Theme::css(theme.secondaryText)));
        bottom->addWidget(date);
    }
    bottom->addStretch();
    QLabel* badge = FinanceUi::chip(expense.paid ? QStringLiteral("Оплачено") : QStringLiteral("К оплате"),
        expense.paid ? theme.hues.green : theme.hues.orange, row);
    badge->setObjectName(QStringLiteral("paidBadge"));
    bottom->addWidget(badge);
    column->addLayout(bottom);
    line->addLayout(column, 1);

    QMenu* menu = nullptr;
    QToolButton* menuButton = FinanceUi::rowMenuButton(theme, row, &menu);
    const std::optional<QString> uuid = expense.uuid;
    const std::optional<qint64> id = expense.id;
    // The two changes need the expense's uuid (every stored expense has one).
    if (uuid) {
        QAction* toggle = menu->addAction(expense.paid ? QStringLiteral("⊖  Сделать к оплате")
                                                       : QStringLiteral("✓  Отметить оплаченным"),
            this, [this, u = *uuid] { bloc()->add(FinanceToggleExpensePaidEvent {u}); });
        toggle->setData(QStringLiteral("toggle_paid"));
    }
    menu->addAction(QStringLiteral("✎  Редактировать"), this, [this, id] { openEdit(id); })
        ->setData(QStringLiteral("edit"));
    if (uuid)
        menu->addAction(QStringLiteral("🗑  Удалить"), this, [this, u = *uuid] { confirmDelete(u); })
            ->setData(QStringLiteral("delete"));
    line->addWidget(menuButton, 0, Qt::AlignTop);
    onClick(row, [this, id] { openEdit(id); });
    return row;
}

void ProjectExpenseListScreen::openEdit(std::optional<qint64> expenseId)
{
    Navigator* nav = navigator();
    if (!nav)
        return;
    nav->pushNamed(QString::fromLatin1(Routes::financesExpenseEdit),
        QVariantMap {{QStringLiteral("projectId"), projectId()},
            {QStringLiteral("expenseId"), expenseId ? QVariant(*expenseId) : QVariant()}});
}

void ProjectExpenseListScreen::confirmDelete(const QString& uuid)
{
    if (MessageBox::question(this, QStringLiteral("Удалить расход?"), QStringLiteral("Удалить"), QStringLiteral("Отмена"))
        == MessageBox::Answer::Confirm)
        bloc()->add(FinanceDeleteExpenseEvent {uuid});
}
