#pragma once

#include "domain/entities/finance_types.h"
#include "domain/entities/record_definition.h"

#include <QString>

#include <optional>

// A stored row of table "Income", kinds as their indexes; every value may be absent.
struct IncomeFields {
    std::optional<qint64> id;
    std::optional<QString> projectUUID;
    std::optional<DateTimeValue> date;
    std::optional<qint64> sourceType;
    std::optional<qint64> groupType;
    std::optional<double> sum;
    std::optional<double> paidSum;
    std::optional<DateTimeValue> paidDate;
    std::optional<qint64> paymentMethod;
    std::optional<qint64> status;
    std::optional<QString> accountUUID;
    std::optional<QString> reportUUID;
    std::optional<QString> comment;
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateCreate;
    std::optional<DateTimeValue> dateUpdate;
    std::optional<qint64> isEdited;

    bool operator==(const IncomeFields&) const = default;
    // Table "Income".
    static const RecordDefinition<IncomeFields>& definition();
};
extern template class RecordDefinition<IncomeFields>;

// A payment from the client, expected or received, optionally settling an invoice
// or an act.
class IncomeEntity {
public:
    using Fields = IncomeFields;

    IncomeEntity(std::optional<qint64> id, std::optional<QString> uuid, std::optional<QString> projectUUID,
        IncomeSourceType sourceType, FinanceGroup groupType)
        : id(id)
        , uuid(std::move(uuid))
        , projectUUID(std::move(projectUUID))
        , sourceType(sourceType)
        , groupType(groupType)
    {
    }

    // A blank entry of the project: an estimate payment, expected, method not
    // specified, dated now and marked edited.
    static IncomeEntity empty(const QString& projectUUID);

    // Fresh uuid when missing or empty, dateCreate now when missing, dateUpdate now,
    // isEdited 1.
    void save();
    IncomeFields deMap(const IncomeEntity& entity) const;

    std::optional<qint64> id;
    std::optional<QString> uuid;
    std::optional<QString> projectUUID;
    std::optional<DateTimeValue> date;
    IncomeSourceType sourceType;
    FinanceGroup groupType;
    double sum = 0.0;
    double paidSum = 0.0;
    std::optional<DateTimeValue> paidDate;
    PaymentMethod paymentMethod = PaymentMethod::cash;
    IncomeStatus status = IncomeStatus::expected;
    std::optional<QString> accountUUID;
    std::optional<QString> reportUUID;
    std::optional<QString> comment;
    std::optional<DateTimeValue> dateCreate;
    std::optional<DateTimeValue> dateUpdate;
    qint64 isEdited = 0;

    bool operator==(const IncomeEntity&) const = default;
};
