#pragma once

#include "bloc/finance/finance_event.h"
#include "bloc/finance/finance_state.h"
#include "state_holder/bloc.h"

#include <memory>
#include <optional>

class AccountRepository;
class DatabaseProvider;
class ExpenseRepository;
class IncomeRepository;
class ProjectRepository;
class ReportRepository;
class ReworkRepository;

// A stored income or expense as its form reads it: the entry (none when it is not
// stored), or the failure of the read.
template <typename Entry>
struct FinanceStoredEntry {
    std::optional<Entry> entry;
    std::optional<QString> failure;
};

// The finances of one project at a time: its incomes and expenses, and its acts,
// invoices and reworks as inputs of the summary. Every change is stored, marks the project
// edited (version + 1, so the sync sends it with its finance records), reloads the
// lists and emits a fresh loaded state.
//
// Events are handled one at a time, in the order sent, so a late reload never
// replaces a newer one. A change that fails leaves the loaded state as it was and is
// announced (changeFailed and the change's own reply); a change while no project is
// held writes nothing.
class FinanceBloc : public Bloc<FinanceEvent, FinanceState> {
    Q_OBJECT
public:
    // The project an init did not find.
    static const QString kProjectNotFound;
    // The notice of a change sent while no project is held.
    static const QString kNoProjectHeld;

    explicit FinanceBloc(DatabaseProvider& provider, QObject* parent = nullptr);
    ~FinanceBloc() override;

    // Income status rule, applied before an income is stored: a paid sum within 0.009
    // of the sum makes it paid, a smaller positive one partial; without a paid sum a
    // paid income is paid in full, an invoiced one stays invoiced and any other is
    // expected.
    static void recalculateIncomeStatus(IncomeEntity& income);

    // One stored entry by its id, for its edit form; never raises.
    QCoro::Task<FinanceStoredEntry<IncomeEntity>> readIncome(qint64 id);
    QCoro::Task<FinanceStoredEntry<ExpenseEntity>> readExpense(qint64 id);

    QCoro::Task<> on(FinanceInitEvent event);
    QCoro::Task<> on(FinanceRefreshEvent event);
    // Every change event (see the .cpp).
    template <typename Change>
    QCoro::Task<> on(Change event);

Q_SIGNALS:
    // A change or a refresh failed; the loaded state stays as it was.
    void changeFailed(const QString& message);

protected:
    QCoro::Task<> onEvent(FinanceEvent event) override;
    EventMode eventMode(const FinanceEvent&) const override { return EventMode::Sequential; }

private:
    // The write of each change: false when the record is not in the held lists
    // (nothing written). Throws when storage fails.
    QCoro::Task<bool> apply(FinanceAddIncomeEvent& event);
    QCoro::Task<bool> apply(FinanceUpdateIncomeEvent& event);
    QCoro::Task<bool> apply(FinanceDeleteIncomeEvent& event);
    QCoro::Task<bool> apply(FinanceMarkIncomePaidEvent& event);
    QCoro::Task<bool> apply(FinanceMarkIncomeInvoicedEvent& event);
    QCoro::Task<bool> apply(FinanceAddExpenseEvent& event);
    QCoro::Task<bool> apply(FinanceUpdateExpenseEvent& event);
    QCoro::Task<bool> apply(FinanceDeleteExpenseEvent& event);
    QCoro::Task<bool> apply(FinanceToggleExpensePaidEvent& event);

    // Reads the project's four lists and replaces the held ones together.
    QCoro::Task<> reload(QString projectUUID);
    // Re-reads the held project, stamps it with save and writes it; holds that copy.
    QCoro::Task<> markProjectEdited();
    FinanceLoadedState loadedState() const;
    void dropHeld();
    void fail(const QString& message, const FinanceChangeReply& reply);

    std::unique_ptr<ProjectRepository> m_projectRepository;
    std::unique_ptr<IncomeRepository> m_incomeRepository;
    std::unique_ptr<ExpenseRepository> m_expenseRepository;
    std::unique_ptr<ReportRepository> m_reportRepository;
    std::unique_ptr<AccountRepository> m_accountRepository;
    std::unique_ptr<ReworkRepository> m_reworkRepository;

    std::optional<ProjectEntity> m_project;
    QList<IncomeEntity> m_incomes;
    QList<ExpenseEntity> m_expenses;
    QList<ReportEntity> m_acts;
    QList<AccountEntity> m_invoices;
    double m_reworkTotal = 0.0;
};
