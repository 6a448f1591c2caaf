#pragma once

#include "domain/entities/record_definition.h"

#include <QString>

#include <QCoroTask>

#include <optional>

struct SyncSettingWorkEntity;
struct SettingWorkModel;
struct SettingWorkModelDB;

// The stored values of a catalogue work, in the table's order. Every one may be
// absent but the change counter and mark.
struct SettingWorkFields {
    std::optional<qint64> id;
    std::optional<QString> title;
    std::optional<qint64> type; // 0 installation, 1 demolition
    std::optional<qint64> applicability; // section index; 0..8 the built-in sections
    std::optional<qint64> measurement; // index in the work measurement list
    std::optional<qint64> isTop; // 1: listed among the top works
    std::optional<qint64> sill; // 1: a window-sill work
    std::optional<qint64> isDefault; // carried along, decides nothing
    std::optional<double> price; // client price per unit
    std::optional<qint64> isGroup; // 1: a group of other catalogue works
    std::optional<qint64> step; // stage row id
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;
    std::optional<double> priceExec; // executor price per unit
    std::optional<qint64> materialCount;
    std::optional<qint64> worksCount;
    qint64 version = 0;
    qint64 isEdited = 1; // 1: changed here since the last upload
    std::optional<QString> applicability_uuid;

    bool operator==(const SettingWorkFields&) const = default;
    // Table "SettingWork".
    static const RecordDefinition<SettingWorkFields>& definition();
};
extern template class RecordDefinition<SettingWorkFields>;

// A work of the contractor's catalogue: an ordinary work or a group of works.
class SettingWorkEntity : public SettingWorkFields {
public:
    using Fields = SettingWorkFields;
    // isEdited 1 and version 0 unless the fields say otherwise.
    explicit SettingWorkEntity(SettingWorkFields fields = {})
        : SettingWorkFields(std::move(fields))
    {
    }

    // Marks a change: edited, version + 1, a uuid when it has none, updated now.
    void save();
    // The exchange record: every value as it is, lists empty, no change mark.
    SettingWorkModel deMap() const;
    SettingWorkModel deMap(const SettingWorkEntity& entity) const;
    // The row as written, change mark and counter included.
    SettingWorkModelDB deMapDB() const;

    // A new work as the work forms start it: every value zero or empty, marked edited.
    static SettingWorkEntity blank();
    // A new work from the server's record: counts 0 when the server has none, not
    // edited, the server's version. Throws when dateUpdate is not a date text.
    static SettingWorkEntity createFromSync(const SyncSettingWorkEntity& sync);
    // Copies the server's values (absent ones become absent), keeping id, step,
    // dateUpdate and isDefault; clears the edited mark.
    QCoro::Task<> updateFromSync(SyncSettingWorkEntity sync);
    void applySync(const SyncSettingWorkEntity& sync);

    bool operator==(const SettingWorkEntity& other) const
    {
        return static_cast<const SettingWorkFields&>(*this) == static_cast<const SettingWorkFields&>(other);
    }
};
