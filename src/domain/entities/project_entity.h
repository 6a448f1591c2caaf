#pragma once

#include "domain/entities/record_definition.h"
#include "ground/date_time_value.h"

#include <QString>

#include <QCoroTask>

#include <optional>

struct SyncProjectEntity;

// One customer project: a short-lived copy of a row of table "Project".
// The stored values of one customer project, in the record's order.
struct ProjectFields {
    std::optional<qint64> id;
    qint64 isDemo = 0;
    std::optional<QString> title;
    std::optional<QString> street;
    std::optional<QString> house;
    std::optional<QString> housing;
    std::optional<QString> flat;
    std::optional<qint64> entrance;
    std::optional<qint64> floor;
    std::optional<qint64> lift;
    qint64 hasContract = 0;
    std::optional<QString> passportSeries;
    std::optional<QString> passportNumber;
    std::optional<QString> passportIssued;
    std::optional<QString> passportDate;
    std::optional<QString> passportCode;
    std::optional<QString> clientInn;
    std::optional<QString> clientKpp;
    std::optional<QString> clientOgrn;
    std::optional<QString> clientAddress;
    std::optional<QString> clientBank;
    std::optional<QString> clientPayment;
    std::optional<QString> clientCorr;
    std::optional<QString> clientBik;
    std::optional<QString> clientResponsiblePerson;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
    std::optional<QString> clientEmail;
    std::optional<DateTimeValue> dateCreate;
    std::optional<qint64> percent;
    std::optional<qint64> percentExec;
    std::optional<qint64> percentMaterial;
    std::optional<qint64> boostCoefficient;
    std::optional<QString> contractNum;
    std::optional<QString> contractDate;
    std::optional<QString> contractType;
    std::optional<QString> contractTerm;
    std::optional<QString> contractDayType;
    std::optional<QString> contractPrepayment1;
    std::optional<QString> contractPrepayment2;
    std::optional<QString> contractPrepayment3;
    std::optional<QString> contractTerminationDate;
    std::optional<QString> contractAdditionalInfo;
    std::optional<qint64> workCount;
    std::optional<qint64> materialCount;
    double workSum = 0.0;
    double materialSum = 0.0;
    double projectSquare = 0.0;
    double projectSum = 0.0;
    std::optional<qint64> status;
    QString photo;
    QString uuid;
    std::optional<DateTimeValue> dateUpdate;
    qint64 version = 0;
    qint64 isEdited = 0;
    // Table "Project".
    static const RecordDefinition<ProjectFields>& definition();
};
extern template class RecordDefinition<ProjectFields>;

class ProjectEntity : public ProjectFields {
public:
    using Fields = ProjectFields;
    ProjectEntity() = default;
    explicit ProjectEntity(ProjectFields fields)
        : ProjectFields(std::move(fields))
    {
    }

    // Marks a change: version + 1, edited, a uuid when it has none, updated now.
    void save();
    ProjectFields deMap(const ProjectEntity& entity) const { return entity; }

    // A project built from the server's record; throws when a date text cannot be read.
    static ProjectEntity createFromSync(const SyncProjectEntity& sync);
    // Overwrites the synchronised fields and clears the edited flag. The dates are
    // read first, so a failure leaves the project unchanged.
    void updateFromSync(const SyncProjectEntity& sync);

    QString getPhotoShortName() const;
    QCoro::Task<QString> getPhotoPath() const;
    QCoro::Task<QString> getPhotoNewPath() const;
    // "Surname I. O." of the client company's director.
    QString getClientResponsiblePersonShortName() const;
};
