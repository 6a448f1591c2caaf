#include "domain/entities/project_entity.h"

#include "core/helpers/photo_file.h"
#include "core/helpers/uuid_generator.h"
#include "domain/entities/http_entities/sync_project_entity.h"

#include <QRegularExpression>

template class RecordDefinition<ProjectFields>;

const RecordDefinition<ProjectFields>& ProjectFields::definition()
{
    using F = ProjectFields;
    static const RecordDefinition<F> definition(QStringLiteral("Project"), {
        {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), &F::id},
        {QStringLiteral("title"), QStringLiteral("TEXT"), &F::title, QString()},
        {QStringLiteral("street"), QStringLiteral("TEXT"), &F::street, QString()},
        {QStringLiteral("house"), QStringLiteral("TEXT"), &F::house, QString()},
        {QStringLiteral("housing"), QStringLiteral("TEXT"), &F::housing, QString()},
        {QStringLiteral("flat"), QStringLiteral("TEXT"), &F::flat, QString()},
        {QStringLiteral("clientName"), QStringLiteral("TEXT"), &F::clientName, QString()},
        {QStringLiteral("clientPhone"), QStringLiteral("TEXT"), &F::clientPhone, QString()},
        {QStringLiteral("clientEmail"), QStringLiteral("TEXT"), &F::clientEmail, QString()},
        {QStringLiteral("entrance"), QStringLiteral("INTEGER"), &F::entrance, 0},
        {QStringLiteral("floor"), QStringLiteral("INTEGER"), &F::floor, 0},
        {QStringLiteral("lift"), QStringLiteral("INTEGER"), &F::lift, 0},
        {QStringLiteral("percent"), QStringLiteral("INTEGER"), &F::percent, 0},
        {QStringLiteral("dateCreate"), QStringLiteral("DATE"), &F::dateCreate, {}, kAbsentIsNow},
        {QStringLiteral("uuid"), QStringLiteral("TEXT"), &F::uuid, QString()},
        {QStringLiteral("dateUpdate"), QStringLiteral("DATE"), &F::dateUpdate, {}, kAbsentIsNow},
        {QStringLiteral("isDemo"), QStringLiteral("INT"), &F::isDemo, 0},
        {QStringLiteral("contractNum"), QStringLiteral("TEXT"), &F::contractNum, QString()},
        {QStringLiteral("contractDate"), QStringLiteral("TEXT"), &F::contractDate, QString()},
        {QStringLiteral("percentExec"), QStringLiteral("INTEGER"), &F::percentExec, 0},
        {QStringLiteral("workCount"), QStringLiteral("LONG"), &F::workCount, 0},
        {QStringLiteral("workSum"), QStringLiteral("REAL"), &F::workSum, 0.0},
        {QStringLiteral("materialCount"), QStringLiteral("LONG"), &F::materialCount, 0},
        {QStringLiteral("materialSum"), QStringLiteral("REAL"), &F::materialSum, 0.0},
        {QStringLiteral("projectSquare"), QStringLiteral("REAL"), &F::projectSquare, 0.0},
        {QStringLiteral("projectSum"), QStringLiteral("REAL"), &F::projectSum, 0.0},
        {QStringLiteral("status"), QStringLiteral("LONG"), &F::status, 0},
        {QStringLiteral("percentMaterial"), QStringLiteral("INTEGER"), &F::percentMaterial, 0},
        {QStringLiteral("boostCoefficient"), QStringLiteral("INTEGER"), &F::boostCoefficient, 0},
        {QStringLiteral("photo"), QStringLiteral("TEXT"), &F::photo, QString()},
        {QStringLiteral("version"), QStringLiteral("INTEGER DEFAULT 1"), &F::version, 1},
        {QStringLiteral("isEdited"), QStringLiteral("INTEGER DEFAULT 0"), &F::isEdited, 0},
        {QStringLiteral("hasContract"), QStringLiteral("INTEGER DEFAULT 0"), &F::hasContract, 0},
        {QStringLiteral("passportSeries"), QStringLiteral("TEXT"), &F::passportSeries, QString()},
        {QStringLiteral("passportNumber"), QStringLiteral("TEXT"), &F::passportNumber, QString()},
        {QStringLiteral("passportIssued"), QStringLiteral("TEXT"), &F::passportIssued, QString()},
        {QStringLiteral("passportDate"), QStringLiteral("TEXT"), &F::passportDate, QString()},
        {QStringLiteral("passportCode"), QStringLiteral("TEXT"), &F::passportCode, QString()},
        {QStringLiteral("contractTerm"), QStringLiteral("TEXT"), &F::contractTerm},
        {QStringLiteral("contractDayType"), QStringLiteral("TEXT"), &F::contractDayType},
        {QStringLiteral("clientInn"), QStringLiteral("TEXT"), &F::clientInn},
        {QStringLiteral("clientKpp"), QStringLiteral("TEXT"), &F::clientKpp},
        {QStringLiteral("clientOgrn"), QStringLiteral("TEXT"), &F::clientOgrn},
        {QStringLiteral("clientAddress"), QStringLiteral("TEXT"), &F::clientAddress},
        {QStringLiteral("clientBank"), QStringLiteral("TEXT"), &F::clientBank},
        {QStringLiteral("clientPayment"), QStringLiteral("TEXT"), &F::clientPayment},
        {QStringLiteral("clientCorr"), QStringLiteral("TEXT"), &F::clientCorr},
        {QStringLiteral("clientBik"), QStringLiteral("TEXT"), &F::clientBik},
        {QStringLiteral("contractPrepayment1"), QStringLiteral("TEXT"), &F::contractPrepayment1},
        {QStringLiteral("contractPrepayment2"), QStringLiteral("TEXT"), &F::contractPrepayment2},
        {QStringLiteral("contractPrepayment3"), QStringLiteral("TEXT"), &F::contractPrepayment3},
        {QStringLiteral("contractTerminationDate"), QStringLiteral("TEXT"), &F::contractTerminationDate},
        {QStringLiteral("contractAdditionalInfo"), QStringLiteral("TEXT"), &F::contractAdditionalInfo},
        {QStringLiteral("clientResponsiblePerson"), QStringLiteral("TEXT"), &F::clientResponsiblePerson},
        {QStringLiteral("contractType"), QStringLiteral("TEXT"), &F::contractType},
    });
    return definition;
}

namespace {

// Every field both copies take from the server record.
void copySynchronised(ProjectEntity& p, const SyncProjectEntity& s)
{
    p.title = s.title;
    p.street = s.street;
    p.house = s.house;
    p.housing = s.housing;
    p.flat = s.flat;
    p.entrance = s.entrance;
    p.floor = s.floor;
    p.lift = s.lift;
    p.clientInn = s.clientInn;
    p.clientKpp = s.clientKpp;
    p.clientOgrn = s.clientOgrn;
    p.clientAddress = s.clientAddress;
    p.clientBank = s.clientBank;
    p.clientPayment = s.clientPayment;
    p.clientCorr = s.clientCorr;
    p.clientBik = s.clientBik;
    p.clientResponsiblePerson = s.clientResponsiblePerson;
    p.clientName = s.clientName;
    p.clientPhone = s.clientPhone;
    p.clientEmail = s.clientEmail;
    p.percent = s.percent;
    p.percentExec = s.percentExec;
    p.percentMaterial = s.percentMaterial;
    p.boostCoefficient = s.boostCoefficient;
    p.contractNum = s.contractNum;
    p.contractDate = s.contractDate;
    p.contractTerm = s.contractTerm;
    p.contractDayType = s.contractDayType;
    p.contractPrepayment1 = s.contractPrepayment1;
    p.contractPrepayment2 = s.contractPrepayment2;
    p.contractPrepayment3 = s.contractPrepayment3;
    p.contractTerminationDate = s.contractTerminationDate;
    p.contractAdditionalInfo = s.contractAdditionalInfo;
    p.workCount = s.workCount;
    p.materialCount = s.materialCount;
    p.workSum = s.workSum;
    p.materialSum = s.materialSum;
    p.projectSquare = s.projectSquare;
    p.projectSum = s.projectSum;
    p.status = s.status;
    p.uuid = s.uuid;
    p.version = s.version;
}

} // namespace

void ProjectEntity::save()
{
    version = version + 1;
    isEdited = 1;
    UuidGenerator::ensure(uuid);
    dateUpdate = DateTimeValue::now();
}

ProjectEntity ProjectEntity::createFromSync(const SyncProjectEntity& sync)
{
    const std::optional<DateTimeValue> created = dateTimeFromText(sync.dateCreate);
    const std::optional<DateTimeValue> updated = dateTimeFromText(sync.dateUpdate);
    ProjectEntity p;
    copySynchronised(p, sync);
    p.isDemo = 0;
    p.hasContract = 0;
    p.passportSeries = QString();
    p.passportNumber = QString();
    p.passportIssued = QString();
    p.passportDate = QString();
    p.passportCode = QString();
    p.dateCreate = created;
    p.photo = QString();
    p.dateUpdate = updated;
    p.isEdited = 0;
    return p;
}

void ProjectEntity::updateFromSync(const SyncProjectEntity& sync)
{
    const std::optional<DateTimeValue> updated = dateTimeFromText(sync.dateUpdate);
    copySynchronised(*this, sync);
    dateUpdate = updated;
    isEdited = 0;
}

QString ProjectEntity::getPhotoShortName() const
{
    return PhotoFile::shortName(photo);
}

QCoro::Task<QString> ProjectEntity::getPhotoPath() const
{
    return PhotoFile::existingPath(photo);
}

QCoro::Task<QString> ProjectEntity::getPhotoNewPath() const
{
    return PhotoFile::newPath(photo);
}

QString ProjectEntity::getClientResponsiblePersonShortName() const
{
    if (!clientResponsiblePerson || clientResponsiblePerson->isEmpty())
        return {};
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList words = clientResponsiblePerson->trimmed().split(whitespace, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    if (words.size() == 1)
        return words[0];
    if (words.size() == 2)
        return words[0] + QLatin1Char(' ') + words[1].left(1) + QLatin1Char('.');
    return words[0] + QLatin1Char(' ') + words[1].left(1) + QStringLiteral(". ") + words[2].left(1) + QLatin1Char('.');
}
