#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/setting_work_mapper.h"
#include "data/sqlite/connection.h"

// The SQL of table "SettingWork" (catalogue works), with the joined reads of a
// work's members and norms. Lists come in the order the engine returns them unless
// said otherwise.
class SettingWorkDao : private RecordDao<SettingWorkFields, SettingWorkEntity, SettingWorkMapper> {
public:
    explicit SettingWorkDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    QCoro::Task<QList<SettingWorkEntity>> getList();
    // Case-insensitive for ASCII letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<SettingWorkEntity>> getByUUID(QString uuid);
    QCoro::Task<std::optional<SettingWorkEntity>> getById(qint64 id);
    // The works matching every condition given (an empty section uuid is a
    // condition; an empty query is none), groups first, then top works, then by
    // title. The query is tried as typed, in lower and upper case and capitalised,
    // so that titles in any script are found whatever their case; "%" and "_" in it
    // are wildcards. Without any condition it throws std::invalid_argument. A row that cannot be
    // read is logged and gives an empty list.
    QCoro::Task<QList<SettingWorkEntity>> getSearch(std::optional<QString> applicability_uuid,
        std::optional<qint64> isGroup, std::optional<QString> query, std::optional<qint64> type);
    // A search of getSearch with what lets a later search reuse its works.
    struct StampedWorks {
        QList<SettingWorkEntity> works;
        Connection::ContentStamp stamp; // the content the works were read from
        bool reused = false; // the works are those of the list given to read
    };
    // getSearch, reusing the works of `known` while no row has been written since it
    // was read: then only the ids of the matching rows are read, in the same order.
    // When a matching work is not in `known`, every matching work is read.
    QCoro::Task<StampedWorks> getSearchReusing(std::optional<QString> applicability_uuid, std::optional<qint64> isGroup,
        std::optional<QString> query, std::optional<qint64> type, StampedWorks known);
    // The plain works (groups left out) of a type, and of a section when one is given,
    // in the search's order, holding only what a ranking by title and its answer read:
    // id, title, section, unit, price, type and the top mark.
    QCoro::Task<QList<SettingWorkEntity>> getRankingCandidates(qint64 type, std::optional<QString> applicability_uuid);
    // The member works of a group work (a member linked twice comes twice).
    QCoro::Task<QList<SettingWorkEntity>> getChildren(SettingWorkEntity group);
    // The group's links, each with its member work and, as groupObj, the group
    // passed in (one object shared by every link).
    QCoro::Task<QList<SettingWorkGroupEntity>> getGroups(SettingWorkEntity group);
    // The work's norms, each with its catalogue material and, as settingWorkObject,
    // the work passed in (one object shared by every norm). A norm whose material
    // row is missing is left out.
    QCoro::Task<QList<SettingWorkMaterialEntity>> getMaterials(SettingWorkEntity work);
    QCoro::Task<QList<SettingWorkEntity>> getEditedWorks();

    // Writes the work as every change made here is written (CatalogueWrites: a uuid
    // when it has none, now, edited, a raised version), inserted when it has no row id;
    // the work as written.
    QCoro::Task<SettingWorkEntity> save(SettingWorkEntity work);
    QCoro::Task<qint64> deleteItem(qint64 id) { return deleteRow(id); }
    QCoro::Task<> deleteAll();

    // The search's WHERE clause and its arguments, in the order the conditions are added.
    static std::pair<QString, QVariantList> searchCondition(const std::optional<QString>& applicability_uuid,
        const std::optional<qint64>& isGroup, const std::optional<QString>& query, const std::optional<qint64>& type);

private:
    SettingMaterialMapper m_materialMapper;
    SettingWorkMaterialMapper m_workMaterialMapper;
    SettingWorkGroupMapper m_workGroupMapper;
};
