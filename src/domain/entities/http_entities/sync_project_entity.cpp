#include "domain/entities/http_entities/sync_project_entity.h"

#include "domain/entities/http_entities/sync_json.h"

namespace {
using T = SyncProjectEntity;
constexpr char kRecord[] = "SyncProjectEntity";
constexpr char kRooms[] = "rooms";
constexpr char kAccounts[] = "accounts";
constexpr char kReports[] = "reports";
constexpr char kIncomes[] = "incomes";
constexpr char kExpenses[] = "expenses";

// A list key of the project: absent stays absent, a null entry stays a slot.
template <typename R, T::Slots<R> T::*list, const char* key>
SyncNested<T> listKey()
{
    return {[](T& record, const SyncJson::Json& value) {
                record.*list = SyncWire::readEntries<R>(value, key, kRecord, SyncWire::Nulls::kept);
            },
        [](const T& record, SyncJson::Json& out) { SyncWire::writeEntries(record.*list, out); }};
}
} // namespace

const SyncRecordDescription<SyncProjectEntity>& SyncProjectEntity::description()
{
    static const SyncRecordDescription<T> d(kRecord, ProjectFields::definition(),
        {{20, {"dateCreate", &T::dateCreate}}, {36, {"dateUpdate", &T::dateUpdate}}, {44, {"photo", &T::photo}},
            {45, {kRooms, listKey<SyncRoomEntity, &T::rooms, kRooms>()}},
            {46, {kAccounts, listKey<SyncAccountEntity, &T::accounts, kAccounts>()}},
            {47, {kReports, listKey<SyncReportEntity, &T::reports, kReports>()}},
            {48, {kIncomes, listKey<SyncIncomeEntity, &T::incomes, kIncomes>()}},
            {49, {kExpenses, listKey<SyncExpenseEntity, &T::expenses, kExpenses>()}}});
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
