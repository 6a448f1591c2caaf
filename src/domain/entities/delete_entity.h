#pragma once

#include "domain/entities/record_definition.h"

#include <QString>

#include <optional>

// A queued notice for the server that a record was deleted on this device.
struct DeleteEntity {
    using Fields = DeleteEntity;

    static inline const QString kTypeProjects = QStringLiteral("projects");
    static inline const QString kTypeWorks = QStringLiteral("works");
    static inline const QString kTypeMaterials = QStringLiteral("materials");
    static inline const QString kTypeSteps = QStringLiteral("steps");
    static inline const QString kTypeApplicabilities = QStringLiteral("applicabilities");

    std::optional<qint64> id;
    std::optional<QString> type;
    std::optional<QString> uuid;

    bool operator==(const DeleteEntity&) const = default;

    // Table "Deletes": "id", "type", "uuid" in this order. Unlike the other
    // records, an id must be a whole number: a real is refused.
    static const RecordDefinition<DeleteEntity>& definition();
};
extern template class RecordDefinition<DeleteEntity>;
