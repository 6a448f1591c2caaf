#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// An income of a project as it travels inside the project record: the 15 keys in
// their fixed order, kinds as their indexes and dates as ISO-8601 texts. Every key
// may be null.
struct SyncIncomeEntity {
    std::optional<QString> uuid;
    std::optional<QString> projectUUID;
    std::optional<QString> date;
    std::optional<qint64> sourceType; // IncomeSourceType
    std::optional<qint64> groupType; // FinanceGroup
    std::optional<double> sum;
    std::optional<double> paidSum;
    std::optional<QString> paidDate;
    std::optional<qint64> paymentMethod; // PaymentMethod
    std::optional<qint64> status; // IncomeStatus
    std::optional<QString> accountUUID;
    std::optional<QString> reportUUID;
    std::optional<QString> comment;
    std::optional<QString> dateCreate;
    std::optional<QString> dateUpdate;

    bool operator==(const SyncIncomeEntity&) const = default;

    static const SyncRecordDescription<SyncIncomeEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncIncomeEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};
