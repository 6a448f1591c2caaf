#pragma once

#include "domain/entities/record_definition.h"
#include "ground/date_time_value.h"

#include <QString>

// A rubric of the retail catalogue tree (read only). The root has the title "root";
// the top-level rubrics have the parent 1. A retailer product is filed under the
// rubric whose uri equals the code of the product's last category.
// The entity is its own record: every field always holds a value.
struct SettingRubricEntity {
    using Fields = SettingRubricEntity;

    qint64 id = 0;
    qint64 parentId = 0;
    QString title;
    QString uri;
    QString uuid;
    DateTimeValue dateUpdate;

    SettingRubricEntity deMap(const SettingRubricEntity& entity) const { return entity; }

    bool operator==(const SettingRubricEntity&) const = default;
    // Table "SettingRubric".
    static const RecordDefinition<SettingRubricEntity>& definition();
};
extern template class RecordDefinition<SettingRubricEntity>;
