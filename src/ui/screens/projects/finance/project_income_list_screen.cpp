#include "ui/screens/projects/finance/project_income_list_screen.h"

#include "bloc/finance/finance_bloc.h"
#include "core/services/clock.h"
#include "injection/app_container.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/finance/finance_form.h"
#include "ui/screens/projects/finance/finance_labels.h"
#include "ui/screens/projects/finance/finance_widgets.h"
#include "ui/screens/projects/finance/income_edit_route.h"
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

constexpr IncomeFilter kFilters[] = {IncomeFilter::all, IncomeFilter::expected, IncomeFilter::paid, IncomeFilter::overdue};

} // namespace

ProjectIncomeListScreen::ProjectIncomeListScreen(qint64 projectId, QWidget* parent)
    : FinancePage(projectId, parent)
{
    const Theme theme = currentTheme(this);
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);

    for (IncomeFilter filter : kFilters) {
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
    const ScrollColumn scroll = makeScrollColumn(m_list, QMargins(12, 8, 12, 80), 8);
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
    m_add->setObjectName(QStringLiteral("addIncome"));
    setFloatingButton(m_add);
    updateChips();
}

ProjectIncomeListScreen::~ProjectIncomeListScreen() = default;

bool ProjectIncomeListScreen::initsOnOpen() const
{
    return !std::holds_alternative<FinanceLoadedState>(bloc()->state());
}

void ProjectIncomeListScreen::retranslate()
{
    bar()->setTitle(QStringLiteral("Доходы"));
    m_add->setText(QStringLiteral("+"));
    m_empty->setText(QStringLiteral("Пока нет доходов"));
    render();
}

void ProjectIncomeListScreen::tapFilter(IncomeFilter filter)
{
    m_filter = filter;
    updateChips();
    render();
}

void ProjectIncomeListScreen::tapGroup(std::optional<FinanceGroup> group)
{
    // The chosen group's chip clears the choice; "Все группы" always does.
    m_group = group && m_group == group ? std::nullopt : group;
    updateChips();
    render();
}

void ProjectIncomeListScreen::updateChips()
{
    for (int i = 0; i < m_filterChips.size(); ++i)
        m_filterChips[i]->setChecked(kFilters[i] == m_filter);
    m_groupChips[0]->setChecked(!m_group);
    for (int i = 0; i < FinanceLabels::groups().size(); ++i)
        m_groupChips[i + 1]->setChecked(m_group == FinanceLabels::groups()[i]);
}

DateTimeValue ProjectIncomeListScreen::startOfToday() const
{
    QDate today = QDate::currentDate();
    if (AppScope* scope = AppScope::of(this))
        today = scope->container().clock().now().toLocalTime().date();
    return FinanceForm::dayStart(today);
}

void ProjectIncomeListScreen::showLoaded(const FinanceLoadedState& state)
{
    while (QLayoutItem* entry = m_rowsLayout->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    const QList<IncomeEntity> shown = FinanceLists::filterIncomes(state.incomes, m_filter, m_group, startOfToday());
    for (const IncomeEntity& income : shown)
        m_rowsLayout->addWidget(item(income, m_rows));
    m_rowsLayout->addStretch();
    m_list->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget*>(m_empty) : m_list->widget(0));
}

QWidget* ProjectIncomeListScreen::item(const IncomeEntity& income, QWidget* parent)
{
    const Theme theme = currentTheme(this);
    QFrame* row = FinanceUi::card(theme, parent, QStringLiteral("incomeRow"));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 10, 4, 10);
    line->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    QLabel* source = FinanceUi::clippedLabel(FinanceLabels::label(income.sourceType), 1, row);
    source->setObjectName(QStringLiteral("incomeSource"));
    source->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    top->addWidget(source, 1);
    auto* sum = new QLabel(FinanceUi::money(income.sum), row);
    sum->setObjectName(QStringLiteral("incomeSum"));
    sum->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    top->addWidget(sum);
    column->addLayout(top);

    if (income.paidSum > 0 && income.paidSum < income.sum) {
        auto* paid = new QLabel(QStringLiteral("Оплачено: ") + FinanceUi::money(income.paidSum), row);
        paid->setObjectName(QStringLiteral("paidLine"));
        paid->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(Theme::css(theme.hues.green)));
        column->addWidget(paid);
    }
    if (income.comment && !income.comment->isEmpty()) {
        QLabel* comment = FinanceUi::clippedLabel(*income.comment, 2, row);
        comment->setObjectName(QStringLiteral("incomeComment"));
        column->addWidget(comment);
    }

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    if (income.date) {
        auto* date = new QLabel(FinanceForm::dateText(income.date), row);
        date->setObjectName(QStringLiteral("incomeDate"));
        date->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(Theme::css(theme.secondaryText)));
        bottom->addWidget(date);
    }
    QLabel* badge = FinanceUi::chip(
        FinanceLabels::label(income.groupType), FinanceLabels::colour(income.groupType, theme.hues), row);
    badge->setObjectName(QStringLiteral("groupBadge"));
    bottom->addWidget(badge);
    bottom->addStretch();
    QLabel* status
        = FinanceUi::chip(FinanceLabels::label(income.status), FinanceLabels::colour(income.status, theme.hues), row);
    status->setObjectName(QStringLiteral("statusChip"));
    bottom->addWidget(status);
    column->addLayout(bottom);
    line->addLayout(column, 1);

    QMenu* menu = nullptr;
    QToolButton* menuButton = FinanceUi::rowMenuButton(theme, row, &menu);
    const std::optional<QString> uuid = income.uuid;
    const std::optional<qint64> id = income.id;
    auto entry = [&](const QString& value, const QString& text, std::function<void()> action) {
        QAction* act = menu->addAction(text, this, std::move(action));
        act->setData(value);
    };
    // The three changes need the income's uuid (every stored income has one).
    if (income.status == IncomeStatus::expected && uuid)
        entry(QStringLiteral("invoiced"), QStringLiteral("Выставлен счёт"),
            [this, u = *uuid] { bloc()->add(FinanceMarkIncomeInvoicedEvent {u}); });
    if (income.status != IncomeStatus::paid && uuid)
        entry(QStringLiteral("paid"), QStringLiteral("Отметить оплаченным"),
            [this, u = *uuid] { bloc()->add(FinanceMarkIncomePaidEvent {u}); });
    entry(QStringLiteral("edit"), QStringLiteral("Редактировать"), [this, id] { openEdit(id); });
    if (uuid)
        entry(QStringLiteral("delete"), QStringLiteral("Удалить"), [this, u = *uuid] { confirmDelete(u); });
    line->addWidget(menuButton, 0, Qt::AlignTop);
    onClick(row, [this, id] { openEdit(id); });
    return row;
}

void ProjectIncomeListScreen::openEdit(std::optional<qint64> incomeId)
{
    Navigator* nav = navigator();
    if (!nav)
        return;
    nav->pushNamed(QString::fromLatin1(Routes::financesIncomeEdit),
        incomeId ? IncomeEditRoute::editIncome(projectId(), *incomeId) : IncomeEditRoute::newIncome(projectId()));
}

void ProjectIncomeListScreen::confirmDelete(const QString& uuid)
{
    if (MessageBox::question(this, QStringLiteral("Удалить доход?"), QStringLiteral("Удалить"), QStringLiteral("Отмена"))
        == MessageBox::Answer::Confirm)
        bloc()->add(FinanceDeleteIncomeEvent {uuid});
}
