#pragma once

#include "domain/entities/applicability_entity.h"
#include "domain/entities/material_group_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/work_entity.h"

#include <QList>
#include <QRect>
#include <QString>

#include <variant>

struct EstimateInitEvent {
    qint64 projectId = 0;
};
struct EstimateMaterialDeleteEvent {
    MaterialGroupEntity group;
};
struct EstimateProjectSave {
    ProjectEntity project;
};
struct EstimateUpdateProjectEvent {
    ProjectEntity project;
};
struct EstimateUpdateRoomEvent {
    RoomEntity room;
};
struct EstimateCreateReport {
    QList<WorkEntity> works;
    QString projectUUID;
    bool isExec = false;
};
struct EstimateUpdateReport {
    QList<WorkEntity> works;
    QString reportUUID;
};
struct EstimateCreateRework {
    QList<WorkEntity> works;
    QString projectUUID;
};
struct EstimateUpdateRework {
    QList<WorkEntity> works;
    QString reworkUUID;
};
struct EstimateCreateAccount {
    QList<MaterialGroupEntity> groups;
    QString projectUUID;
};
struct EstimateWorkDeleteEvent {
    WorkEntity work;
};
struct EstimateWorkEditInit {
    WorkEntity work;
};
struct EstimateWorkEditEvent {
    RoomEntity room;
    ApplicabilityEntity applicability; // the room's heading of the work's section
    WorkEntity work;
    double price = 0.0;
    double count = 0.0;
};
// Writes the held estimate as a document file, saves and shares it.
struct EstimateGenerateEvent {
    // Where the share sheet is anchored: the sending screen gives the upper half of its window.
    QRect shareOrigin;
    QString format; // "pdf" or "excel"
    bool withMaterials = false;
    bool splitMaterials = false;
    bool isExec = false;
    bool isStep = false;
    bool includeTax = false;
    double taxPercent = 0.0;
    bool taxIncludedInPrice = false;
};
// Looks the project's catalogue-linked materials up at the chosen retailer store and
// stores their current prices and names.
struct EstimateUpdatePricesEvent {
    qint64 projectId = 0;
};

using EstimateEvent = std::variant<EstimateInitEvent, EstimateMaterialDeleteEvent, EstimateProjectSave,
    EstimateUpdateProjectEvent, EstimateUpdateRoomEvent, EstimateCreateReport, EstimateUpdateReport,
    EstimateCreateRework, EstimateUpdateRework, EstimateCreateAccount, EstimateWorkDeleteEvent, EstimateWorkEditInit,
    EstimateWorkEditEvent, EstimateGenerateEvent, EstimateUpdatePricesEvent>;
