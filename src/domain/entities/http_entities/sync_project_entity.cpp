/*
 * Converts a project and its five lists between JSON and typed fields. Reading and writing share
 * one description, built on the first call: ProjectFields supplies the base columns, and the
 * dates, photo and lists are added here. Each list gets its reader and writer as a pair from
 * listKey.
 */
#include "domain/entities/http_entities/sync_project_entity.h"

#include "domain/entities/http_entities/sync_json.h"

namespace {
using ProjectRecord = SyncProjectEntity;
constexpr char kProjectRecord[] = "SyncProjectEntity";
// Named arrays, because a string literal cannot be a template argument and listKey takes its key
// as one.
constexpr char kRooms[] = "rooms";
constexpr char kAccounts[] = "accounts";
constexpr char kReports[] = "reports";
constexpr char kIncomes[] = "incomes";
constexpr char kExpenses[] = "expenses";

// A list key of the project: absent stays absent, a null entry stays a slot.
template <typename R, ProjectRecord::Slots<R> ProjectRecord::*list, const char* key>
SyncNested<ProjectRecord> listKey()
{
    // The lambdas capture nothing: the member and the key reach them as template arguments.
    return {[](ProjectRecord& record, const SyncJson::Json& value) {
                record.*list = SyncWire::readEntries<R>(value, key, kProjectRecord, SyncWire::Nulls::kept);
            },
        [](const ProjectRecord& record, SyncJson::Json& out) { SyncWire::writeEntries(record.*list, out); }};
}
} // namespace

const SyncRecordDescription<SyncProjectEntity>& SyncProjectEntity::description()
{
    // Each number is the key's zero-based place in the finished record, so 49 puts "expenses" last
    // of the 50 keys. baseVersion has no entry and so stays out of toJson.
    static const SyncRecordDescription<ProjectRecord> d(kProjectRecord, ProjectFields::definition(),
        {{20, {"dateCreate", &ProjectRecord::dateCreate}}, {36, {"dateUpdate", &ProjectRecord::dateUpdate}},
            {44, {"photo", &ProjectRecord::photo}},
            {45, {kRooms, listKey<SyncRoomEntity, &ProjectRecord::rooms, kRooms>()}},
            {46, {kAccounts, listKey<SyncAccountEntity, &ProjectRecord::accounts, kAccounts>()}},
            {47, {kReports, listKey<SyncReportEntity, &ProjectRecord::reports, kReports>()}},
            {48, {kIncomes, listKey<SyncIncomeEntity, &ProjectRecord::incomes, kIncomes>()}},
            {49, {kExpenses, listKey<SyncExpenseEntity, &ProjectRecord::expenses, kExpenses>()}}});
    return d;
}

SyncProjectEntity SyncProjectEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncProjectEntity::toJson() const
{
    return description().toJson(*this);
}
