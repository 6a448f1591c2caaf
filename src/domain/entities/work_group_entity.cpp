/*
 * Gathers work lines into estimate rows by comparing their keys. groupWorksFunction hands each
 * line to the first group whose key matches or opens a new one; addWork then takes the description
 * from the first member and sums the counts again.
 */
#include "domain/entities/work_group_entity.h"

QString WorkGroupEntity::key() const
{
    // The first member's key, so that members without a section index still group.
    if (!works.isEmpty())
        return works.front().key();
    return QString::number(applicability) + QStringLiteral(". ") + title;
}

bool WorkGroupEntity::sameWork(const WorkEntity& work) const
{
    return works.isEmpty() || work.key() == key();
}

void WorkGroupEntity::initWithWork(const WorkEntity& work)
{
    reportUUID = work.reportUUID;
    reportUUIDExec = work.reportUUIDExec;
    step = work.step;
    title = work.title.value_or(QString());
    // An absent section index becomes 0 here while the work's own key keeps it empty, so a key
    // rebuilt from these fields would not match the next such line.
    applicability = work.applicability.value_or(0);
    applicability_uuid = work.applicability_uuid.value_or(QString());
    measurement = work.measurement.value_or(0);
    count = work.count.value_or(0.0);
    price = work.price.value_or(0.0);
    priceExec = work.priceExec;
}

bool WorkGroupEntity::addWork(const WorkEntity& work)
{
    if (works.isEmpty())
        initWithWork(work);
    if (!sameWork(work))
        return false;
    works.push_back(work);
    // Replaces the first member's count that initWithWork copied: counts of 2.5, absent and 4 give
    // 6.5.
    updateSum();
    return true;
}

void WorkGroupEntity::updateSum()
{
    double total = 0.0;
    for (const WorkEntity& work : works)
        total += work.count.value_or(0.0);
    count = total;
}

QList<WorkGroupEntity> groupWorksFunction(const QList<WorkEntity>& works)
{
    QList<WorkGroupEntity> groups;
    for (const WorkEntity& work : works) {
        bool taken = false;
        for (WorkGroupEntity& group : groups)
            if (group.sameWork(work)) {
                taken = group.addWork(work);
                break;
            }
        if (!taken) {
            WorkGroupEntity group;
            group.addWork(work);
            groups.push_back(std::move(group));
        }
    }
    return groups;
}
