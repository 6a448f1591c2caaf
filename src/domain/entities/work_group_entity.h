#pragma once

#include "domain/entities/work_entity.h"

#include <QList>

// One estimate row of equal works (same key): the members with the first one's
// description and the sum of their counts.
class WorkGroupEntity {
public:
    QList<WorkEntity> works; // in the order they joined
    std::optional<QString> reportUUID;
    std::optional<QString> reportUUIDExec;
    std::optional<qint64> step;
    QString title;
    qint64 applicability = 0;
    QString applicability_uuid;
    qint64 measurement = 0;
    double price = 0.0; // the first member's: members may differ in price
    std::optional<double> priceExec;
    double count = 0.0;

    QString key() const;
    // Takes the work when it belongs here (always for an empty group); false and
    // nothing changed otherwise.
    bool addWork(const WorkEntity& work);
    bool sameWork(const WorkEntity& work) const;
    void initWithWork(const WorkEntity& work);
    // count = sum of the members' counts; an absent count counts as 0.
    void updateSum();
};

// One group per distinct key, in the order each key first occurs.
QList<WorkGroupEntity> groupWorksFunction(const QList<WorkEntity>& works);
