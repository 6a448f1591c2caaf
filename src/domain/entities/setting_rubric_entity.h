#pragma once

#include "core/helpers/date_time_value.h"

#include <QString>

// A rubric of the retail catalogue tree (read only). The root has the title "root";
// the top-level rubrics have the parent 1. A retailer product is filed under the
// rubric whose uri equals the code of the product's last category.
struct SettingRubricEntity {
    qint64 id = 0;
    qint64 parentId = 0;
    QString title;
    QString uri;
    QString uuid;
    DateTimeValue dateUpdate;

    bool operator==(const SettingRubricEntity&) const = default;
};
