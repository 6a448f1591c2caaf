#pragma once

#include "domain/entities/finance_types.h"
#include "domain/entities/record_definition.h"

#include <QString>

#include <optional>

// A stored row of table "Expense", kinds as their indexes; every value may be absent.
struct ExpenseFields {
    std::optional<qint64> id;
    std::optional<QString> projectUUID;
    std::optional<DateTimeValue> date;
    std::optional<qint64> category;
    std::optional<qint64> groupType;
    std::optional<QString> contractor;
    std::optional<double> sum;
    std::optional<qint64> paid; // 1 paid, 0 not
    std::optional<qint64> paymentMethod;
    std::optional<QString> comment;
    std::optional<QString> photoPath;
    std::optional<QString> roomUUID;
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateCreate;
    std::optional<DateTimeValue> dateUpdate;
    std::optional<qint64> isEdited;

    bool operator==(const ExpenseFields&) const = default;
    // Table "Expense".
    static const RecordDefinition<ExpenseFields>& definition();
};
extern template class RecordDefinition<ExpenseFields>;

// Money the contractor spends on a project.
class ExpenseEntity {
public:
    using Fields = ExpenseFields;

    ExpenseEntity(std::optional<qint64> id, std::optional<QString> uuid, std::optional<QString> projectUUID,
        ExpenseCategory category, FinanceGroup groupType)
        : id(id)
        , uuid(std::move(uuid))
        , projectUUID(std::move(projectUUID))
        , category(category)
        , groupType(groupType)
    {
    }

    // A blank entry of the project: materials, paid in cash, dated now and marked
    // edited.
    static ExpenseEntity empty(const QString& projectUUID);

    // Fresh uuid when missing or empty, dateCreate now when missing, dateUpdate now,
    // isEdited 1.
    void save();
    ExpenseFields deMap(const ExpenseEntity& entity) const;

    std::optional<qint64> id;
    std::optional<QString> uuid;
    std::optional<QString> projectUUID;
    std::optional<DateTimeValue> date;
    ExpenseCategory category;
    FinanceGroup groupType;
    std::optional<QString> contractor;
    double sum = 0.0;
    bool paid = false;
    PaymentMethod paymentMethod = PaymentMethod::cash;
    std::optional<QString> comment;
    std::optional<QString> photoPath;
    std::optional<QString> roomUUID;
    std::optional<DateTimeValue> dateCreate;
    std::optional<DateTimeValue> dateUpdate;
    qint64 isEdited = 0;

    bool operator==(const ExpenseEntity&) const = default;
};
