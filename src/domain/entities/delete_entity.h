#pragma once

#include "data/sqlite/sql_row.h"

#include <QString>

#include <optional>

// A queued notice for the server that a record was deleted on this device.
struct DeleteEntity {
    static inline const QString kTypeProjects = QStringLiteral("projects");
    static inline const QString kTypeWorks = QStringLiteral("works");
    static inline const QString kTypeMaterials = QStringLiteral("materials");
    static inline const QString kTypeSteps = QStringLiteral("steps");
    static inline const QString kTypeApplicabilities = QStringLiteral("applicabilities");

    std::optional<qint64> id;
    std::optional<QString> type;
    std::optional<QString> uuid;

    // "id", "type", "uuid" in this order, absent values as NULL.
    SqlRow toMap() const;
    // Throws RecordReadError when "id" is not an integer or "type"/"uuid" not text.
    static DeleteEntity fromMap(const SqlRow& row);

    bool operator==(const DeleteEntity&) const = default;
};
