#include "ui/screens/projects/finance/project_income_list_screen.h"

#include "bloc/finance/finance_bloc.h"
#include "core/services/clock.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/router/navigator.h"
#include "ui/router/router.h"
#include "ui/screens/projects/finance/finance_form.h"
#include "ui/screens/projects/finance/finance_labels.h"
#include "ui/screens/projects/finance/finance_widgets.h"
#include "ui/screens/projects/finance/income_edit_route.h"
#include "ui/themes/theme.h"
#include "ui/widgets/click_action.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The payment chips, in the order of the filter's values.
constexpr IncomeFilter kFilters[]
    = {IncomeFilter::all, IncomeFilter::expected, IncomeFilter::paid, IncomeFilter::overdue};

QStringList filterLabels(const AppLocalizations& loc)
{
    QStringList labels;
    for (IncomeFilter filter : kFilters)
        labels << FinanceLabels::label(filter, loc);
    return labels;
}

} // namespace

ProjectIncomeListScreen::ProjectIncomeListScreen(qint64 projectId, QWidget* parent)
    : FinanceListPage(projectId, static_cast<int>(std::size(kFilters)), QStringLiteral("addIncome"), parent)
{
}

ProjectIncomeListScreen::~ProjectIncomeListScreen() = default;

void ProjectIncomeListScreen::retranslate()
{
    const auto loc = l10n();
    setTexts(loc->finance_incomes(), loc->finance_no_incomes(), filterLabels(*loc));
}

IncomeFilter ProjectIncomeListScreen::filter() const
{
    return static_cast<IncomeFilter>(filterIndex());
}

void ProjectIncomeListScreen::tapFilter(IncomeFilter filter)
{
    tapFilterAt(static_cast<int>(filter));
}

DateTimeValue ProjectIncomeListScreen::startOfToday() const
{
    QDate today = QDate::currentDate();
    if (AppScope* scope = AppScope::of(this))
        today = scope->container().clock().now().toLocalTime().date();
    return FinanceForm::dayStart(today);
}

bool ProjectIncomeListScreen::fillRows(const FinanceLoadedState& state, QWidget* parent, QVBoxLayout* rows)
{
    const QList<IncomeEntity> shown = FinanceLists::filterIncomes(state.incomes, filter(), group(), startOfToday());
    for (const IncomeEntity& income : shown)
        rows->addWidget(item(income, parent));
    return !shown.isEmpty();
}

QWidget* ProjectIncomeListScreen::item(const IncomeEntity& income, QWidget* parent)
{
    const Theme theme = currentTheme(this);
    const auto loc = l10n();
    QFrame* row = FinanceUi::card(theme, parent, QStringLiteral("incomeRow"));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 10, 4, 10);
    line->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    QLabel* source = FinanceUi::clippedLabel(FinanceLabels::label(income.sourceType, *loc), 1, row);
    source->setObjectName(QStringLiteral("incomeSource"));
    source->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    top->addWidget(source, 1);
    auto* sum = new QLabel(FinanceUi::money(income.sum), row);
    sum->setObjectName(QStringLiteral("incomeSum"));
    sum->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    top->addWidget(sum);
    column->addLayout(top);

    if (income.paidSum > 0 && income.paidSum < income.sum) {
        auto* paid = new QLabel(loc->finance_paid_line(FinanceUi::money(income.paidSum)), row);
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
        FinanceLabels::label(income.groupType, *loc), FinanceLabels::colour(income.groupType, theme.hues), row);
    badge->setObjectName(QStringLiteral("groupBadge"));
    bottom->addWidget(badge);
    bottom->addStretch();
    QLabel* status = FinanceUi::chip(
        FinanceLabels::label(income.status, *loc), FinanceLabels::colour(income.status, theme.hues), row);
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
        entry(QStringLiteral("invoiced"), loc->finance_mark_invoiced(),
            [this, u = *uuid] { bloc()->add(FinanceMarkIncomeInvoicedEvent {u}); });
    if (income.status != IncomeStatus::paid && uuid)
        entry(QStringLiteral("paid"), loc->finance_mark_paid(),
            [this, u = *uuid] { bloc()->add(FinanceMarkIncomePaidEvent {u}); });
    entry(QStringLiteral("edit"), loc->edit(), [this, id] { openEdit(id); });
    if (uuid)
        entry(QStringLiteral("delete"), loc->delete_(), [this, u = *uuid] {
            confirmDelete(
                l10n()->finance_delete_income_question(), [this, u] { bloc()->add(FinanceDeleteIncomeEvent {u}); });
        });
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
