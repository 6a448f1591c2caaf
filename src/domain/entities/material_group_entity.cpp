/*
 * Groups equal materials into estimate rows and spreads materials over work stages.
 * distributeMaterialsByStep() indexes works by room and norms by work and material, computes what
 * each stage needs of a material, and puts partial copies into a list per stage. Each list then
 * goes through groupMaterialsFunction(), which fills groups by addMaterial(). A group's count and
 * sum are derived from its members, so a material pushed directly into the list leaves them stale
 * until updateSum() runs.
 */
#include "domain/entities/material_group_entity.h"

#include "domain/entities/setting_work_material_entity.h"
#include "domain/entities/work_entity.h"
#include "ground/rounding.h"

#include <QHash>

#include <cmath>
#include <map>

bool MaterialGroupEntity::sameMaterial(const MaterialEntity& material) const
{
    if (materials.isEmpty())
        return true;
    // The comparison is with the first member's price, so a group cannot drift: after 10.00, 10.09
    // joins, but 10.15 does not, although it is close to 10.09.
    return material.title.value_or(QString()) == title && std::abs(material.price.value_or(0.0) - price) < 0.1;
}

void MaterialGroupEntity::initWithMaterial(const MaterialEntity& material)
{
    accountUUID = material.accountUUID.value_or(QString());
    price = material.price.value_or(0.0);
    count = material.count.value_or(0.0);
    title = material.title.value_or(QString());
    measurement = material.measurement.value_or(0);
    unit = material.unit.value_or(QString());
    settingMaterial = material.settingMaterial.value_or(0);
    // Provisional: addMaterial() replaces this with the sum on the rounded count.
    sum = price * count;
}

bool MaterialGroupEntity::addMaterial(const MaterialEntity& material)
{
    // Must come before the push, as it is the empty list that marks a group without title and
    // price.
    if (materials.isEmpty())
        initWithMaterial(material);
    if (!sameMaterial(material))
        return false;
    materials.push_back(material);
    updateSum();
    return true;
}

void MaterialGroupEntity::updateSum()
{
    // Rounding waits for the whole group: two members of 2.3 make 4.6 and are priced as 5 units,
    // not 3 + 3.
    double total = 0.0;
    for (const MaterialEntity& material : materials)
        total += material.count.value_or(0.0);
    count = total;
    // Whole units are bought: 2.3 bags are priced as 3, and 0.1 + 2.7 + 0.2 as 3.
    sum = price * Rounding::ceilWhole(count);
}

QList<MaterialGroupEntity> groupMaterialsFunction(const QList<MaterialEntity>& materials)
{
    QList<MaterialGroupEntity> groups;
    for (const MaterialEntity& material : materials) {
        bool taken = false;
        for (MaterialGroupEntity& group : groups)
            if (group.addMaterial(material)) {
                taken = true;
                break;
            }
        if (!taken) {
            MaterialGroupEntity group;
            group.addMaterial(material);
            groups.push_back(std::move(group));
        }
    }
    return groups;
}

namespace {

bool positive(double value)
{
    // Infinity would pass a bare comparison with 0, so it is excluded first.
    return std::isfinite(value) && value > 0;
}

// Stage -> value, stages in the order they were first added.
template <typename V>
class StageList {
public:
    // The reference is valid only until the next new stage is added, since the list may
    // reallocate. A new stage starts with V {}, which is 0.0 for the needs.
    V& at(qint64 stage)
    {
        for (auto& entry : m_entries)
            if (entry.first == stage)
                return entry.second;
        m_entries.push_back({stage, V {}});
        return m_entries.back().second;
    }
    const QList<QPair<qint64, V>>& entries() const { return m_entries; }

private:
    QList<QPair<qint64, V>> m_entries;
};

} // namespace

MaterialsByStep distributeMaterialsByStep(const QList<MaterialEntity>& materials, const QList<WorkEntity>& works,
    const QList<SettingWorkMaterialEntity>& norms)
{
    // The pointers in both indexes refer into works and norms and hold for this call because
    // neither list is changed. Works without a room are left out, as no material could match them.
    QHash<qint64, QList<const WorkEntity*>> worksByRoom;
    for (const WorkEntity& work : works)
        if (work.room)
            worksByRoom[*work.room].push_back(&work);
    std::map<std::pair<qint64, qint64>, QList<const SettingWorkMaterialEntity*>> normsByPair;
    for (const SettingWorkMaterialEntity& norm : norms)
        if (norm.settingWork && norm.settingMaterial)
            normsByPair[{*norm.settingWork, *norm.settingMaterial}].push_back(&norm);

    StageList<QList<MaterialEntity>> copies;
    for (const MaterialEntity& material : materials) {
        const double total = material.count.value_or(0.0);
        if (!positive(total))
            continue;
        qint64 target = 0;
        double amount = total;
        // A catalogue id below 1 counts as no link, so the whole amount stays with stage 0.
        if (material.settingMaterial && *material.settingMaterial >= 1 && material.room) {
            StageList<double> needs;
            for (const WorkEntity* work : worksByRoom.value(*material.room)) {
                if (!work->settingWork || *work->settingWork < 1)
                    continue;
                const auto found = normsByPair.find({*work->settingWork, *material.settingMaterial});
                const double workCount = work->count.value_or(0.0);
                if (found == normsByPair.end() || !positive(workCount))
                    continue;
                for (const SettingWorkMaterialEntity* norm : found->second) {
                    // Guards the division below, where a zero would give infinity or NaN.
                    if (!norm->unit || *norm->unit == 0 || !std::isfinite(*norm->unit))
                        continue;
                    // A consumption of 8 with a work count of 10 and a unit of 20 needs 4.
                    const double need = norm->consumption.value_or(0.0) * workCount / *norm->unit;
                    if (!positive(need))
                        continue;
                    const qint64 stage = work->step && *work->step >= 1 ? *work->step : 0;
                    needs.at(stage) += need;
                }
            }
            double needed = 0.0;
            for (const auto& [stage, need] : needs.entries())
                needed += need;
            if (positive(needed)) {
                qsizetype largest = 0;
                // The comparison is strict, so among equal needs the stage added first stays the
                // largest.
                for (qsizetype i = 1; i < needs.entries().size(); ++i)
                    if (needs.entries()[i].second > needs.entries()[largest].second)
                        largest = i;
                target = needs.entries()[largest].first;
                double handedOut = 0.0;
                for (qsizetype i = 0; i < needs.entries().size(); ++i) {
                    if (i == largest)
                        continue;
                    // With a total of 10 and needs of 3 and 1, the smaller stage gets 10 × 1 / 4 =
                    // 2.5 and the largest keeps 7.5.
                    const double share = total * needs.entries()[i].second / needed;
                    if (positive(share)) {
                        copies.at(needs.entries()[i].first).push_back(material.copyWith(share));
                        // Only a share really placed is counted, so a skipped one stays with the
                        // largest stage.
                        handedOut += share;
                    }
                }
                // The rest, so that the parts add up to the count without rounding.
                // The largest stage may itself be stage 0 (works without a stage).
                amount = total - handedOut;
            }
        }
        if (positive(amount))
            copies.at(target).push_back(material.copyWith(amount));
    }

    MaterialsByStep result;
    for (const auto& [stage, stageCopies] : copies.entries()) {
        QList<MaterialGroupEntity> groups = groupMaterialsFunction(stageCopies);
        if (!groups.isEmpty())
            result.push_back({stage, std::move(groups)});
    }
    return result;
}
