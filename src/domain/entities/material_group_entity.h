#pragma once

#include "domain/entities/material_entity.h"

#include <QList>
#include <QPair>

class SettingWorkMaterialEntity;
class WorkEntity;

// One estimate row of equal materials: same title, price within 0.1 of the
// first member's. Absent values of the members count as 0 or the empty text.
class MaterialGroupEntity {
public:
    QList<MaterialEntity> materials; // in the order they joined
    QString accountUUID;
    qint64 settingMaterial = 0;
    double price = 0.0; // the first member's
    double count = 0.0; // unrounded sum of the members' counts
    double sum = 0.0; // price × the count rounded up to a whole unit
    QString title;
    qint64 measurement = 0;
    QString unit;

    // Takes the material when it belongs here (always for an empty group); false
    // and nothing changed otherwise.
    bool addMaterial(const MaterialEntity& material);
    bool sameMaterial(const MaterialEntity& material) const;
    void initWithMaterial(const MaterialEntity& material);
    void updateSum();
};

// Each material joins the first group that takes it; groups in the order made.
QList<MaterialGroupEntity> groupMaterialsFunction(const QList<MaterialEntity>& materials);

// Stage -> that stage's material groups, stages in the order they first received
// a material.
using MaterialsByStep = QList<QPair<qint64, QList<MaterialGroupEntity>>>;

// Splits each material over the stages of its room's works in proportion to what
// their norms need of it; the stage needing most takes the rest, so the parts add
// up to the material's count exactly. A material that no norm ties to a work goes
// whole to stage 0; one whose count is not above 0 is left out.
MaterialsByStep distributeMaterialsByStep(const QList<MaterialEntity>& materials, const QList<WorkEntity>& works,
    const QList<SettingWorkMaterialEntity>& norms);
