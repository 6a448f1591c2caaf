/*
 * Merges a page of server records into the local database: first the deletions, one database job
 * for each, then the projects in one job and one transaction with a savepoint for each project. A
 * project goes in as its own row, its rooms with their children, the invoices and acts, then
 * incomes and expenses. A local edit the server's copy would overwrite is first kept in a copy of
 * the project. Picture files lie outside the transaction, so their paths travel in journals: new
 * files are removed after a rollback, replaced ones after the commit.
 */
#include "data/internet_storage_impl/helpers_sync/sync_projects.h"

#include "data/dao/connection_records.h"
#include "data/dao/project_sync_dao.h"
#include "data/dao/project_tree_dao.h"
#include "data/dao/sync_base_dao.h"
#include "data/internet_storage_impl/helpers_sync/sync_picture.h"
#include "data/internet_storage_impl/helpers_sync/sync_setting_works.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"
#include "domain/entities/account_entity.h"
#include "domain/entities/applicability_entity.h"
#include "domain/entities/complex_entity.h"
#include "domain/entities/expense_entity.h"
#include "domain/entities/finance_types.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/income_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/report_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "domain/entities/work_entity.h"
#include "ground/dev_log.h"
#include "ground/photo_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <sqlite3.h>

#include <typeinfo>

namespace {
const QString kSyncProjectsTag = QStringLiteral("SyncProjects");

void logLine(const QString& text)
{
    devLog(kSyncProjectsTag, text);
}

using ConnectionRecords::byUuid;
using ConnectionRecords::idValue;
using ConnectionRecords::insertFields;
using ConnectionRecords::readFields;
using ConnectionRecords::updateFields;
using ConnectionRecords::uuidForms;

// The row whose uuid is exactly this one (incomes and expenses).
template <typename Fields>
std::optional<Fields> byExactUuid(Connection& c, const QString& uuid)
{
    return ConnectionRecords::first<Fields>(c, QStringLiteral(" WHERE uuid = ?"), {uuid});
}

// Two missing or empty uuids do not count as equal. A local row without a uuid therefore matches
// nothing from the server and stays among the leftovers of a merge.
bool sameUuid(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a && b && !a->isEmpty() && a->compare(*b, Qt::CaseInsensitive) == 0;
}

// Photo files written for the project being merged, and those they replace: the
// new ones go when the merge is undone, the old ones once it is stored.
struct PhotoJournal {
    QStringList written;
    QStringList replaced;
};

// Takes hex digits grouped 8-4-4-4-12 in either case; the form with braces does not match. Callers
// use it before a uuid becomes part of a file name.
bool isPlainUuid(const QString& uuid)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return form.match(uuid).hasMatch();
}

// Stores the server's picture of a record whose stored picture name is `photo`:
// gives the new name, or none when the name stays. `stem` names the file before its
// extension; it is built only from a uuid of the plain form.
std::optional<QString> mergePhoto(const std::optional<QString>& serverText, const QString& photo, const QString& uuid,
    const QString& suffix, const QString& folder, PhotoJournal& journal)
{
    // An absent or empty picture leaves the stored name alone: this step replaces a picture but
    // does not clear one.
    if (!serverText || serverText->isEmpty())
        return std::nullopt;
    if (!isPlainUuid(uuid)) {
        logLine(QStringLiteral("sync: фото не сохранено, uuid не подходит для имени файла: ") + uuid);
        return std::nullopt;
    }
    const QString shortName = PhotoFile::safeShortName(photo);
    const QString currentPath = shortName.isEmpty() ? QString() : QDir(folder).filePath(shortName);
    // A name whose file is gone is passed on as no picture, so the server's copy is decoded and
    // stored again.
    const auto incoming = SyncPicture::incoming(*serverText, QFile::exists(currentPath) ? currentPath : QString());
    if (!incoming)
        return std::nullopt;
    // For a project the suffix is its version, giving "<uuid> - 7.png" at version 7; for a room it
    // is a time stamp in milliseconds.
    const QString name = uuid + QStringLiteral(" - ") + suffix + QLatin1Char('.') + incoming->extension;
    const QString path = QDir(folder).filePath(name);
    // Writing here would replace the file the stored row names, and a rollback of the database
    // could not bring its old bytes back.
    if (path == currentPath) {
        logLine(QStringLiteral("sync: фото не заменено (то же имя файла): ") + name);
        return std::nullopt;
    }
    QDir().mkpath(folder);
    // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves no
    // half picture under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(incoming->bytes) != incoming->bytes.size() || !file.commit()) {
        logLine(QStringLiteral("sync: фото не записано: ") + name);
        // PageNotStored counts as a refusal by the storage, so in a page merge it ends the whole
        // page and not just this project.
        throw PageNotStored(QStringLiteral("sync: фото не записано: %1: %2").arg(name, file.errorString()),
            file.error() == QFileDevice::ResourceError, path, incoming->bytes.size());
    }
    journal.written << path;
    // The old file is only noted here. Until the commit the stored row still names it, and a
    // rollback must find it in place.
    if (!currentPath.isEmpty() && QFile::exists(currentPath))
        journal.replaced << currentPath;
    return name;
}

// Upserts the server's rows of one kind below a room and removes the room's rows of
// that kind the list does not hold. `link` sets the parent ids and links of a row.
template <typename Entity, typename Wire, typename Link>
void mergeChildren(Connection& c, qint64 roomId, const std::optional<std::vector<Wire>>& list, Link link)
{
    using Fields = typename Entity::Fields;
    // Starts as the room's rows of this kind and shrinks by each uuid the server sends; what
    // remains is deleted. With no list at all nothing is taken out, so the effect is that of an
    // empty list: the room loses its rows of this kind. Documents and finance differ, there a
    // missing list changes nothing.
    QList<Fields> local = readFields<Fields>(c, QStringLiteral(" WHERE room = ? ORDER BY id"), {idValue(roomId)});
    if (list) {
        for (const Wire& wire : *list) {
            // The search goes by uuid alone, not by room. A row found under another room is
            // updated, and `link` is told it was not created, so the callers' links do not set the
            // room again.
            const std::optional<Fields> found = byUuid<Fields>(c, wire.uuid);
            if (!found) {
                Entity row = Entity::createFromSync(wire);
                link(row, wire, true);
                insertFields<Fields>(c, row);
            } else {
                Entity row {*found};
                Fields::definition().copyWire(row, wire);
                row.dateUpdate = dateTimeFromText(wire.dateUpdate);
                link(row, wire, false);
                updateFields<Fields>(c, row, row.id);
            }
            local.removeIf([&](const Fields& f) { return sameUuid(f.uuid, wire.uuid); });
        }
    }
    // Each instantiation of the template has a static of its own, so the table name of one entity
    // type does not leak into another's statement.
    static const QString remove = QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(Fields::definition().table());
    for (const Fields& left : local)
        c.execute(remove, {idValue(left.id.value_or(0))});
}

// Gives the local id of a catalogue record, or none when the uuid is missing or no row has it. The
// callers then leave the link of the row as it is, so an unknown catalogue record does not wipe an
// earlier link.
std::optional<qint64> catalogueId(Connection& c, const QString& table, const std::optional<QString>& uuid)
{
    if (!uuid || uuid->isEmpty())
        return std::nullopt;
    // The three placeholders must match the number of values uuidForms gives. The table name is
    // put into the text because SQL cannot bind names; it must come from the code, not from the
    // server.
    const SqlRows rows
        = c.query(QStringLiteral("SELECT id FROM \"%1\" WHERE uuid IN (?, ?, ?) LIMIT 1").arg(table), uuidForms(*uuid));
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(QStringLiteral("id")).toLongLong();
}

// Merges one room and its five kinds of children. It needs the project's row to be stored already,
// because a new room takes the project's local id.
void syncRoom(Connection& c, const SyncRoomEntity& wire, const ProjectEntity& project, const QString& folder,
    PhotoJournal& journal)
{
    const std::optional<RoomFields> found = byUuid<RoomFields>(c, wire.uuid);
    RoomEntity room;
    if (!found) {
        room = RoomEntity::createFromSync(wire);
        room.project = project.id;
    } else {
        room = RoomEntity(*found);
        room.updateFromSync(wire);
    }
    // The time makes a new name for a replacement picture, so the file in use is not written over.
    // The uuid in front keeps rooms apart that are merged in the same millisecond.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    if (auto name = mergePhoto(wire.photo, room.photo, room.uuid.value_or(QString()), stamp, folder, journal))
        room.photo = *name;
    // The picture name is settled before this write, so one statement stores the row. The id must
    // be known afterwards, as the children are read and linked by it.
    if (room.id)
        updateFields<RoomFields>(c, room, room.id);
    else
        room.id = insertFields<RoomFields>(c, room);
    const qint64 roomId = *room.id;

    mergeChildren<ApplicabilityEntity>(c, roomId, wire.workApplicabilities,
        [roomId](ApplicabilityEntity& row, const SyncWorkApplicabilityEntity&, bool created) {
            if (created)
                row.room = roomId;
        });
    mergeChildren<WorkEntity>(
        c, roomId, wire.works, [&c, roomId](WorkEntity& row, const SyncWorkEntity& w, bool created) {
            if (created)
                row.room = roomId;
            // The server names the catalogue record by uuid while the local row links by id, hence
            // the lookup. The work keeps its present link when the record is not found.
            if (const auto id
                = catalogueId(c, QStringLiteral("SettingWork"), w.settingWork ? w.settingWork->uuid : std::nullopt))
                row.settingWork = *id;
        });
    mergeChildren<MaterialEntity>(c, roomId, wire.materials,
        [&c, roomId, &project](MaterialEntity& row, const SyncMaterialEntity& m, bool created) {
            // A material carries the project's id beside the room's, so both are set when it is
            // created.
            if (created) {
                row.room = roomId;
                row.project = project.id;
            }
            if (const auto id = catalogueId(
                    c, QStringLiteral("SettingMaterial"), m.settingMaterial ? m.settingMaterial->uuid : std::nullopt))
                row.settingMaterial = *id;
        });
    mergeChildren<ComplexEntity>(
        c, roomId, wire.complex, [roomId](ComplexEntity& row, const SyncComplexEntity&, bool created) {
            if (created)
                row.room = roomId;
        });
    mergeChildren<HoleEntity>(c, roomId, wire.hole, [roomId](HoleEntity& row, const SyncHoleEntity&, bool created) {
        if (created)
            row.room = roomId;
    });
}

// Invoices or acts: the server's copy always wins; the project's others go, their
// lines detached first (`detach` clears the links that name the removed uuid).
template <typename Entity, typename Wire>
void mergeDocuments(Connection& c, const QString& projectUUID,
    const std::optional<std::vector<std::optional<Wire>>>& list, const QStringList& detach)
{
    using Fields = typename Entity::Fields;
    // A missing list means the server said nothing about these documents, and nothing changes. An
    // empty list removes the project's documents that have a uuid.
    if (!list)
        return;
    QList<Fields> local = readFields<Fields>(c, QStringLiteral(" WHERE projectUUID = ? ORDER BY id"), {projectUUID});
    for (const std::optional<Wire>& wire : *list) {
        if (!wire)
            continue;
        const std::optional<Fields> found = byUuid<Fields>(c, wire->uuid);
        if (!found) {
            insertFields<Fields>(c, Entity::createFromSync(*wire));
        } else {
            Entity row {*found};
            row.updateFromSync(*wire);
            updateFields<Fields>(c, row, row.id);
        }
        // A document that came without its project's uuid belongs to the project it
        // came in: otherwise no list of that project would show it.
        static const QString link
            = QStringLiteral("UPDATE \"%1\" SET projectUUID = ? WHERE uuid = ? AND ifnull(projectUUID, '') = ''")
                  .arg(Fields::definition().table());
        c.execute(link, {projectUUID, wire->uuid.value_or(QString())});
        local.removeIf([&](const Fields& f) { return sameUuid(f.uuid, wire->uuid); });
    }
    static const QString remove = QStringLiteral("DELETE FROM \"%1\" WHERE uuid = ?").arg(Fields::definition().table());
    for (const Fields& left : local) {
        // The statements below find rows by uuid. With an empty one the detaching updates would
        // match lines that belong to no document at all, so such a document is left in place.
        if (!left.uuid || left.uuid->isEmpty())
            continue;
        for (const QString& sql : detach)
            c.execute(sql, {*left.uuid});
        c.execute(remove, {*left.uuid});
    }
}

// Tries the server's text, then the fallback, then the present time. For the creation date the
// stored value is the fallback; for the update date there is none, so unreadable text gives the
// time of the merge.
DateTimeValue parsedOr(const std::optional<QString>& text, const std::optional<DateTimeValue>& fallback)
{
    if (auto parsed = dateTimeFromText(text))
        return *parsed;
    return fallback ? *fallback : DateTimeValue::now();
}

// Incomes or expenses, when the server's copy holds the list: each is taken unless
// the local one carries a newer edit; the project's others go unless edited here.
template <typename Fields, typename Wire, typename Fill>
void mergeFinance(
    Connection& c, const ProjectEntity& project, const std::optional<std::vector<std::optional<Wire>>>& list, Fill fill)
{
    // As with documents, a missing list changes nothing, while an empty one removes the project's
    // unedited rows that have a uuid.
    if (!list)
        return;
    QList<Fields> local = readFields<Fields>(c, QStringLiteral(" WHERE projectUUID = ?"), {project.uuid});
    for (const std::optional<Wire>& wire : *list) {
        if (!wire || !wire->uuid || wire->uuid->isEmpty())
            continue;
        const std::optional<Fields> found = byExactUuid<Fields>(c, *wire->uuid);
        // Done before the test for staleness: a row the server knows is no leftover, even when its
        // local version is kept. The comparison is exact, in step with the lookup above.
        local.removeIf([&](const Fields& f) { return f.uuid == wire->uuid; });
        // Skipping leaves the whole local row with its edit mark. With a local edit at 12:00:05 a
        // server time of 12:00:05 is skipped and one of 12:00:06 is taken.
        if (found && SyncProjects::_serverCopyIsStale(found->isEdited.value_or(0), found->dateUpdate, wire->dateUpdate))
            continue;
        // Starting from the stored row keeps its id for the update below; a new row starts from
        // default fields.
        Fields row = found.value_or(Fields {});
        row.uuid = wire->uuid;
        row.projectUUID = project.uuid;
        row.date = dateTimeFromText(wire->date);
        row.comment = wire->comment;
        row.dateCreate = parsedOr(wire->dateCreate, row.dateCreate);
        row.dateUpdate = parsedOr(wire->dateUpdate, std::nullopt);
        // A missing or unknown payment method becomes cash.
        row.paymentMethod
            = FinanceTypes::indexOf(FinanceTypes::paymentMethodAt(wire->paymentMethod).value_or(PaymentMethod::cash));
        fill(row, *wire);
        // The row now equals the server's copy. With the mark left on, later merges would defend
        // an edit that no longer exists, and a removal on the server would not reach this row.
        row.isEdited = 0;
        if (found)
            updateFields<Fields>(c, row, row.id);
        else
            insertFields<Fields>(c, row);
    }
    static const QString remove = QStringLiteral("DELETE FROM \"%1\" WHERE uuid = ?").arg(Fields::definition().table());
    // A row edited here outlives its absence from the server's list, as the server may not have
    // received it yet.
    for (const Fields& left : local)
        if (left.uuid && !left.uuid->isEmpty() && left.isEdited.value_or(0) == 0)
            c.execute(remove, {*left.uuid});
}

void fillIncome(IncomeFields& row, const SyncIncomeEntity& wire)
{
    const IncomeSourceType source = FinanceTypes::incomeSourceTypeAt(wire.sourceType).value_or(IncomeSourceType::other);
    row.sourceType = FinanceTypes::indexOf(source);
    // A missing group is derived from the source type, whereas a group that is present but unknown
    // becomes `other`. An unknown source type has become `other` before this, so the default is
    // always taken from a valid value.
    row.groupType = FinanceTypes::indexOf(wire.groupType
            ? FinanceTypes::financeGroupAt(wire.groupType).value_or(FinanceGroup::other)
            : FinanceTypes::defaultGroup(source));
    row.sum = wire.sum.value_or(0.0);
    row.paidSum = wire.paidSum.value_or(0.0);
    row.paidDate = dateTimeFromText(wire.paidDate);
    row.status = FinanceTypes::indexOf(FinanceTypes::incomeStatusAt(wire.status).value_or(IncomeStatus::expected));
    row.accountUUID = wire.accountUUID;
    row.reportUUID = wire.reportUUID;
}

void fillExpense(ExpenseFields& row, const SyncExpenseEntity& wire)
{
    const ExpenseCategory category = FinanceTypes::expenseCategoryAt(wire.category).value_or(ExpenseCategory::other);
    row.category = FinanceTypes::indexOf(category);
    // The same rule as for incomes, with the category deciding the default group.
    row.groupType = FinanceTypes::indexOf(wire.groupType
            ? FinanceTypes::financeGroupAt(wire.groupType).value_or(FinanceGroup::other)
            : FinanceTypes::defaultGroup(category));
    row.contractor = wire.contractor;
    row.sum = wire.sum.value_or(0.0);
    // Stored as 0 or 1: a missing value gives 0, and 5 would give 1.
    row.paid = wire.paid.value_or(0) != 0 ? 1 : 0;
    row.photoPath = wire.photoPath;
    row.roomUUID = wire.roomUUID;
}

// The results are not looked at, so a path whose file is already gone does not stop the rest.
void removeFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        QFile::remove(path);
}
} // namespace

SyncProjects::SyncProjects(
    DatabaseProvider& provider, ProjectsEntity page, QString documentsFolder, CopyTitle copyTitle)
    : m_provider(provider)
    , m_page(std::move(page))
    , m_documentsFolder(std::move(documentsFolder))
    , m_copyTitle(std::move(copyTitle))
{
}

bool SyncProjects::_serverCopyIsStale(
    qint64 isEdited, const std::optional<DateTimeValue>& local, const std::optional<QString>& server)
{
    // Without a local edit there is nothing to defend, and the server's copy is taken whatever the
    // dates say.
    if (isEdited == 0)
        return false;
    const std::optional<DateTimeValue> serverTime = dateTimeFromText(server);
    // When either time is missing or unreadable the order cannot be told, and the local edit is
    // kept. Equal times keep it as well, since the server's must be strictly later.
    if (!serverTime || !local)
        return true;
    return !(serverTime->microsSinceEpoch > local->microsSinceEpoch);
}

namespace {
// A picture of the kept copy as a file of its own, named `stem` and the source's
// extension, so that the server's picture replacing the source's removes nothing the
// copy shows. The source's name when there is no file to copy or it cannot be copied.
QString copiedPhoto(const QString& photo, const QString& stem, const QString& folder, PhotoJournal& journal)
{
    const QString shortName = PhotoFile::safeShortName(photo);
    // The part of the stem before the first " - " must be a uuid: "<uuid> - 0" passes and gives
    // that uuid as the checked part.
    if (shortName.isEmpty() || folder.isEmpty() || !isPlainUuid(stem.section(QStringLiteral(" - "), 0, 0)))
        return photo;
    const QString source = QDir(folder).filePath(shortName);
    if (!QFile::exists(source))
        return photo;
    const QString suffix = QFileInfo(shortName).suffix();
    const QString name = suffix.isEmpty() ? stem : stem + QLatin1Char('.') + suffix;
    const QString path = QDir(folder).filePath(name);
    // QFile::copy does not overwrite: with a file already under the new name it fails, and the
    // copy goes on showing the source's picture.
    if (!QFile::copy(source, path)) {
        logLine(QStringLiteral("sync: фото копии не записано: ") + name);
        return photo;
    }
    journal.written << path;
    return name;
}

// Keeps the local project, with its whole tree, as a new project before the server's
// copy overwrites it; gives the new project's title.
QString keepLocalCopy(Connection& c, const ProjectEntity& local, const QString& folder, PhotoJournal& journal,
    const SyncProjects::CopyTitle& copyTitle)
{
    // The id and uuid are cleared so that the copy shares neither with its source. The uuid,
    // version and update date used further down are those that stand after save(), so that call
    // has to precede the picture's name and the insert.
    ProjectEntity copy = local;
    copy.id.reset();
    copy.uuid = QString();
    copy.version = 0;
    copy.save();
    copy.dateCreate = copy.dateUpdate;
    const QString title = local.title.value_or(QString());
    copy.title = copyTitle ? copyTitle(title) : title;
    copy.photo
        = copiedPhoto(local.photo, copy.uuid + QStringLiteral(" - ") + QString::number(copy.version), folder, journal);
    // The project's row comes before its tree, because the copied tree is attached to the new id
    // and uuid.
    copy.id = insertFields<ProjectFields>(c, copy);
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    for (const qint64 roomId : ProjectTreeDao::copyProjectTree(c, local, *copy.id, copy.uuid)) {
        // The copied room still names the source's picture. It gets a file of its own, named by
        // the new room's uuid; the stamp is shared by the rooms of this copy.
        const SqlRows rows = c.query(QStringLiteral("SELECT uuid, photo FROM Room WHERE id = ?"), {idValue(roomId)});
        if (rows.empty())
            continue;
        const QString photo = rows.front().value(QStringLiteral("photo")).toString();
        const QString name = copiedPhoto(photo,
            rows.front().value(QStringLiteral("uuid")).toString() + QStringLiteral(" - ") + stamp, folder, journal);
        // An unchanged name means there was no file to copy or copying failed, and the row needs
        // no update.
        if (name != photo)
            c.execute(QStringLiteral("UPDATE Room SET photo = ? WHERE id = ?"), {name, idValue(roomId)});
    }
    logLine(QStringLiteral("sync: правка проекта ") + local.uuid + QStringLiteral(" сохранена в копии ") + copy.uuid);
    return *copy.title;
}

// A write the device's storage refused: a database failure other than a record
// breaking a rule of the schema, or a picture file that could not be written.
bool storageRefused(const std::exception& error)
{
    if (dynamic_cast<const PageNotStored*>(&error))
        return true;
    // A broken constraint is the fault of one record, so other projects can still be stored. Other
    // database errors count as the storage's own.
    const auto* db = dynamic_cast<const DbError*>(&error);
    return db && !db->isConstraint();
}

bool diskFull(const std::exception& error)
{
    if (const auto* page = dynamic_cast<const PageNotStored*>(&error))
        return page->diskFull();
    const auto* db = dynamic_cast<const DbError*>(&error);
    // SQLite keeps the primary result code in the low 8 bits of an extended code, so the mask also
    // recognises extended forms of SQLITE_FULL.
    return db && (db->code() & 0xff) == SQLITE_FULL;
}

// One project's merge on a connection inside a transaction. `keptCopy` gets the
// title of the copy that keeps a local edit, when one is made.
SyncProjects::Outcome mergeProject(Connection& c, const SyncProjectEntity& wire, const QString& documentsFolder,
    PhotoJournal& journal, const SyncProjects::CopyTitle& copyTitle, QString& keptCopy)
{
    using Outcome = SyncProjects::Outcome;
    Outcome outcome = Outcome::overwritten;
    const std::optional<ProjectFields> found = byUuid<ProjectFields>(c, wire.uuid);
    ProjectEntity project;
    if (!found) {
        // Inserted at once, before the picture is dealt with, because the rooms need the new id;
        // the update further down adds the picture's name.
        project = ProjectEntity::createFromSync(wire);
        project.id = insertFields<ProjectFields>(c, project);
        outcome = Outcome::created;
    } else {
        project = ProjectEntity(*found);
        if (project.isEdited > 0) {
            // An edit made here has not gone up. While the server's copy is still the
            // one the project was last level with, the edit goes up over it. When the
            // server's copy changed since (or that is not known), whatever the two
            // version numbers say, it stays the project and the edit is kept in a copy.
            if (SyncBaseDao::editGoesUpOver(c, SyncBaseDao::Kind::project, project.uuid, wire.version))
                return Outcome::kept;
            // Must precede updateFromSync and the merge of the rooms: it copies the tree from the
            // database, which at this point still holds the local edit.
            keptCopy = keepLocalCopy(c, project, documentsFolder, journal, copyTitle);
        }
        project.updateFromSync(wire);
    }
    // Not reached for a project that is kept, so its base stays the server version on which the
    // edit rests.
    ProjectSyncDao::setSyncBase(c, project.uuid, wire.version);
    // Runs after the server's fields are taken over, so the file is named by the version the
    // project has now.
    if (auto name = mergePhoto(
            wire.photo, project.photo, project.uuid, QString::number(project.version), documentsFolder, journal))
        project.photo = *name;
    updateFields<ProjectFields>(c, project, project.id);

    // A missing list leaves the rooms alone. With a list, local rooms it does not name are
    // deleted, also those without a uuid.
    if (wire.rooms) {
        QList<RoomFields> local
            = readFields<RoomFields>(c, QStringLiteral(" WHERE project = ? ORDER BY id"), {idValue(*project.id)});
        for (const std::optional<SyncRoomEntity>& room : *wire.rooms) {
            if (!room)
                continue;
            syncRoom(c, *room, project, documentsFolder, journal);
            local.removeIf([&](const RoomFields& f) { return sameUuid(f.uuid, room->uuid); });
        }
        for (const RoomFields& left : local)
            ProjectTreeDao::deleteRoom(c, left.id.value_or(0));
    }
    // Comes after the rooms, so that lines just written by the room step are detached too when
    // they name an invoice that is being removed.
    mergeDocuments<AccountEntity>(c, project.uuid, wire.accounts,
        {QStringLiteral("UPDATE Material SET account = 0, accountUUID = '' WHERE accountUUID = ?")});
    // A work can name an act in two separate links, and each needs clearing before the act goes.
    mergeDocuments<ReportEntity>(c, project.uuid, wire.reports,
        {QStringLiteral("UPDATE Work SET report = 0, reportUUID = '' WHERE reportUUID = ?"),
            QStringLiteral("UPDATE Work SET reportExec = 0, reportUUIDExec = '' WHERE reportUUIDExec = ?")});
    mergeFinance<IncomeFields>(c, project, wire.incomes, fillIncome);
    mergeFinance<ExpenseFields>(c, project, wire.expenses, fillExpense);
    return outcome;
}
} // namespace

// Merges one project in a transaction of its own. An error is passed on after the files written
// for it are removed; the title of a kept copy is not handed back.
SyncProjects::Outcome SyncProjects::syncProject(
    Connection& c, const SyncProjectEntity& wire, const QString& documentsFolder, const CopyTitle& copyTitle)
{
    PhotoJournal journal;
    Outcome outcome = Outcome::overwritten;
    QString keptCopy;
    try {
        outcome = c.transaction(
            [&](Connection& t) { return mergeProject(t, wire, documentsFolder, journal, copyTitle, keptCopy); });
    } catch (...) {
        removeFiles(journal.written);
        throw;
    }
    // Reached only once the transaction has returned, when no stored row depends on a rollback
    // that would need the old files.
    removeFiles(journal.replaced);
    return outcome;
}

// Merges a page so that one bad record costs one project: if the second of three breaks a
// constraint, the first and third are stored and the second is returned with its error. A refusal
// by the storage undoes all three.
QList<SyncProjects::Merged> SyncProjects::syncProjects(Connection& c, const std::vector<SyncProjectEntity>& projects,
    const QString& documentsFolder, const CopyTitle& copyTitle)
{
    QList<Merged> merged;
    QList<PhotoJournal> journals;
    try {
        const MemoryStatementJournals statementJournals(c);
        c.transaction([&](Connection& t) {
            for (const SyncProjectEntity& wire : projects) {
                PhotoJournal journal;
                Merged one;
                one.uuid = wire.uuid;
                t.exec(QStringLiteral("SAVEPOINT merge_project"));
                try {
                    one.outcome = mergeProject(t, wire, documentsFolder, journal, copyTitle, one.keptCopy);
                    t.exec(QStringLiteral("RELEASE merge_project"));
                    journals << journal;
                } catch (const std::exception& error) {
                    // The storage refused a write: the rest of the page would fare no
                    // better, and a page stored in part must not count as received.
                    journals << journal;
                    // The journal is already in the list at this point, so rethrowing lets the
                    // outer handlers remove this project's files together with those of the
                    // projects before it.
                    if (storageRefused(error))
                        throw;
                    // Taken out again, because the project is undone alone: its replaced files are
                    // still in use and must not be deleted after the commit.
                    journals.removeLast();
                    // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE
                    // after it closes it before the next project opens one of the same name.
                    t.exec(QStringLiteral("ROLLBACK TO merge_project"));
                    t.exec(QStringLiteral("RELEASE merge_project"));
                    removeFiles(journal.written);
                    // The copy was undone with the project, so its title must not be reported to
                    // the user as kept.
                    one.keptCopy.clear();
                    one.error = QString::fromUtf8(error.what());
                    one.errorType = QString::fromLatin1(typeid(error).name());
                }
                merged << one;
            }
        });
    } catch (const PageNotStored&) {
        for (const PhotoJournal& journal : journals)
            removeFiles(journal.written);
        throw;
    } catch (const std::exception& error) {
        // The whole transaction is undone here, a failed commit included, so the new files of the
        // projects that had succeeded go as well.
        for (const PhotoJournal& journal : journals)
            removeFiles(journal.written);
        // Database errors of the storage take the type that already stands for a page not
        // received, with the full disk told apart.
        if (storageRefused(error))
            throw PageNotStored(QString::fromUtf8(error.what()), diskFull(error));
        throw;
    }
    // Waits for the commit of the whole page, as a later project could still have undone the
    // earlier ones.
    for (const PhotoJournal& journal : journals)
        removeFiles(journal.replaced);
    return merged;
}

// Gives the title of the copy that keeps a local edit, or empty text when nothing was kept or the
// project is unknown here. It opens no transaction itself; syncDelete calls it inside one, so copy
// and deletion stand or fall together.
QString SyncProjects::deleteProject(
    Connection& c, const QString& uuid, const QString& documentsFolder, const CopyTitle& copyTitle)
{
    const auto found = byUuid<ProjectFields>(c, uuid);
    if (!found)
        return {};
    // An edit made here that has not gone up outlives the project in a copy.
    QString keptCopy;
    PhotoJournal journal;
    try {
        // The copy is made first, since it reads the tree that the next step deletes.
        if (found->isEdited > 0)
            keptCopy = keepLocalCopy(c, ProjectEntity(*found), documentsFolder, journal, copyTitle);
        ProjectTreeDao::deleteProject(c, *found->id, true);
    } catch (...) {
        removeFiles(journal.written);
        throw;
    }
    return keptCopy;
}

// Applies one deletion notice. The notice must have a uuid, which is read without a test; sync()
// passes over those that lack one. An unknown type is logged and changes nothing.
SyncProjects::KeptByDelete SyncProjects::syncDelete(
    Connection& c, const SyncSyncEntity& notice, const QString& documentsFolder, const CopyTitle& copyTitle)
{
    const QString type = notice.type.value_or(QString());
    const QString uuid = *notice.uuid;
    KeptByDelete kept;
    // A catalogue record edited here is kept as a copy, as a project is.
    SyncSettingWorks::Download download;
    download.copyTitle = copyTitle;
    if (type == QLatin1String("project_delete")) {
        const QString keptCopy
            = c.transaction([&](Connection& t) { return deleteProject(t, uuid, documentsFolder, copyTitle); });
        if (!keptCopy.isEmpty())
            kept.projects << keptCopy;
    } else if (type == QLatin1String("setting_work_delete")) {
        c.transaction([&](Connection& t) { SyncSettingWorks::deleteSettingWork(t, uuid, &download); });
    } else if (type == QLatin1String("setting_material_delete")) {
        c.transaction([&](Connection& t) { SyncSettingWorks::deleteSettingMaterial(t, uuid, &download); });
    } else {
        logLine(QStringLiteral("Неизвестный тип удаления: ") + type);
    }
    kept.works = download.keptCopies;
    kept.materials = download.keptMaterialCopies;
    return kept;
}

// Runs the deletions one after another and then the projects, and gathers what the caller has to
// know. It throws PageNotStored when the page must be asked for again; the notices applied before
// that stay applied.
QCoro::Task<SyncProjects::Result> SyncProjects::sync()
{
    Result result;
    if (m_page.deletes) {
        for (const std::optional<SyncSyncEntity>& notice : *m_page.deletes) {
            if (!notice || !notice->uuid)
                continue;
            const QString type = notice->type.value_or(QStringLiteral("null"));
            logLine(QStringLiteral("sync: удаление ") + type + QStringLiteral(", uuid=") + *notice->uuid);
            std::optional<PageNotStored> refused;
            try {
                // The job owns copies of the notice, the folder and the title function, so it does
                // not reach into this object while it runs.
                auto job = [entry = *notice, folder = m_documentsFolder, title = m_copyTitle](
                               Connection& c) { return syncDelete(c, entry, folder, title); };
                const KeptByDelete kept = co_await m_provider.run(std::move(job));
                result.keptCopies << kept.projects;
                result.keptWorkCopies << kept.works;
                result.keptMaterialCopies << kept.materials;
            } catch (const std::exception& error) {
                logLine(QStringLiteral("sync: ошибка при обработке удаления (type: ") + type
                    + QStringLiteral(", uuid: ") + *notice->uuid + QStringLiteral("): ")
                    + QString::fromUtf8(error.what()));
                logLine(QStringLiteral("Stack trace: ") + QString::fromLatin1(typeid(error).name()));
                // Other errors end with the log lines above, and the loop goes on to the next
                // notice.
                if (storageRefused(error))
                    refused = PageNotStored(QString::fromUtf8(error.what()), diskFull(error));
            }
            // A notice the storage could not apply must come again: the page is not received.
            if (refused)
                throw *refused;
            if (type == QLatin1String("project_delete"))
                result.removed << *notice->uuid;
        }
    }
    if (!m_page.projects)
        co_return result;
    // One transaction for the page, a savepoint for each project: a failing project
    // is undone alone, and the page costs one commit.
    std::vector<SyncProjectEntity> projects;
    for (const std::optional<SyncProjectEntity>& project : *m_page.projects)
        if (project)
            projects.push_back(*project);
    auto job = [projects = std::move(projects), folder = m_documentsFolder, title = m_copyTitle](
                   Connection& c) { return syncProjects(c, projects, folder, title); };
    QList<Merged> merged;
    std::optional<PageNotStored> refused;
    try {
        merged = co_await m_provider.run(std::move(job));
    } catch (const PageNotStored& error) {
        refused = error;
    } catch (const std::exception& error) {
        // Whatever else stops the page's job takes the same type, so the caller meets a single
        // kind of failure for a page of projects.
        refused = PageNotStored(QString::fromUtf8(error.what()), false);
    }
    if (refused) {
        logLine(
            QStringLiteral("sync: ошибка при синхронизации страницы проектов: ") + QString::fromUtf8(refused->what()));
        throw *refused;
    }
    // A project whose local edit stays is listed as merged but not as overwritten; a created or
    // replaced one is in both lists.
    for (const Merged& one : merged) {
        if (one.outcome) {
            result.merged << one.uuid;
            if (*one.outcome != Outcome::kept)
                result.overwritten << one.uuid;
            if (!one.keptCopy.isEmpty())
                result.keptCopies << one.keptCopy;
            continue;
        }
        // An entry without an outcome was undone alone. It appears in neither list, and the sync
        // still ends normally.
        logLine(QStringLiteral("sync: ошибка при синхронизации проекта (uuid: ") + one.uuid + QStringLiteral("): ")
            + one.error);
        logLine(QStringLiteral("Stack trace: ") + one.errorType);
    }
    co_return result;
}
