/*
 * Loads the catalogue data behind a set of works and saves a whole edited room. The static forms
 * do the work on a given connection, and the task forms run them as one job, the save inside a
 * transaction. A save writes the room first, since its id goes into every dependent row, and
 * writes it again at the end with totals read back from the stored materials. Records are changed
 * in place as they are written, so ids and uuids flow back to the caller through the same
 * RoomSave.
 */
#include "data/dao/room_editor_dao.h"

#include "data/dao/connection_records.h"
#include "data/sqlite/database_provider.h"
#include "domain/entities/setting_room_entity.h"
#include "ground/uuid_generator.h"

#include <QStringList>

#include <algorithm>

namespace {

using ConnectionRecords::idValue;

// One "?" for each value, joined by commas: 3 gives "?,?,?". Zero gives an empty text, which
// readByIds never asks for because its loop does not run on an empty list.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Rows whose `column` is one of the ids, in chunks well under SQLite's limit of
// bound values.
template <typename E>
QList<E> readByIds(Connection& c, const QList<qint64>& ids, const QString& column, const QString& order = {})
{
    using F = typename E::Fields;
    const RecordMapper<E> mapper;
    QList<E> out;
    constexpr qsizetype chunk = 500;
    // With 1200 ids this runs three queries, of 500, 500 and 200 values. `order` sorts within one
    // chunk only, so the joined list is not sorted as a whole once there are more than 500 ids.
    for (qsizetype start = 0; start < ids.size(); start += chunk) {
        const QList<qint64> part = ids.mid(start, chunk);
        QVariantList args;
        for (qint64 id : part)
            args << idValue(id);
        const QString sql = RecordStatements::select(F::definition())
            + QStringLiteral(" WHERE \"%1\" IN (%2)").arg(column, placeholders(part.size())) + order;
        for (const SqlRow& row : c.query(sql, args))
            out.push_back(mapper.mapOne(F::definition().fromRow(row)));
    }
    return out;
}

// Inserts a record without an id (a missing uuid gets a new one), else updates it.
template <typename E>
void writeRecord(Connection& c, E& entity)
{
    using F = typename E::Fields;
    const auto& definition = F::definition();
    if (entity.id) {
        static const QString sql = RecordStatements::updateById(definition);
        // The arguments follow the SET list in column order, and the id for the WHERE clause must
        // come last.
        QVariantList args = RecordStatements::values(RecordStatements::toRow(definition, entity.deMap(entity)));
        args << idValue(*entity.id);
        c.execute(sql, args);
    } else {
        // The uuid is settled before the row is built so that it is stored with it. The new row id
        // is kept in the entity, so a second call with the same entity updates instead of
        // inserting again.
        UuidGenerator::ensure(entity.uuid);
        entity.id = c.insert(definition.table(), RecordStatements::toRow(definition, entity.deMap(entity)));
    }
}

} // namespace

RoomCatalogueSlice RoomEditorDao::readCatalogueSlice(Connection& c, const QList<qint64>& settingWorkIds)
{
    RoomCatalogueSlice slice;
    if (settingWorkIds.isEmpty())
        return slice;
    for (const SettingWorkEntity& work : readByIds<SettingWorkEntity>(c, settingWorkIds, QStringLiteral("id")))
        slice.works.insert(*work.id, work);
    QList<qint64> materialIds;
    // Norms are looked up by the works actually found, so ids without a catalogue row drop out.
    // The keys are unique, so all norms of one work come from the same chunk and keep their id
    // order even when several chunks are read.
    const QList<SettingWorkMaterialEntity> norms = readByIds<SettingWorkMaterialEntity>(
        c, slice.works.keys(), QStringLiteral("settingWork"), QStringLiteral(" ORDER BY id"));
    for (const SettingWorkMaterialEntity& norm : norms) {
        slice.norms[norm.settingWork.value_or(0)].push_back(norm);
        // Several norms may name the same material; its id is collected once. Norms without a
        // material stay in the slice but add nothing to this list.
        if (norm.settingMaterial && !materialIds.contains(*norm.settingMaterial))
            materialIds << *norm.settingMaterial;
    }
    for (const SettingMaterialEntity& material : readByIds<SettingMaterialEntity>(c, materialIds, QStringLiteral("id")))
        slice.materials.insert(*material.id, material);
    return slice;
}

void RoomEditorDao::saveRoom(Connection& c, RoomSave& b)
{
    // Must come first: a new room gets its id here, and a missing uuid is filled in, before the
    // rows below copy them.
    writeRecord(c, b.room);
    const qint64 roomId = *b.room.id;
    for (HoleEntity& hole : b.holes) {
        hole.room = roomId;
        writeRecord(c, hole);
    }
    for (ComplexEntity& complex : b.complexes) {
        complex.room = roomId;
        writeRecord(c, complex);
    }
    for (ApplicabilityEntity& heading : b.applicabilities) {
        heading.room = roomId;
        heading.roomUUID = b.room.uuid;
        writeRecord(c, heading);
    }
    const QString workTable = WorkFields::definition().table();
    const QVariantList byRoom {idValue(roomId)};
    // Compares the stored works with the list to be saved. If works 4, 5 and 6 are stored and the
    // list holds 4 and 6, work 5 is deleted; an empty list deletes all the room's works. New works
    // have no id yet, and an empty optional equals no stored id, so they do not affect the
    // comparison.
    for (const SqlRow& row : c.query(QStringLiteral("SELECT id FROM \"%1\" WHERE room = ?").arg(workTable), byRoom)) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        const bool held
            = std::any_of(b.works.cbegin(), b.works.cend(), [id](const WorkEntity& w) { return w.id == id; });
        if (!held)
            c.execute(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(workTable), {idValue(id)});
    }
    for (WorkEntity& work : b.works) {
        work.room = roomId;
        work.roomUUID = b.room.uuid;
        work.projectUUID = b.room.projectUUID;
        writeRecord(c, work);
    }
    for (MaterialEntity& material : b.materials) {
        material.room = roomId;
        material.project = b.room.project;
        writeRecord(c, material);
    }
    // Removal follows the writes, so a material both listed and marked as removed ends up deleted.
    const QString materialTable = MaterialFields::definition().table();
    for (qint64 id : b.removedMaterialIds)
        c.execute(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(materialTable), {idValue(id)});
    // The totals come from the table rather than from b.materials, so stored lines the caller did
    // not pass are counted too. materialCount is the number of lines, not of units: two lines with
    // counts 5 and 7 give 2. Without any lines both totals are 0.
    double count = 0;
    double sum = 0;
    for (const SqlRow& row :
        c.query(QStringLiteral("SELECT \"count\", \"price\" FROM \"%1\" WHERE room = ?").arg(materialTable), byRoom)) {
        count += 1;
        sum += MaterialEntity::costOf(
            row.value(QStringLiteral("count")).toDouble(), row.value(QStringLiteral("price")).toDouble());
    }
    b.room.materialCount = count;
    b.room.materialSum = sum;
    // The room has its id by now, so this second write is an update that stores the totals.
    writeRecord(c, b.room);
}

bool RoomEditorDao::hasRoomPresetStartingWith(Connection& c, const QString& title)
{
    static const QString sql
        = QStringLiteral("SELECT id FROM \"%1\" WHERE LOWER(title) LIKE LOWER(?) ESCAPE '\\' LIMIT 1")
              .arg(SettingRoomFields::definition().table());
    // The typed text is escaped and only the final "%" is a wildcard: "50%" is bound as "50\%%".
    // An empty title becomes "%" and matches any preset whose title is not NULL.
    return !c.query(sql, {RecordStatements::escapeLike(title) + QLatin1Char('%')}).empty();
}

QCoro::Task<RoomCatalogueSlice> RoomEditorDao::readCatalogueSlice(QList<qint64> settingWorkIds)
{
    return m_provider.run([ids = std::move(settingWorkIds)](Connection& c) { return readCatalogueSlice(c, ids); });
}

QCoro::Task<RoomEditorDao::RoomSave> RoomEditorDao::saveRoom(RoomSave save)
{
    return m_provider.run([save = std::move(save)](Connection& c) {
        return c.transaction([&](Connection& t) {
            // The captured save is const inside the job, and saveRoom writes ids and links into
            // its argument, so it works on a copy, which becomes the result.
            RoomSave written = save;
            saveRoom(t, written);
            return written;
        });
    });
}

QCoro::Task<bool> RoomEditorDao::hasRoomPresetStartingWith(QString title)
{
    return m_provider.run([title = std::move(title)](Connection& c) { return hasRoomPresetStartingWith(c, title); });
}
