#pragma once

#include "domain/entities/applicability_entity.h"
#include "domain/entities/complex_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "domain/entities/setting_work_material_entity.h"
#include "domain/entities/work_entity.h"

#include <QHash>
#include <QList>

#include <QCoroTask>

class Connection;
class DatabaseProvider;

// The catalogue entries that feed a set of works: the works, their norms in row
// order, and the materials the norms name. Read in one job.
struct RoomCatalogueSlice {
    QHash<qint64, SettingWorkEntity> works;
    QHash<qint64, QList<SettingWorkMaterialEntity>> norms;
    QHash<qint64, SettingMaterialEntity> materials;
};

// What the room editor reads and writes in one go. Each task runs as one job on the
// database worker (the save as one transaction: a failure leaves the database as it
// was). The Connection-level forms run inside a caller's transaction.
class RoomEditorDao {
public:
    explicit RoomEditorDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    // Everything one save of the editor writes. The room and its rows are stored
    // (records without an id are inserted, a missing uuid gets a new one, the rest
    // are updated); the room's stored works that are not among `works` and the
    // materials of `removedMaterialIds` are removed; the room's material count and
    // sum are taken from what is stored once the lines are written.
    struct RoomSave {
        RoomEntity room;
        QList<HoleEntity> holes;
        QList<ComplexEntity> complexes;
        QList<ApplicabilityEntity> applicabilities;
        QList<WorkEntity> works;
        QList<MaterialEntity> materials;
        QList<qint64> removedMaterialIds;
    };

    // The catalogue entries feeding the given catalogue works.
    QCoro::Task<RoomCatalogueSlice> readCatalogueSlice(QList<qint64> settingWorkIds);
    // Stores a copy of the records and gives it back with the ids, uuids and links
    // they were stored with; the caller's records stay as they were if it fails.
    QCoro::Task<RoomSave> saveRoom(RoomSave save);
    // Whether a room-name preset's title begins with the text (letters compared
    // without case).
    QCoro::Task<bool> hasRoomPresetStartingWith(QString title);

    // The same, on a connection; saveRoom here writes inside the caller's transaction.
    static RoomCatalogueSlice readCatalogueSlice(Connection& c, const QList<qint64>& settingWorkIds);
    static void saveRoom(Connection& c, RoomSave& save);
    static bool hasRoomPresetStartingWith(Connection& c, const QString& title);

private:
    DatabaseProvider& m_provider;
};
