#pragma once

#include "domain/entities/account_entity.h"
#include "domain/entities/expense_entity.h"
#include "domain/entities/finance_summary.h"
#include "domain/entities/income_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/report_entity.h"

#include <QList>
#include <QString>

#include <variant>

// Before the first load, and the first state of every init: screens show their loader.
struct FinanceInitial { };

// A project's finances. The lists are the holder's lists as they were when the state
// was made; a later reload does not change them.
struct FinanceLoadedState {
    ProjectEntity project;
    FinanceSummary summary;
    QList<IncomeEntity> incomes; // newest date first
    QList<ExpenseEntity> expenses; // newest date first
    QList<ReportEntity> acts; // client and executor acts, as stored
    QList<AccountEntity> invoices; // as stored
};

// The project could not be loaded: "project_not_found", or the storage's message.
struct FinanceErrorState {
    QString message;
};

using FinanceState = std::variant<FinanceInitial, FinanceLoadedState, FinanceErrorState>;
