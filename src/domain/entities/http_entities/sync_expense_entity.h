#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// An expense of a project as it travels inside the project record: the 14 keys in
// their fixed order, kinds as their indexes, `paid` as 1 or 0 and dates as ISO-8601
// texts. The receipt picture itself never travels, only the sending device's path.
// Every key may be null.
struct SyncExpenseEntity {
    std::optional<QString> uuid;
    std::optional<QString> projectUUID;
    std::optional<QString> date;
    std::optional<qint64> category; // ExpenseCategory
    std::optional<qint64> groupType; // FinanceGroup
    std::optional<QString> contractor;
    std::optional<double> sum;
    std::optional<qint64> paid;
    std::optional<qint64> paymentMethod; // PaymentMethod
    std::optional<QString> comment;
    std::optional<QString> photoPath;
    std::optional<QString> roomUUID;
    std::optional<QString> dateCreate;
    std::optional<QString> dateUpdate;

    bool operator==(const SyncExpenseEntity&) const = default;

    static const SyncRecordDescription<SyncExpenseEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncExpenseEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};
