/*
 * Keeps one project's finance lists in memory and turns change events into stored records and a
 * recalculated summary. A change passes through the templated handler: its apply overload writes
 * the record, the project is stamped as edited, the lists are read again, and the loaded state
 * goes out before the sender's reply. An init has to find a project first, since refreshes and
 * changes work on the held one, and a failed init clears what is held. The handlers share these
 * members across suspensions, so they depend on running one after another.
 */
#include "bloc/finance/finance_bloc.h"

#include "data/repository/account_repository.h"
#include "data/repository/expense_repository.h"
#include "data/repository/income_repository.h"
#include "data/repository/project_repository.h"
#include "data/repository/report_repository.h"
#include "data/repository/rework_repository.h"
#include "domain/entities/finance_documents.h"
#include "ground/date_time_value.h"
#include "ground/dev_log.h"

namespace {

const QString kFinanceBlocTag = QStringLiteral("FinanceBloc");

// Within this amount (in currency units) a paid sum counts as the whole sum.
constexpr double kPaidTolerance = 0.009;

// The first match wins, and an entry without a uuid never matches. The pointer leads into the list
// itself, so callers copy the entry before a reload replaces that list.
template <typename Entity>
Entity* findByUuid(QList<Entity>& list, const QString& uuid)
{
    for (Entity& entity : list)
        if (entity.uuid && *entity.uuid == uuid)
            return &entity;
    return nullptr;
}

void answer(const FinanceChangeReply& reply, FinanceChangeOutcome::Kind kind, const QString& message = {})
{
    if (reply)
        reply(FinanceChangeOutcome {kind, message});
}

// The repository belongs to the holder, which its caller keeps alive meanwhile.
template <typename Entry, typename Repository>
QCoro::Task<FinanceStoredEntry<Entry>> readStored(Repository* repository, qint64 id)
{
    // Both fields empty means the entry is not stored; a set failure means the read itself went
    // wrong. Callers have to look at both.
    FinanceStoredEntry<Entry> read;
    try {
        read.entry = co_await repository->getById(id);
    } catch (const std::exception& error) {
        read.failure = QString::fromUtf8(error.what());
    }
    co_return read;
}

} // namespace

// A fixed key rather than a sentence. It travels in FinanceErrorState in the place where a failed
// read puts its exception text.
const QString FinanceBloc::kProjectNotFound = QStringLiteral("project_not_found");
const QString FinanceBloc::kNoProjectHeld = QStringLiteral("Финансы проекта ещё не загружены");

FinanceBloc::FinanceBloc(DatabaseProvider& provider, QObject* parent)
    : Bloc(FinanceInitial {}, parent)
    , m_projectRepository(std::make_unique<ProjectRepository>(provider))
    , m_incomeRepository(std::make_unique<IncomeRepository>(provider))
    , m_expenseRepository(std::make_unique<ExpenseRepository>(provider))
    , m_reportRepository(std::make_unique<ReportRepository>(provider))
    , m_accountRepository(std::make_unique<AccountRepository>(provider))
    , m_reworkRepository(std::make_unique<ReworkRepository>(provider))
{
    // A handler suspends between setting the project and replacing the lists. If two of them
    // interleaved, one project could end up shown with the lists of another.
    setOneAtATime(true);
}

// Defined here because the header only forward-declares the repositories, and unique_ptr needs the
// complete types to delete them.
FinanceBloc::~FinanceBloc() = default;

QCoro::Task<FinanceStoredEntry<IncomeEntity>> FinanceBloc::readIncome(qint64 id)
{
    return readStored<IncomeEntity>(m_incomeRepository.get(), id);
}

QCoro::Task<FinanceStoredEntry<ExpenseEntity>> FinanceBloc::readExpense(qint64 id)
{
    return readStored<ExpenseEntity>(m_expenseRepository.get(), id);
}

// A positive paid sum decides alone, whatever the status was. With a sum of 100, 99.995 paid gives
// 100.004 after the tolerance and counts as paid, while 99.99 gives 99.999 and stays partial. The
// paid sum itself is not rounded up.
void FinanceBloc::recalculateIncomeStatus(IncomeEntity& income)
{
    if (income.paidSum > 0) {
        income.status = income.paidSum + kPaidTolerance >= income.sum ? IncomeStatus::paid : IncomeStatus::partial;
        return;
    }
    switch (income.status) {
    case IncomeStatus::paid:
        // Marked paid without an amount: the full sum is filled in, so status and paid sum agree.
        income.paidSum = income.sum;
        break;
    case IncomeStatus::invoiced:
        break;
    case IncomeStatus::expected:
    // Partial without any payment cannot stand, so it falls back to expected.
    case IncomeStatus::partial:
        income.status = IncomeStatus::expected;
        break;
    }
}

// Everything is read into locals and assigned only after the last suspension. A read that throws
// therefore leaves the held lists as they were, and nobody sees a mixture of old and new.
QCoro::Task<> FinanceBloc::reload(QString projectUUID)
{
    QList<IncomeEntity> incomes = co_await m_incomeRepository->getListByProjectUUID(projectUUID);
    QList<ExpenseEntity> expenses = co_await m_expenseRepository->getListByProjectUUID(projectUUID);
    QList<ReportEntity> acts = co_await m_reportRepository->getListByProjectUUID(projectUUID);
    QList<AccountEntity> invoices = co_await m_accountRepository->getListByProjectUUID(projectUUID);
    QList<ReworkEntity> reworks = co_await m_reworkRepository->getListByProjectUUID(projectUUID);
    double reworkTotal = 0.0;
    // A rework without a work sum counts as 0: sums of 500, none and 250 give 750. Only this total
    // is kept, not the reworks.
    for (const ReworkEntity& rework : reworks)
        reworkTotal += rework.workSum.value_or(0.0);
    m_reworkTotal = reworkTotal;
    m_incomes = std::move(incomes);
    m_expenses = std::move(expenses);
    m_acts = std::move(acts);
    m_invoices = std::move(invoices);
}

QCoro::Task<> FinanceBloc::markProjectEdited()
{
    // A project without a local id cannot be looked up, so it is left unstamped and the change
    // carries on.
    if (!m_project || !m_project->id)
        co_return;
    const qint64 id = *m_project->id;
    std::optional<ProjectEntity> stored = co_await m_projectRepository->getProject(id);
    // The stored row is preferred, so project fields changed in storage since the init are not
    // overwritten by the held copy. The held copy serves only when no row is found.
    ProjectEntity project = stored ? *stored : *m_project;
    project.save();
    co_await m_projectRepository->updateProject(project);
    // Replaced only after the write succeeded; if it throws, the held project stays unstamped.
    m_project = project;
}

// Needs a held project, since it is dereferenced without a check. The summary is recalculated from
// the held lists on every call.
FinanceLoadedState FinanceBloc::loadedState() const
{
    double executorActs = 0.0;
    for (const ReportEntity& act : FinanceDocuments::executorActs(m_acts))
        executorActs += act.workSum.value_or(0.0);
    // Billed is what was issued to the client, as each document's status shows it.
    const double clientActs = FinanceDocuments::issuedActTotal(m_acts, m_incomes);
    const double invoices = FinanceDocuments::issuedInvoiceTotal(m_invoices, m_incomes);
    FinanceLoadedState state {*m_project, {}, m_incomes, m_expenses, m_acts, m_invoices};
    // The executor acts, invoices and client acts are neighbouring doubles, so swapping them would
    // still compile and give wrong totals.
    state.summary = FinanceSummary::calc(m_expenses, m_incomes, executorActs, invoices, clientActs,
        m_project->materialSum, m_project->workSum, m_reworkTotal);
    return state;
}

// Returns to the state before any init: a refresh then does nothing, and a change fails with
// kNoProjectHeld.
void FinanceBloc::dropHeld()
{
    m_project.reset();
    m_incomes.clear();
    m_expenses.clear();
    m_acts.clear();
    m_invoices.clear();
    m_reworkTotal = 0.0;
}

// Emits no state, so the last loaded one stays current. The signal goes out before the sender's
// own reply.
void FinanceBloc::fail(const QString& message, const FinanceChangeReply& reply)
{
    devLog(kFinanceBlocTag, message);
    Q_EMIT changeFailed(message);
    answer(reply, FinanceChangeOutcome::Kind::Failed, message);
}

QCoro::Task<> FinanceBloc::on(FinanceInitEvent event)
{
    emitState(FinanceInitial {});
    // An optional rather than a plain string, so an exception with an empty text still counts as a
    // failure.
    std::optional<QString> failure;
    try {
        std::optional<ProjectEntity> project = co_await m_projectRepository->getProject(event.projectId);
        if (project) {
            // Set before the lists are read. If the reload then throws, the new project would sit
            // beside the previous lists, which is why the failure path clears everything.
            m_project = std::move(project);
            co_await reload(m_project->uuid);
        } else {
            failure = kProjectNotFound;
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        // Later changes must not land on the project of an earlier init.
        dropHeld();
        devLog(kFinanceBlocTag, QStringLiteral("init of project %1: %2").arg(event.projectId).arg(*failure));
        emitState(FinanceErrorState {*failure});
        co_return;
    }
    emitState(loadedState());
}

QCoro::Task<> FinanceBloc::on(FinanceRefreshEvent)
{
    // Without a project a refresh ends silently, unlike a change, which is reported as failed.
    if (!m_project)
        co_return;
    std::optional<QString> failure;
    try {
        co_await reload(m_project->uuid);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        fail(*failure, {});
        co_return;
    }
    emitState(loadedState());
}

// Handles the events that have no overload of their own. A new change event needs a reply member
// and an apply overload to work here.
template <typename Change>
QCoro::Task<> FinanceBloc::on(Change event)
{
    const FinanceChangeReply reply = event.reply;
    if (!m_project) {
        fail(kNoProjectHeld, reply);
        co_return;
    }
    std::optional<QString> failure;
    bool changed = false;
    try {
        changed = co_await apply(event);
        if (changed) {
            // Runs only after a real write, so a change that found no record does not raise the
            // project's version.
            co_await markProjectEdited();
            co_await reload(m_project->uuid);
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        fail(*failure, reply);
        co_return;
    }
    if (!changed) {
        answer(reply, FinanceChangeOutcome::Kind::NothingToChange);
        co_return;
    }
    // The state goes out before the reply, so a sender that closes on the reply leaves the new
    // lists already announced.
    emitState(loadedState());
    answer(reply, FinanceChangeOutcome::Kind::Stored);
}

QCoro::Task<bool> FinanceBloc::apply(FinanceAddIncomeEvent& event)
{
    // The held project's uuid replaces whatever the sender put in, which ties the new income to
    // the project on screen.
    event.income.projectUUID = m_project->uuid;
    recalculateIncomeStatus(event.income);
    co_await m_incomeRepository->insert(event.income);
    co_return true;
}

QCoro::Task<bool> FinanceBloc::apply(FinanceUpdateIncomeEvent& event)
{
    recalculateIncomeStatus(event.income);
    co_await m_incomeRepository->update(event.income);
    co_return true;
}

QCoro::Task<bool> FinanceBloc::apply(FinanceDeleteIncomeEvent& event)
{
    co_await m_incomeRepository->deleteByUUID(event.uuid);
    // The held lists are not consulted, so a delete counts as a change and leads to a stamp and a
    // reload.
    co_return true;
}

QCoro::Task<bool> FinanceBloc::apply(FinanceMarkIncomePaidEvent& event)
{
    const IncomeEntity* held = findByUuid(m_incomes, event.uuid);
    if (!held)
        co_return false;
    // A copy: the held lists (and the states made from them) change only by a reload.
    IncomeEntity income = *held;
    // Any earlier part payment is replaced: an income of 120 with 50 paid ends with 120 paid.
    income.paidSum = income.sum;
    income.paidDate = DateTimeValue::now();
    // Paid even when the sum is 0.
    income.status = IncomeStatus::paid;
    // With a sum of 0 the paid sum is 0 as well, so the rule goes by the status. Without the
    // assignment above, an expected income of 0 would stay expected.
    recalculateIncomeStatus(income);
    co_await m_incomeRepository->update(income);
    co_return true;
}

QCoro::Task<bool> FinanceBloc::apply(FinanceMarkIncomeInvoicedEvent& event)
{
    const IncomeEntity* held = findByUuid(m_incomes, event.uuid);
    if (!held)
        co_return false;
    IncomeEntity income = *held;
    // The status rule is left out here on purpose of the result: with a positive paid sum it would
    // turn invoiced straight into partial or paid.
    income.status = IncomeStatus::invoiced;
    co_await m_incomeRepository->update(income);
    co_return true;
}

QCoro::Task<bool> FinanceBloc::apply(FinanceAddExpenseEvent& event)
{
    event.expense.projectUUID = m_project->uuid;
    co_await m_expenseRepository->insert(event.expense);
    co_return true;
}

QCoro::Task<bool> FinanceBloc::apply(FinanceUpdateExpenseEvent& event)
{
    co_await m_expenseRepository->update(event.expense);
    co_return true;
}

QCoro::Task<bool> FinanceBloc::apply(FinanceDeleteExpenseEvent& event)
{
    co_await m_expenseRepository->deleteByUUID(event.uuid);
    co_return true;
}

QCoro::Task<bool> FinanceBloc::apply(FinanceToggleExpensePaidEvent& event)
{
    const ExpenseEntity* held = findByUuid(m_expenses, event.uuid);
    if (!held)
        co_return false;
    ExpenseEntity expense = *held;
    // Flips the held value. Two toggles in a row cancel out because the first one's reload
    // finishes before the second is handled.
    expense.paid = !expense.paid;
    co_await m_expenseRepository->update(expense);
    co_return true;
}

QCoro::Task<> FinanceBloc::onEvent(FinanceEvent event)
{
    // Hands the event to the matching handler and returns that handler's task, so awaiting it
    // waits for the whole change.
    return dispatchEvent(this, std::move(event));
}
