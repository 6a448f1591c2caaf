#pragma once

// A window in a root scope over a container with a fresh database, whose finance
// holder is the registered one, and the means to store a project with its
// documents, incomes and expenses.

#include "await_task.h"
#include "scoped_window.h"
#include "storage_fixtures.h"

#include "bloc/finance/finance_bloc.h"
#include "bloc/project/project_bloc.h"
#include "constants/constants.h"
#include "data/repository/account_repository.h"
#include "data/repository/expense_repository.h"
#include "data/repository/income_repository.h"
#include "data/repository/project_repository.h"
#include "data/repository/report_repository.h"
#include "data/repository/rework_repository.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A left click just inside the widget's top-left corner; fails the test without a widget.
inline void click(QWidget* widget)
{
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
}

struct FinanceWindow : ScopedWindow {
    PinnedClock clock;
    std::shared_ptr<DatabaseProvider> provider = locator().get<DatabaseProvider>();

    // The screens speak Russian here, as the tests read their texts; the language
    // before is back afterwards.
    const QString language = languageShortening();

    FinanceWindow()
        : ScopedWindow(0, QSize(420, 760))
    {
        scope->setLocale(QStringLiteral("ru"));
    }
    ~FinanceWindow() override
    {
        scope->setLocale(language);
        // Handlers still running use the test's database: let them end first.
        {
            auto holder = bloc();
            EXPECT_TRUE(QTest::qWaitFor([&] { return holder->runningHandlers() == 0; }, 5000));
        }
        close();
    }

    std::shared_ptr<FinanceBloc> bloc() const { return scope->holder<FinanceBloc>(); }

    // Waits until the holder holds a loaded state and the screen had a turn to draw it.
    bool waitLoaded()
    {
        auto holder = bloc();
        const bool loaded = QTest::qWaitFor(
            [&] {
                return holder->runningHandlers() == 0 && std::holds_alternative<FinanceLoadedState>(holder->state());
            },
            5000);
        QCoreApplication::processEvents();
        return loaded;
    }
    QStringList texts() const
    {
        QStringList all;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisibleTo(window.get()))
                all << label->text();
        return all;
    }

    // Storage helpers.
    // The incomes, expenses, acts and invoices below belong to the project of uuid
    // "project-uuid".
    qint64 addProject(double workSum, double materialSum, const QString& uuid = QStringLiteral("project-uuid"))
    {
        ProjectEntity project = ProjectBloc::blankProject();
        project.title = QStringLiteral("Квартира");
        project.uuid = uuid;
        project.workSum = workSum;
        project.materialSum = materialSum;
        return TestAwait::await(ProjectRepository(*provider).insertProject(project));
    }
    void addIncome(FinanceGroup group, double sum, double paidSum, IncomeStatus status,
        std::optional<QString> accountUUID = std::nullopt, std::optional<QString> reportUUID = std::nullopt,
        qint64 dayOffset = 0)
    {
        IncomeEntity income = IncomeEntity::empty(QStringLiteral("project-uuid"));
        income.groupType = group;
        income.sum = sum;
        income.paidSum = paidSum;
        income.status = status;
        income.accountUUID = std::move(accountUUID);
        income.reportUUID = std::move(reportUUID);
        income.date = DateTimeValue {clock.now().microsSinceEpoch + dayOffset * 86400000000LL, false};
        TestAwait::await(IncomeRepository(*provider).insert(income));
    }
    void addExpense(FinanceGroup group, double sum, bool paid)
    {
        ExpenseEntity expense = ExpenseEntity::empty(QStringLiteral("project-uuid"));
        expense.groupType = group;
        expense.sum = sum;
        expense.paid = paid;
        TestAwait::await(ExpenseRepository(*provider).insert(expense));
    }
    void addAct(qint64 number, std::optional<double> sum, std::optional<qint64> isExec, const QString& uuid,
        std::optional<DateTimeValue> date = std::nullopt)
    {
        ReportFields fields;
        fields.projectUUID = QStringLiteral("project-uuid");
        fields.number = number;
        fields.workSum = sum;
        fields.isExec = isExec;
        fields.uuid = uuid;
        fields.dateCreate = date;
        fields.workCount = 4;
        TestAwait::await(ReportRepository(*provider).insertReport(ReportEntity(fields)));
    }
    void addInvoice(
        qint64 number, std::optional<double> sum, const QString& uuid, std::optional<DateTimeValue> date = std::nullopt)
    {
        AccountFields fields;
        fields.projectUUID = QStringLiteral("project-uuid");
        fields.number = number;
        fields.materialSum = sum;
        fields.uuid = uuid;
        fields.dateCreate = date;
        TestAwait::await(AccountRepository(*provider).insertAccount(AccountEntity(fields)));
    }
    void addRework(qint64 number, double sum)
    {
        ReworkFields fields;
        fields.projectUUID = QStringLiteral("project-uuid");
        fields.number = number;
        fields.workSum = sum;
        fields.status = 0;
        ReworkEntity rework(fields);
        rework.save();
        TestAwait::await(ReworkRepository(*provider).createRework(rework));
    }
};
