#pragma once

#include "domain/entities/expense_entity.h"
#include "domain/entities/income_entity.h"

#include <QString>

#include <functional>
#include <variant>

// How one change ended, told to the code that sent it (an edit screen waits for its
// own change before it closes).
struct FinanceChangeOutcome {
    enum class Kind {
        Stored, // written; the new loaded state has been emitted
        NothingToChange, // the record was not in the held lists: nothing written, nothing emitted
        Failed, // nothing more was done; `message` says why
    };
    Kind kind = Kind::Stored;
    QString message;
};
using FinanceChangeReply = std::function<void(const FinanceChangeOutcome&)>;

// Loads the project (by its local id) and its finance data.
struct FinanceInitEvent {
    qint64 projectId = 0;
};
// Reloads the held project's finance data.
struct FinanceRefreshEvent { };

// The changes. Each may carry a reply for its sender (none: nobody waits).
struct FinanceAddIncomeEvent {
    IncomeEntity income; // without id
    FinanceChangeReply reply = {};
};
struct FinanceUpdateIncomeEvent {
    IncomeEntity income; // with id
    FinanceChangeReply reply = {};
};
struct FinanceDeleteIncomeEvent {
    QString uuid;
    FinanceChangeReply reply = {};
};
struct FinanceMarkIncomePaidEvent {
    QString uuid;
    FinanceChangeReply reply = {};
};
struct FinanceMarkIncomeInvoicedEvent {
    QString uuid;
    FinanceChangeReply reply = {};
};
struct FinanceAddExpenseEvent {
    ExpenseEntity expense; // without id
    FinanceChangeReply reply = {};
};
struct FinanceUpdateExpenseEvent {
    ExpenseEntity expense; // with id
    FinanceChangeReply reply = {};
};
struct FinanceDeleteExpenseEvent {
    QString uuid;
    FinanceChangeReply reply = {};
};
struct FinanceToggleExpensePaidEvent {
    QString uuid;
    FinanceChangeReply reply = {};
};

using FinanceEvent = std::variant<FinanceInitEvent, FinanceRefreshEvent, FinanceAddIncomeEvent,
    FinanceUpdateIncomeEvent, FinanceDeleteIncomeEvent, FinanceMarkIncomePaidEvent, FinanceMarkIncomeInvoicedEvent,
    FinanceAddExpenseEvent, FinanceUpdateExpenseEvent, FinanceDeleteExpenseEvent, FinanceToggleExpensePaidEvent>;
