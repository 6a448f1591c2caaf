/*
 * Shows the incomes that pass the page's filter and group, one card per income, and tells the page
 * whether there were any. The menu of a card sends events carrying the income's uuid to the
 * finance holder and leaves the card itself as it is. Editing and adding go through the navigator
 * instead, with the numeric id or none. Overdue incomes are judged against the start of the local
 * day.
 */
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

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

ProjectIncomeListScreen::ProjectIncomeListScreen(qint64 projectId, QWidget* parent)
    : FinanceFilteredListPage(projectId,
        {IncomeFilter::all, IncomeFilter::expected, IncomeFilter::paid, IncomeFilter::overdue},
        QStringLiteral("addIncome"), parent)
{
}

void ProjectIncomeListScreen::retranslate()
{
    const auto loc = l10n();
    setTexts(loc->finance_incomes(), loc->finance_no_incomes());
}

// The day comes from the container's clock when the screen sits in an app scope, and from the
// system date otherwise. The conversion to local time comes before the date is taken: 22:30 UTC on
// 4 May is already 5 May at UTC+3.
DateTimeValue ProjectIncomeListScreen::startOfToday() const
{
    QDate today = QDate::currentDate();
    if (AppScope* scope = AppScope::of(this))
        today = scope->container().clock().now().toLocalTime().date();
    return FinanceForm::dayStart(today);
}

// The result is false when the filters leave nothing, even if the project has incomes.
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
    const EntryCard card = entryCard(parent, QStringLiteral("incomeRow"), FinanceLabels::label(income.sourceType, *loc),
        QStringLiteral("incomeSource"), "bold", FinanceUi::money(income.sum), QStringLiteral("incomeSum"));
    QFrame* row = card.row;
    // The line is for partial payments only. With a sum of 1000, a paid sum of 400 shows it, while
    // 0, 1000 or 1200 don't.
    if (income.paidSum > 0 && income.paidSum < income.sum) {
        auto* paid = new QLabel(loc->finance_paid_line(FinanceUi::money(income.paidSum)), row);
        paid->setObjectName(QStringLiteral("paidLine"));
        paid->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(Theme::css(theme.hues.green)));
        card.column->addWidget(paid);
    }
    addComment(card, income.comment, QStringLiteral("incomeComment"));

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    // dateLabel() can return null, and the row then starts with the group badge.
    if (QLabel* date = dateLabel(card, income.date, QStringLiteral("incomeDate")))
        bottom->addWidget(date);
    QLabel* badge = FinanceUi::chip(
        FinanceLabels::label(income.groupType, *loc), FinanceLabels::colour(income.groupType, theme.hues), row);
    badge->setObjectName(QStringLiteral("groupBadge"));
    bottom->addWidget(badge);
    bottom->addStretch();
    QLabel* status = FinanceUi::chip(
        FinanceLabels::label(income.status, *loc), FinanceLabels::colour(income.status, theme.hues), row);
    status->setObjectName(QStringLiteral("statusChip"));
    bottom->addWidget(status);
    card.column->addLayout(bottom);

    // The menu actions run long after this call, when the list that income refers to in fillRows()
    // is gone. They therefore capture copies of the uuid and id, not the reference.
    const std::optional<QString> uuid = income.uuid;
    const std::optional<qint64> id = income.id;
    QMenu* menu = finishEntryCard(card, [this, id] { openEdit(id); });
    // This helper captures locals by reference, which is fine only because it is called within
    // this method and not stored. The value kept as the action's data identifies the entry
    // independently of its translated text.
    auto entry = [&](const QString& value, const QString& text, std::function<void()> action) {
        QAction* act = menu->addAction(text, this, std::move(action));
        act->setData(value);
    };
    // The three changes need the income's uuid (every stored income has one).
    if (income.status == IncomeStatus::expected && uuid)
        entry(QStringLiteral("invoiced"), loc->finance_mark_invoiced(),
            [this, u = *uuid] { bloc()->add(FinanceMarkIncomeInvoicedEvent {u}); });
    // An expected income thus offers both marks, one in another unpaid state only this one, and a
    // paid income neither.
    if (income.status != IncomeStatus::paid && uuid)
        entry(QStringLiteral("paid"), loc->finance_mark_paid(),
            [this, u = *uuid] { bloc()->add(FinanceMarkIncomePaidEvent {u}); });
    entry(QStringLiteral("edit"), loc->edit(), [this, id] { openEdit(id); });
    if (uuid)
        entry(QStringLiteral("delete"), loc->delete_(), [this, u = *uuid] {
            confirmDelete(
                l10n()->finance_delete_income_question(), [this, u] { bloc()->add(FinanceDeleteIncomeEvent {u}); });
        });
    return row;
}

// Without an id the route opens an empty form for a new income of this project; without a
// navigator nothing happens.
void ProjectIncomeListScreen::openEdit(std::optional<qint64> incomeId)
{
    Navigator* nav = navigator();
    if (!nav)
        return;
    nav->pushNamed(QString::fromLatin1(Routes::financesIncomeEdit),
        incomeId ? IncomeEditRoute::editIncome(projectId(), *incomeId) : IncomeEditRoute::newIncome(projectId()));
}
