/*
 * Turns project records into entities through one table of field pairs instead of a copy line per
 * field. map hands over to mapOne, which completes the record with defaults and then lets the
 * table from links() write the entity. The defaults must come first, because the table itself
 * knows only the zero of a plain type.
 */
#include "data/mappers/project_mapper.h"

std::optional<ProjectEntity> ProjectMapper::map(const std::optional<ProjectModel>& record) const
{
    // The result always holds a project, so mapList drops no row with this mapper.
    return mapOne(record);
}

ProjectEntity ProjectMapper::mapOne(const std::optional<ProjectModel>& record) const
{
    // If percent is absent, it gets the description's default here; left to toEntity, a plain
    // entity field would get 0 instead.
    const ProjectModel filled = ProjectModel::description().withDefaults(record.value_or(ProjectModel{}));
    ProjectEntity entity;
    links().toEntity(filled, entity);
    return entity;
}

// A field missing from this list is copied in neither direction, and nothing reports it. Each pair
// must name the same field twice: the compiler would accept &M::title with &E::street if their
// types fit, and the values would land in the wrong place.
const RecordLinks<ProjectModel, ProjectEntity>& ProjectMapper::links()
{
    using M = ProjectModel;
    using E = ProjectEntity;
    using L = RecordLinks<M, E>;
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const L links({
        L::link(&M::id, &E::id),
        L::link(&M::isDemo, &E::isDemo),
        L::link(&M::title, &E::title),
        L::link(&M::street, &E::street),
        L::link(&M::house, &E::house),
        L::link(&M::housing, &E::housing),
        L::link(&M::flat, &E::flat),
        L::link(&M::entrance, &E::entrance),
        L::link(&M::floor, &E::floor),
        L::link(&M::lift, &E::lift),
        L::link(&M::hasContract, &E::hasContract),
        L::link(&M::passportSeries, &E::passportSeries),
        L::link(&M::passportNumber, &E::passportNumber),
        L::link(&M::passportIssued, &E::passportIssued),
        L::link(&M::passportDate, &E::passportDate),
        L::link(&M::passportCode, &E::passportCode),
        L::link(&M::clientInn, &E::clientInn),
        L::link(&M::clientKpp, &E::clientKpp),
        L::link(&M::clientOgrn, &E::clientOgrn),
        L::link(&M::clientAddress, &E::clientAddress),
        L::link(&M::clientBank, &E::clientBank),
        L::link(&M::clientPayment, &E::clientPayment),
        L::link(&M::clientCorr, &E::clientCorr),
        L::link(&M::clientBik, &E::clientBik),
        L::link(&M::clientResponsiblePerson, &E::clientResponsiblePerson),
        L::link(&M::clientName, &E::clientName),
        L::link(&M::clientPhone, &E::clientPhone),
        L::link(&M::clientEmail, &E::clientEmail),
        L::link(&M::dateCreate, &E::dateCreate),
        L::link(&M::percent, &E::percent),
        L::link(&M::percentExec, &E::percentExec),
        L::link(&M::percentMaterial, &E::percentMaterial),
        L::link(&M::boostCoefficient, &E::boostCoefficient),
        L::link(&M::contractNum, &E::contractNum),
        L::link(&M::contractDate, &E::contractDate),
        L::link(&M::contractType, &E::contractType),
        L::link(&M::contractTerm, &E::contractTerm),
        L::link(&M::contractDayType, &E::contractDayType),
        L::link(&M::contractPrepayment1, &E::contractPrepayment1),
        L::link(&M::contractPrepayment2, &E::contractPrepayment2),
        L::link(&M::contractPrepayment3, &E::contractPrepayment3),
        L::link(&M::contractTerminationDate, &E::contractTerminationDate),
        L::link(&M::contractAdditionalInfo, &E::contractAdditionalInfo),
        L::link(&M::workCount, &E::workCount),
        L::link(&M::materialCount, &E::materialCount),
        L::link(&M::workSum, &E::workSum),
        L::link(&M::materialSum, &E::materialSum),
        L::link(&M::projectSquare, &E::projectSquare),
        L::link(&M::projectSum, &E::projectSum),
        L::link(&M::status, &E::status),
        L::link(&M::photo, &E::photo),
        L::link(&M::uuid, &E::uuid),
        L::link(&M::version, &E::version),
        L::link(&M::isEdited, &E::isEdited),
        L::link(&M::dateUpdate, &E::dateUpdate),
    });
    return links;
}
