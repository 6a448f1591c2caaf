#pragma once

#include "domain/entities/applicability_entity.h"
#include "domain/entities/complex_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/work_entity.h"

#include <QList>

#include <QCoroTask>

#include <optional>

class Connection;
class DatabaseProvider;

// A new project with its one room and everything in it, ready to be written: the
// row ids that link the records are filled in while they are inserted.
struct WizardProjectRecords {
    ProjectEntity project;
    RoomEntity room;
    std::optional<ComplexEntity> complex;
    QList<HoleEntity> holes;
    QList<ApplicabilityEntity> headings;
    QList<WorkEntity> works;
    QList<MaterialEntity> materials;
};

// Writes a whole new project in one transaction: a failure leaves no row of it.
class WizardProjectDao {
public:
    explicit WizardProjectDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    // The new project's row id.
    QCoro::Task<qint64> insertProjectTree(WizardProjectRecords records);
    // The same on a connection; the caller runs it inside a transaction.
    static qint64 insertProjectTree(Connection& c, WizardProjectRecords& records);

private:
    DatabaseProvider& m_provider;
};
