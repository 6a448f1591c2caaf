#pragma once

#include "data/models/setting_work_model.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_step_entity.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <QCoroTask>

class DatabaseProvider;

// Everything a works file is written from or matched against, read in one job.
struct WorksCatalogueSnapshot {
    QList<SettingApplicabilityEntity> sections; // by sort
    // Every catalogue work in stored order, each with its norms (material and work
    // nested) and its member links (both works nested), counts set by the lists.
    QList<SettingWorkModel> works;
    QList<SettingMaterialFields> materials; // in stored order
    QList<SettingStepEntity> steps;
    QHash<QString, qint64> roomWorksBySection; // room works per section uuid
};

// A reference to a material or work of an import: a stored row, or the n-th one
// the import creates.
struct ImportRef {
    qint64 storedId = 0;
    int created = -1;
};

struct PlannedNorm {
    SettingWorkMaterialFields norm; // settingWork and settingMaterial are filled when written
    ImportRef material;
};
struct PlannedMember {
    SettingWorkGroupFields member; // groupId and settingWork are filled when written
    ImportRef work;
};
struct PlannedWork {
    SettingWorkFields work; // marked already; an id only where it keeps a cleared work's id
    QList<PlannedNorm> norms;
    QList<PlannedMember> members;
};

// The writes of one import, applied in one transaction in this order: clear the
// works, sections, materials, updated works, created works (each with its norms,
// then its members), then the section deletes that nothing uses any more. Every
// work and material written is a change the next sync sends (CatalogueWrites), and
// the works a replacing import leaves out and the sections it deletes are queued as
// delete notices: the imported catalogue becomes every device's.
struct WorksImportPlan {
    bool clearWorks = false;
    QList<SettingApplicabilityEntity> sectionCreates;
    QList<SettingApplicabilityEntity> sectionUpdates; // by uuid
    QStringList sectionDeleteCandidates; // uuids; kept when a catalogue or room work names them
    QList<SettingMaterialFields> materialCreates;
    QList<SettingMaterialFields> materialUpdates; // by id
    QList<SettingWorkFields> workUpdates; // by id
    QList<PlannedWork> workCreates;
};

struct WorksImportOutcome {
    QStringList deletedSections; // uuids
    int createdWorks = 0;
};

// The reads and the one write of the works file exchange.
class WorksExchangeDao {
public:
    explicit WorksExchangeDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    QCoro::Task<WorksCatalogueSnapshot> readCatalogue();
    // Every catalogue work with its norms and members (the works of the snapshot).
    QCoro::Task<QList<SettingWorkModel>> readWorks();
    // All or nothing: a failure rolls every write back and throws.
    QCoro::Task<WorksImportOutcome> applyImport(WorksImportPlan plan);

private:
    DatabaseProvider& m_provider;
};
