/*
 * Defines the Project table and keeps a project's values in step with local edits and the server.
 * A local change goes through save(), which raises the version and sets isEdited; a server record
 * goes through createFromSync() or updateFromSync(), which clear isEdited. These methods fill in
 * the object only, so the caller still has to store the row. The remaining methods derive a photo
 * name, photo paths and a short form of the client's responsible person.
 */
#include "domain/entities/project_entity.h"

#include "domain/entities/http_entities/sync_project_entity.h"
#include "ground/photo_file.h"
#include "ground/uuid_generator.h"

#include <QRegularExpression>

template class RecordDefinition<ProjectFields>;

const RecordDefinition<ProjectFields>& ProjectFields::definition()
{
    using F = ProjectFields;
    // Each entry ties a column name and its SQL declaration to a member, so the table and
    // ProjectFields must change together. The Wire numbers do not follow the column order:
    // clientName is the seventh column but carries 17, and no number occurs twice. Several entries
    // without one, such as photo and the passport columns, are set by hand in createFromSync().
    // QVariant() holds no value at all, unlike 0 or 0.0.
    static const RecordDefinition<F> definition(QStringLiteral("Project"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id},
            {"title", "TEXT", &F::title, QString(), Wire {0}},
            {"street", "TEXT", &F::street, QString(), Wire {1}},
            {"house", "TEXT", &F::house, QString(), Wire {2}},
            {"housing", "TEXT", &F::housing, QString(), Wire {3}},
            {"flat", "TEXT", &F::flat, QString(), Wire {4}},
            {"clientName", "TEXT", &F::clientName, QString(), Wire {17}},
            {"clientPhone", "TEXT", &F::clientPhone, QString(), Wire {18}},
            {"clientEmail", "TEXT", &F::clientEmail, QString(), Wire {19}},
            {"entrance", "INTEGER", &F::entrance, 0, Wire {5}},
            {"floor", "INTEGER", &F::floor, 0, Wire {6}},
            {"lift", "INTEGER", &F::lift, 0, Wire {7}},
            {"percent", "INTEGER", &F::percent, 0, Wire {21}},
            {"dateCreate", "DATE", &F::dateCreate, {}, kAbsentIsNow},
            {"uuid", "TEXT", &F::uuid, QString(), Wire {34}},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"isDemo", "INT", &F::isDemo, 0},
            {"contractNum", "TEXT", &F::contractNum, QString(), Wire {25}},
            {"contractDate", "TEXT", &F::contractDate, QString(), Wire {26}},
            {"percentExec", "INTEGER", &F::percentExec, 0, Wire {22}},
            {"workCount", "LONG", &F::workCount, 0, Wire {37}},
            {"workSum", "REAL", &F::workSum, 0.0, Wire {39}},
            {"materialCount", "LONG", &F::materialCount, 0, Wire {38}},
            {"materialSum", "REAL", &F::materialSum, 0.0, Wire {40}},
            {"projectSquare", "REAL", &F::projectSquare, 0.0, Wire {41}},
            {"projectSum", "REAL", &F::projectSum, 0.0, Wire {42}},
            {"status", "LONG", &F::status, 0, Wire {43}},
            {"percentMaterial", "INTEGER", &F::percentMaterial, 0, Wire {23}},
            {"boostCoefficient", "INTEGER", &F::boostCoefficient, 0, Wire {24}},
            {"photo", "TEXT", &F::photo, QString()},
            {"version", "INTEGER DEFAULT 1", &F::version, 1, Wire {35}},
            {"isEdited", "INTEGER DEFAULT 0", &F::isEdited, 0},
            {"hasContract", "INTEGER DEFAULT 0", &F::hasContract, 0},
            {"passportSeries", "TEXT", &F::passportSeries, QString()},
            {"passportNumber", "TEXT", &F::passportNumber, QString()},
            {"passportIssued", "TEXT", &F::passportIssued, QString()},
            {"passportDate", "TEXT", &F::passportDate, QString()},
            {"passportCode", "TEXT", &F::passportCode, QString()},
            {"contractTerm", "TEXT", &F::contractTerm, QVariant(), Wire {27}},
            {"contractDayType", "TEXT", &F::contractDayType, QVariant(), Wire {28}},
            {"clientInn", "TEXT", &F::clientInn, QVariant(), Wire {8}},
            {"clientKpp", "TEXT", &F::clientKpp, QVariant(), Wire {9}},
            {"clientOgrn", "TEXT", &F::clientOgrn, QVariant(), Wire {10}},
            {"clientAddress", "TEXT", &F::clientAddress, QVariant(), Wire {11}},
            {"clientBank", "TEXT", &F::clientBank, QVariant(), Wire {12}},
            {"clientPayment", "TEXT", &F::clientPayment, QVariant(), Wire {13}},
            {"clientCorr", "TEXT", &F::clientCorr, QVariant(), Wire {14}},
            {"clientBik", "TEXT", &F::clientBik, QVariant(), Wire {15}},
            {"contractPrepayment1", "TEXT", &F::contractPrepayment1, QVariant(), Wire {29}},
            {"contractPrepayment2", "TEXT", &F::contractPrepayment2, QVariant(), Wire {30}},
            {"contractPrepayment3", "TEXT", &F::contractPrepayment3, QVariant(), Wire {31}},
            {"contractTerminationDate", "TEXT", &F::contractTerminationDate, QVariant(), Wire {32}},
            {"contractAdditionalInfo", "TEXT", &F::contractAdditionalInfo, QVariant(), Wire {33}},
            {"clientResponsiblePerson", "TEXT", &F::clientResponsiblePerson, QVariant(), Wire {16}},
            {"contractType", "TEXT", &F::contractType},
        });
    return definition;
}

void ProjectEntity::save()
{
    // Counts every save, even one that changes nothing else: version 3 becomes 4.
    version = version + 1;
    isEdited = 1;
    // The uuid is made only when missing or empty, so saving again keeps the project's identity.
    UuidGenerator::ensure(uuid);
    dateUpdate = DateTimeValue::now();
}

ProjectEntity ProjectEntity::createFromSync(const SyncProjectEntity& sync)
{
    // Both dates arrive as text and have no Wire number, so they are parsed here and assigned
    // apart from copyWire().
    const std::optional<DateTimeValue> created = dateTimeFromText(sync.dateCreate);
    const std::optional<DateTimeValue> updated = dateTimeFromText(sync.dateUpdate);
    ProjectEntity p;
    definition().copyWire(p, sync, true);
    // These local values have no Wire number; a new project gets definite zeros and empty texts
    // instead of whatever the fresh object held.
    p.isDemo = 0;
    p.hasContract = 0;
    p.passportSeries = QString();
    p.passportNumber = QString();
    p.passportIssued = QString();
    p.passportDate = QString();
    p.passportCode = QString();
    // The server's creation date is taken only here; updateFromSync() does not read it.
    p.dateCreate = created;
    p.photo = QString();
    p.dateUpdate = updated;
    p.isEdited = 0;
    return p;
}

void ProjectEntity::updateFromSync(const SyncProjectEntity& sync)
{
    const std::optional<DateTimeValue> updated = dateTimeFromText(sync.dateUpdate);
    definition().copyWire(*this, sync);
    // Assigned even when absent: a server record whose text gives no date clears the local
    // dateUpdate.
    dateUpdate = updated;
    isEdited = 0;
}

QString ProjectEntity::getPhotoShortName() const
{
    return PhotoFile::shortName(photo);
}

QCoro::Task<QString> ProjectEntity::getPhotoPath() const
{
    // The task is handed on without co_await, so the caller must await it to get the path.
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
    // Static, so the pattern is set up once and reused by later calls.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList words = clientResponsiblePerson->trimmed().split(whitespace, Qt::SkipEmptyParts);
    // A text of spaces only passes the isEmpty() test above and ends here with no words.
    if (words.isEmpty())
        return {};
    if (words.size() == 1)
        return words[0];
    if (words.size() == 2)
        return words[0] + QLatin1Char(' ') + words[1].left(1) + QLatin1Char('.');
    // "Surname Name Patronymic" becomes "Surname N. P."; a fourth word and later ones are dropped.
    return words[0] + QLatin1Char(' ') + words[1].left(1) + QStringLiteral(". ") + words[2].left(1) + QLatin1Char('.');
}
