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
        {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id},
        {"title", "TEXT", &F::title, QString()},
        {"street", "TEXT", &F::street, QString()},
        {"house", "TEXT", &F::house, QString()},
        {"housing", "TEXT", &F::housing, QString()},
        {"flat", "TEXT", &F::flat, QString()},
        {"clientName", "TEXT", &F::clientName, QString()},
        {"clientPhone", "TEXT", &F::clientPhone, QString()},
        {"clientEmail", "TEXT", &F::clientEmail, QString()},
        {"entrance", "INTEGER", &F::entrance, 0},
        {"floor", "INTEGER", &F::floor, 0},
        {"lift", "INTEGER", &F::lift, 0},
        {"percent", "INTEGER", &F::percent, 0},
        {"dateCreate", "DATE", &F::dateCreate, {}, kAbsentIsNow},
        {"uuid", "TEXT", &F::uuid, QString()},
        {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
        {"isDemo", "INT", &F::isDemo, 0},
        {"contractNum", "TEXT", &F::contractNum, QString()},
        {"contractDate", "TEXT", &F::contractDate, QString()},
        {"percentExec", "INTEGER", &F::percentExec, 0},
        {"workCount", "LONG", &F::workCount, 0},
        {"workSum", "REAL", &F::workSum, 0.0},
        {"materialCount", "LONG", &F::materialCount, 0},
        {"materialSum", "REAL", &F::materialSum, 0.0},
        {"projectSquare", "REAL", &F::projectSquare, 0.0},
        {"projectSum", "REAL", &F::projectSum, 0.0},
        {"status", "LONG", &F::status, 0},
        {"percentMaterial", "INTEGER", &F::percentMaterial, 0},
        {"boostCoefficient", "INTEGER", &F::boostCoefficient, 0},
        {"photo", "TEXT", &F::photo, QString()},
        {"version", "INTEGER DEFAULT 1", &F::version, 1},
        {"isEdited", "INTEGER DEFAULT 0", &F::isEdited, 0},
        {"hasContract", "INTEGER DEFAULT 0", &F::hasContract, 0},
        {"passportSeries", "TEXT", &F::passportSeries, QString()},
        {"passportNumber", "TEXT", &F::passportNumber, QString()},
        {"passportIssued", "TEXT", &F::passportIssued, QString()},
        {"passportDate", "TEXT", &F::passportDate, QString()},
        {"passportCode", "TEXT", &F::passportCode, QString()},
        {"contractTerm", "TEXT", &F::contractTerm},
        {"contractDayType", "TEXT", &F::contractDayType},
        {"clientInn", "TEXT", &F::clientInn},
        {"clientKpp", "TEXT", &F::clientKpp},
        {"clientOgrn", "TEXT", &F::clientOgrn},
        {"clientAddress", "TEXT", &F::clientAddress},
        {"clientBank", "TEXT", &F::clientBank},
        {"clientPayment", "TEXT", &F::clientPayment},
        {"clientCorr", "TEXT", &F::clientCorr},
        {"clientBik", "TEXT", &F::clientBik},
        {"contractPrepayment1", "TEXT", &F::contractPrepayment1},
        {"contractPrepayment2", "TEXT", &F::contractPrepayment2},
        {"contractPrepayment3", "TEXT", &F::contractPrepayment3},
        {"contractTerminationDate", "TEXT", &F::contractTerminationDate},
        {"contractAdditionalInfo", "TEXT", &F::contractAdditionalInfo},
        {"clientResponsiblePerson", "TEXT", &F::clientResponsiblePerson},
        {"contractType", "TEXT", &F::contractType},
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
