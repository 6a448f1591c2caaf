/*
 * Sorts the works in place by a three-part key, looking section sort indexes up in a hash built
 * once per call.
 */
#include "core/helpers/estimate_work_order.h"

#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/work_entity.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <tuple>

void sortWorksBySection(QList<WorkEntity>& works, const QList<SettingApplicabilityEntity>& sections)
{
    QHash<QString, qint64> sortOf; // lower-cased uuid -> sort index; a later section replaces an earlier one
    for (const auto& section : sections)
        if (section.uuid)
            sortOf.insert(section.uuid->toLower(), section.sort.value_or(0));
    constexpr qint64 missing = std::numeric_limits<qint64>::max();
    // The uuid in the middle keeps sections that share a sort index apart: with a and b both at 5,
    // (5, a, 9) still comes before (5, b, 2) instead of mixing by id.
    auto key = [&](const WorkEntity& work) {
        const QString uuid = work.applicability_uuid.value_or(QString()).toLower();
        return std::make_tuple(sortOf.value(uuid, missing), uuid, work.id.value_or(0));
    };
    std::stable_sort(
        works.begin(), works.end(), [&](const WorkEntity& a, const WorkEntity& b) { return key(a) < key(b); });
}
