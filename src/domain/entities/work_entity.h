#pragma once

#include "domain/entities/record_definition.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

struct SyncWorkEntity;

// The values of a work line, in their stored order; every one may be absent.
struct WorkFields {
    std::optional<qint64> id;
    std::optional<qint64> room;
    std::optional<qint64> report; // client act row id; 0 or absent: none
    std::optional<qint64> reportExec; // executor act row id; 0 or absent: none
    std::optional<QString> reportUUID;
    std::optional<QString> reportUUIDExec;
    std::optional<qint64> step; // stage row id
    std::optional<qint64> settingWork; // catalogue work row id
    std::optional<QString> title;
    std::optional<qint64> type; // 0 installation, 1 demolition
    std::optional<qint64> applicability; // section index; 0..8 are the built-in sections
    std::optional<QString> applicability_uuid;
    std::optional<qint64> measurement; // index in the work measurement list
    std::optional<double> count;
    std::optional<double> price;
    std::optional<double> priceExec;
    std::optional<QString> uuid;
    std::optional<QString> roomUUID;
    std::optional<QString> projectUUID;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const WorkFields&) const = default;
    // Table "Work".
    static const RecordDefinition<WorkFields>& definition();
};
extern template class RecordDefinition<WorkFields>;

// One work to be carried out in a room, with its quantity, client and executor
// prices, stage, section and the acts it was put in.
class WorkEntity : public WorkFields {
public:
    using Fields = WorkFields;
    // The uuids of the nine built-in sections, by section index: ceiling, walls,
    // floor, doors, windows, plumbing, electrics, ventilation, other works.
    static const QStringList& builtInSectionUuids();

    // A line without a section uuid takes the uuid of its section index; an index
    // that is absent or outside 0..8 leaves the section uuid as given.
    explicit WorkEntity(WorkFields fields = {});

    // Fresh uuid when missing, dateUpdate = now.
    void save();
    // What equal works share in an estimate: "<section index>. <title>". A line
    // without a section index keeps an empty index rather than failing.
    QString key() const;
    WorkFields deMap(const WorkEntity& entity) const { return entity; }

    // A new line from the server's record; throws DateFormatError when its
    // dateUpdate is not an ISO-8601 text.
    static WorkEntity createFromSync(const SyncWorkEntity& sync);
    // Copies the server's values onto this line (keeping the local row ids, act
    // ids and executor price). A bad dateUpdate fails after every other value has
    // been copied.
    QCoro::Task<> updateFromSync(SyncWorkEntity sync);

    bool operator==(const WorkEntity& other) const
    {
        return static_cast<const WorkFields&>(*this) == static_cast<const WorkFields&>(other);
    }
};
