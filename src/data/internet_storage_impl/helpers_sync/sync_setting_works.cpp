/*
 * Merges the catalogue parts of a server download (stages, sections, materials, works with their
 * norms and group members) and the answers to uploads into the local database over one Connection.
 * Entries run in savepoints, so a bad one is undone alone, while a storage failure goes to the
 * caller, who must then undo the transaction. Rows match by uuid, works also by title; an unsent
 * edit either stays or is kept in a new record before the server's copy replaces it. The Download
 * handed down carries the job's shared state: the row index, the noted sync bases, the works
 * already matched or created and the titles of kept copies.
 */
#include "data/internet_storage_impl/helpers_sync/sync_setting_works.h"

#include "data/dao/connection_records.h"
#include "data/dao/setting_work_catalogue_dao.h"
#include "data/dao/settings_applicability_dao.h"
#include "data/dao/sync_base_dao.h"
#include "data/internet_storage_impl/helpers_sync/sync_projects.h"
#include "data/sqlite/connection.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/setting_applicability_entity.h"
#include "ground/date_time_value.h"
#include "ground/dev_log.h"
#include "ground/uuid_generator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <tuple>
#include <typeinfo>

namespace {
const QString kSyncSettingWorksTag = QStringLiteral("SyncSettingWorks");

using ConnectionRecords::idValue;

// Called through the `data` callbacks of guarded(), so an entry is turned into text only when it
// has failed and is about to be logged.
QString jsonText(const SyncJson::Json& json)
{
    return QString::fromStdString(json.dump());
}

// Runs one entry inside a savepoint: a failure is logged with the entry and undone
// alone. A failure of the savepoint itself (the transaction is gone), and a write the
// storage refused (a full disk: the whole page must not count as stored), reach the
// caller. True when the entry merged. The savepoint statements run as prepared
// statements the connection keeps: a page opens one per work, norm and member.
template <typename F>
bool guarded(Connection& c, const QString& where, const QString& label, const std::function<QString()>& data, F&& fn)
{
    // Entries nest under this one name: a work's savepoint stays open while its norms and members
    // open theirs. SQLite resolves RELEASE and ROLLBACK TO to the innermost savepoint of the name,
    // so an inner failure leaves the outer entry's writes alone.
    c.execute(QStringLiteral("SAVEPOINT catalogue_entry"));
    try {
        fn();
        c.execute(QStringLiteral("RELEASE catalogue_entry"));
        return true;
    } catch (const DbError& error) {
        // Only a broken constraint is a fault of the entry itself. Other database errors leave
        // without a rollback here, because the caller has to give up the whole page.
        if (!error.isConstraint())
            throw;
        // ROLLBACK TO undoes the writes but leaves the savepoint open; the RELEASE after it closes
        // it. Without that, the next entry would nest inside the failed one.
        c.execute(QStringLiteral("ROLLBACK TO catalogue_entry"));
        c.execute(QStringLiteral("RELEASE catalogue_entry"));
        devLog(kSyncSettingWorksTag,
            QStringLiteral("Error in ") + where + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        devLog(kSyncSettingWorksTag, label + data());
    } catch (const std::exception& error) {
        // Reached for errors raised by the merge code itself, such as a record without a uuid;
        // they are undone just like a broken constraint.
        c.execute(QStringLiteral("ROLLBACK TO catalogue_entry"));
        c.execute(QStringLiteral("RELEASE catalogue_entry"));
        devLog(kSyncSettingWorksTag,
            QStringLiteral("Error in ") + where + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        devLog(kSyncSettingWorksTag, label + data());
        devLog(kSyncSettingWorksTag, QStringLiteral("Stack trace: ") + QString::fromLatin1(typeid(error).name()));
    }
    return false;
}

// Two absent uuids do not count as equal, so a local norm or member without a uuid is never taken
// for one the server sent and stays among the orphans.
bool sameUuidExactly(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a && b && *a == *b;
}

// An absent title and one made of spaces both give an empty key, which titleMatch refuses to
// match. "  Wall Tiling " gives "wall tiling".
QString titleKey(const std::optional<QString>& title)
{
    return title.value_or(QString()).trimmed().toLower();
}

// The local work a server work with an unknown uuid takes over: equal trimmed
// lower-case titles, the same type, section uuid and group flag (each when the
// server sends it), not taken before in this download. Group works first, then top
// works, then the oldest. (SQLite lowers only Latin letters: the titles are compared
// here, through a map of the works' title keys read once per job.)
std::optional<SettingWorkFields> titleMatch(
    Connection& c, const SyncSettingWorkEntity& work, SyncSettingWorks::Download& download);

// Puts a work's uuid on the chain of works being merged for as long as the merge runs, and takes
// it off on return or exception alike. With group A holding B and B holding A, the chain is {a, b}
// when A comes up again, so A is only linked and the recursion ends. An entry that found its key
// already there leaves it for the outer entry to remove. `key` must stay declared before `added`,
// whose initial value is computed from it.
struct ChainEntry {
    SyncSettingWorks::Chain& chain;
    QString key;
    bool added;
    ChainEntry(SyncSettingWorks::Chain& chain, QString uuid)
        : chain(chain)
        , key(uuid.toLower())
        , added(!chain.contains(key))
    {
        chain.insert(key);
    }
    ~ChainEntry()
    {
        if (added)
            chain.remove(key);
    }
};

} // namespace

// What one job has read from the database, so that a page does not query once per norm or member.
// It lives in the Download, which shares it across the nested merges. The row maps are only hints
// that find() and titleMatch check against the table; the noted bases are trusted as they stand
// and must therefore be cleared when an entry is undone.
struct SyncSettingWorks::Index {
    // table -> lower-case uuid -> row id
    QHash<QString, QHash<QString, qint64>> uuids;
    // Unset means not read yet; set but empty means that there were no works to read. Filled by
    // the first title match of the job.
    std::optional<QMultiHash<QString, qint64>> titles;
    std::optional<QHash<qint64, qint64>> headings; // section number -> heading row id
    // kind -> lower-case uuid -> the uuid and version of the sync bases this job
    // noted: a page meets each material again from every norm that names it, each
    // member work again from its groups.
    QHash<int, QHash<QString, std::pair<QString, qint64>>> bases;
};

namespace {

using Index = SyncSettingWorks::Index;

// Creates the index on first use, so a Download made on the spot for one delete or one upload
// answer needs no preparation.
Index& indexOf(SyncSettingWorks::Download& download)
{
    if (!download.index)
        download.index = std::make_shared<Index>();
    return *download.index;
}

// Gives the uuid map of one table, reading the whole table the first time the job asks for it. The
// reference points into `index.uuids`: a call for another table may insert there and move the
// maps, so use it before making such a call.
template <typename Fields>
QHash<QString, qint64>& uuidsOf(Connection& c, Index& index)
{
    const QString table = Fields::definition().table();
    auto it = index.uuids.find(table);
    if (it != index.uuids.end())
        return *it;
    QHash<QString, qint64> ids;
    for (const SqlRow& row : c.query(QStringLiteral("SELECT id, uuid FROM \"%1\" ORDER BY id").arg(table))) {
        const QString uuid = row.value(QStringLiteral("uuid")).toString().toLower();
        // Rows come in id order and the first one in wins, so of two rows whose uuids differ only
        // in letter case the one with the lower id is found.
        if (!uuid.isEmpty() && !ids.contains(uuid))
            ids.insert(uuid, row.value(QStringLiteral("id")).toLongLong());
    }
    return *index.uuids.insert(table, std::move(ids));
}

// The row of that uuid (any letter case), through the index.
template <typename Fields>
std::optional<Fields> find(Connection& c, SyncSettingWorks::Download& download, const std::optional<QString>& uuid)
{
    // A record without a uuid matches nothing, rather than matching some local row that also lacks
    // one.
    if (!uuid || uuid->isEmpty())
        return std::nullopt;
    QHash<QString, qint64>& ids = uuidsOf<Fields>(c, indexOf(download));
    const QString key = uuid->toLower();
    const auto it = ids.constFind(key);
    if (it == ids.constEnd())
        return std::nullopt;
    // The map gives only the id and the row itself is read afresh, so the caller sees what was
    // written earlier in the same job.
    std::optional<Fields> row = ConnectionRecords::first<Fields>(c, QStringLiteral(" WHERE id = ?"), {idValue(*it)});
    // The map can be out of date: the row may have been deleted by a notice, or its insert undone
    // with its savepoint and the id given to another row. Such an entry is forgotten and the uuid
    // counts as unknown, so the merge inserts it again.
    if (!row || !row->uuid || row->uuid->toLower() != key) {
        ids.remove(key);
        return std::nullopt;
    }
    return row;
}

// SyncBaseDao::set through the job's bases: a base this job noted at this version is
// neither read nor written again.
void noteBase(
    Connection& c, SyncSettingWorks::Download& download, SyncBaseDao::Kind kind, const QString& uuid, qint64 version)
{
    if (uuid.isEmpty())
        return;
    QHash<QString, std::pair<QString, qint64>>& bases = indexOf(download).bases[static_cast<int>(kind)];
    const QString key = uuid.toLower();
    const auto it = bases.constFind(key);
    // The key ignores letter case but the stored spelling is compared exactly, so the same uuid in
    // another spelling is passed on to the DAO and not taken as already noted.
    if (it != bases.constEnd() && it->first == uuid && it->second == version)
        return;
    // The database comes first: if this write throws, the map must not claim a base that was never
    // stored.
    SyncBaseDao::set(c, kind, uuid, version);
    bases.insert(key, {uuid, version});
}

// SyncBaseDao::editGoesUpOver through the job's bases.
bool editGoesUpOver(Connection& c, SyncSettingWorks::Download& download, SyncBaseDao::Kind kind, const QString& uuid,
    qint64 serverVersion)
{
    const QHash<QString, std::pair<QString, qint64>>& bases = indexOf(download).bases[static_cast<int>(kind)];
    const auto it = bases.constFind(uuid.toLower());
    // A base this job has not noted yet is asked of the database; the answer is not put in the
    // map.
    if (it == bases.constEnd())
        return SyncBaseDao::editGoesUpOver(c, kind, uuid, serverVersion);
    // With base 4 noted, a server copy of version 4 lets the local edit go up over it (true),
    // while version 5 means that it was changed elsewhere (false).
    return it->second == serverVersion;
}

// SyncBaseDao::drop, and forgotten by the job.
void dropBase(Connection& c, SyncSettingWorks::Download* download, SyncBaseDao::Kind kind, const QString& uuid)
{
    // `download` is null when a delete runs outside a download job, and its index may not exist
    // yet; the stored base is dropped in either case.
    SyncBaseDao::drop(c, kind, uuid);
    if (download && download->index)
        download->index->bases[static_cast<int>(kind)].remove(uuid.toLower());
}

// guarded() for an entry of a download: an entry undone takes the bases it noted with
// it, so they are read again.
template <typename F>
bool guardedEntry(Connection& c, SyncSettingWorks::Download& download, const QString& where, const QString& label,
    const std::function<QString()>& data, F&& fn)
{
    // On failure all noted bases go, not just those of this entry, since the map does not record
    // which entry noted what. One left behind would make noteBase skip a write that the rollback
    // has undone. The uuid maps can stay, because find() checks each hit against the table.
    const bool merged = guarded(c, where, label, data, std::forward<F>(fn));
    if (!merged && download.index)
        download.index->bases.clear();
    return merged;
}

// Notes a written row under its uuid.
template <typename Fields>
void remember(Connection& c, SyncSettingWorks::Download& download, const Fields& row)
{
    if (!row.id || !row.uuid || row.uuid->isEmpty())
        return;
    // Replaces an older entry for the uuid, so after a write the uuid leads to the row just
    // written.
    uuidsOf<Fields>(c, indexOf(download)).insert(row.uuid->toLower(), *row.id);
}

// Inserts the row under a new id and notes its uuid for the job. `row` is the function's own copy,
// so the caller's object does not receive the id: it must store the returned value if it goes on
// to link norms or members to the row.
template <typename Fields>
qint64 insertRow(Connection& c, SyncSettingWorks::Download& download, Fields row)
{
    row.id.reset();
    row.id = ConnectionRecords::insertFields<Fields>(c, row);
    remember(c, download, row);
    return *row.id;
}

// Overwrites the stored row `stored` with `row` unless every column is already equal:
// a catalogue names each material from many norms, and a member work again from
// its groups, with the same values each time.
template <typename Fields>
void updateChanged(Connection& c, const Fields& row, const Fields& stored)
{
    // The comparison covers the whole row, so a field set differently in `row` beforehand, even a
    // date alone, causes a write.
    if (!(row == stored))
        ConnectionRecords::updateFields<Fields>(c, row);
}

} // namespace

namespace {

std::optional<SettingWorkFields> titleMatch(
    Connection& c, const SyncSettingWorkEntity& work, SyncSettingWorks::Download& download)
{
    const QString key = titleKey(work.title);
    if (key.isEmpty())
        return std::nullopt;
    // The title map is read once, by the first work of the job that has an unknown uuid and a
    // title. Works inserted after that are not in it and so cannot be matched by title.
    Index& index = indexOf(download);
    if (!index.titles) {
        index.titles.emplace();
        for (const SqlRow& row : c.query(QStringLiteral("SELECT id, title FROM SettingWork")))
            index.titles->insert(
                titleKey(row.value(QStringLiteral("title")).toString()), row.value(QStringLiteral("id")).toLongLong());
    }
    std::optional<SettingWorkFields> best;
    // The smallest tuple wins, and the flags are negated so that 1 sorts before 0. A group with id
    // 9 gives (-1, 0, 9) and beats a top work with id 2, (0, -1, 2), which beats a plain work with
    // id 1, (0, 0, 1).
    const auto rank = [](const SettingWorkFields& f) {
        return std::make_tuple(-f.isGroup.value_or(0), -f.isTop.value_or(0), f.id.value_or(0));
    };
    // A QMultiHash keeps the values of one key next to each other, so the walk starts at the first
    // hit and ends where the key changes.
    for (auto it = index.titles->constFind(key); it != index.titles->constEnd() && it.key() == key; ++it) {
        // A work already merged in this download belongs to another server record. Without this
        // check two server works of one title would both land on the same local row.
        if (download.used.contains(it.value()))
            continue;
        const std::optional<SettingWorkFields> local
            = ConnectionRecords::first<SettingWorkFields>(c, QStringLiteral(" WHERE id = ?"), {idValue(it.value())});
        // The work may have been deleted or given another title since the map was read.
        if (!local || titleKey(local->title) != key)
            continue;
        // A value the server leaves out does not restrict the choice, while one it sends must be
        // equal: a work sent with a type does not match a local work that has none.
        if ((work.type && local->type != work.type)
            || (work.applicability_uuid && local->applicability_uuid != work.applicability_uuid)
            || (work.isGroup && local->isGroup != work.isGroup))
            continue;
        if (!best || rank(*local) < rank(*best))
            best = local;
    }
    return best;
}

// Adds one to the count on the heading of a section, which is the WorkApplicability row that has
// no room. It is called when a work row is newly inserted, not when one is overwritten, as an
// overwritten work has been counted already. A section without a heading is passed over.
void raiseHeadingCount(Connection& c, SyncSettingWorks::Download& download, qint64 applicability)
{
    Index& index = indexOf(download);
    if (!index.headings) {
        index.headings.emplace();
        for (const SqlRow& row :
            c.query(QStringLiteral("SELECT id, applicability FROM WorkApplicability WHERE room IS NULL ORDER BY id"))) {
            const qint64 number = row.value(QStringLiteral("applicability")).toLongLong();
            // With several headings for one section number, the one with the lowest id takes the
            // counts.
            if (!index.headings->contains(number))
                index.headings->insert(number, row.value(QStringLiteral("id")).toLongLong());
        }
    }
    const auto heading = index.headings->constFind(applicability);
    // The sum is done in SQL on the stored value, so repeated calls add up although the map is
    // read once; a NULL count becomes 1.
    if (heading != index.headings->constEnd())
        c.execute(QStringLiteral("UPDATE WorkApplicability SET count = COALESCE(count, 0) + 1 WHERE id = ?"),
            {idValue(*heading)});
}

// Keeps a catalogue work that carries an unsent edit as a new work of the same
// section, with its material norms and group members, before the server's copy
// overwrites it; gives the copy's title.
QString keepWorkCopy(Connection& c, SyncSettingWorks::Download& download, const SettingWorkFields& local)
{
    // Must run before the stored work is overwritten or deleted, because it reads the norms and
    // members still hanging on `local`.
    SettingWorkEntity copy(local);
    // Id, uuid and version are cleared before save(), so the copy carries nothing that would tie
    // it to the original's row or to its history with the server.
    copy.id.reset();
    copy.uuid.reset();
    copy.version = 0;
    copy.save();
    const QString title = local.title.value_or(QString());
    copy.title = download.copyTitle ? download.copyTitle(title) : title;
    // The new id is needed at once: the norms and members below are linked to the copy through it.
    copy.id = insertRow<SettingWorkFields>(c, download, copy);
    const QVariantList source {idValue(local.id.value_or(0))};
    for (SettingWorkMaterialFields norm : ConnectionRecords::readFields<SettingWorkMaterialFields>(
             c, QStringLiteral(" WHERE settingWork = ? ORDER BY id"), source)) {
        // A norm is copied as a row of its own but goes on naming the same material. It needs a
        // new uuid because the original norm keeps the old one; a shared uuid would make find()
        // lead the server's norm to the copy's row.
        norm.settingWork = copy.id;
        norm.uuid = UuidGenerator::v4();
        insertRow<SettingWorkMaterialFields>(c, download, norm);
    }
    for (SettingWorkGroupFields member : ConnectionRecords::readFields<SettingWorkGroupFields>(
             c, QStringLiteral(" WHERE groupId = ? ORDER BY id"), source)) {
        // Only the membership is copied. The member work itself is not duplicated and now belongs
        // to both groups.
        member.groupId = copy.id;
        member.uuid = UuidGenerator::v4();
        insertRow<SettingWorkGroupFields>(c, download, member);
    }
    // The copy is one more work in its section, so the heading counts it too.
    if (copy.applicability)
        raiseHeadingCount(c, download, *copy.applicability);
    devLog(kSyncSettingWorksTag,
        QStringLiteral("правка работы ") + local.uuid.value_or(QString()) + QStringLiteral(" сохранена в копии ")
            + copy.uuid.value_or(QString()));
    return *copy.title;
}

// Before the server's copy overwrites the stored work `found`: its unsent edit kept.
void keepUnsentEdit(Connection& c, SyncSettingWorks::Download& download, const SettingWorkFields& found)
{
    // Checked here as well, so callers may pass any stored work; one without an edit leaves no
    // copy and no title.
    if (found.isEdited > 0)
        download.keptCopies << keepWorkCopy(c, download, found);
}

// An absent uuid on either side is no match. That matters for a work found by title, which may
// have no uuid of its own.
bool sameWorkUuid(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a && b && a->compare(*b, Qt::CaseInsensitive) == 0;
}

// A download meets the stored work `found` (of the server work's own uuid) that holds
// an unsent edit: while the server's copy is still the one the work was last level
// with, the edit goes up over it later and the work stays as it is (true). When the
// server's copy changed since, on another device, whatever the two version numbers
// say, the edit is kept in a copy and the server's copy is taken (false).
bool workEditStays(Connection& c, SyncSettingWorks::Download& download, const SettingWorkFields& found,
    const SyncSettingWorkEntity& work)
{
    // Decides the fate of the edit and, when it must give way, also makes the copy. A false result
    // therefore tells the caller that overwriting may start. For an edited work with base 4, a
    // server copy of version 4 gives true; version 6 gives false with a copy made.
    if (found.isEdited <= 0)
        return false;
    // A work matched by title carries another uuid than the server's record and so was never level
    // with it. Its edit is always kept in a copy, whatever its base says.
    if (sameWorkUuid(found.uuid, work.uuid)
        && editGoesUpOver(c, download, SyncBaseDao::Kind::settingWork, *found.uuid, work.version))
        return true;
    keepUnsentEdit(c, download, found);
    return false;
}

// Keeps a catalogue material that carries an unsent edit as a new material (a new
// uuid, the copy's title, marked edited so that it goes up) before the server's copy
// overwrites it; the norms stay with the server's copy. Gives the copy's title.
QString keepMaterialCopy(Connection& c, SyncSettingWorks::Download& download, const SettingMaterialFields& local)
{
    // The fields are set by hand here. Only `uuid`, `version`, `isEdited`, `dateUpdate` and the
    // title differ from the original, and the original row is left for the caller to overwrite or
    // delete.
    SettingMaterialEntity copy(local);
    copy.id.reset();
    copy.uuid = UuidGenerator::v4();
    copy.version = 1;
    copy.isEdited = 1;
    copy.dateUpdate = DateTimeValue::now();
    const QString title = local.title.value_or(QString());
    copy.title = download.copyTitle ? download.copyTitle(title) : title;
    // Nothing is linked to the copy, so the returned id is not needed; the call still notes the
    // new uuid in the job's index.
    insertRow<SettingMaterialFields>(c, download, copy);
    devLog(kSyncSettingWorksTag,
        QStringLiteral("правка материала ") + local.uuid.value_or(QString()) + QStringLiteral(" сохранена в копии ")
            + copy.uuid.value_or(QString()));
    return *copy.title;
}

// What a download's (or a refused upload's) copy of a stage or section meets here. The
// record holds an edit made here when it was saved since it was last level with the
// server (its version above its base; a record never level counts from 0). Such an
// edit stays while the server's copy is still the one it was level with, and goes up
// later; over any other copy it is kept in a new record first.
enum class CatalogueEdit { none, staysOver, keptInCopy };

// Works from the two version numbers and the base alone and changes nothing; the caller acts on
// the answer. With base 3 and local version 3 there is no edit. With local version 5, a server
// copy of version 3 gives staysOver and one of version 4 gives keptInCopy.
CatalogueEdit catalogueEdit(
    Connection& c, SyncBaseDao::Kind kind, const QString& uuid, qint64 localVersion, qint64 serverVersion)
{
    const std::optional<qint64> base = SyncBaseDao::version(c, kind, uuid);
    if (localVersion <= base.value_or(0))
        return CatalogueEdit::none;
    // Without a base the record was never level with any server copy, so an edit in it is always
    // kept in a copy, even when the two version numbers happen to agree.
    return base && *base == serverVersion ? CatalogueEdit::staysOver : CatalogueEdit::keptInCopy;
}

// Table and column names cannot be bound as parameters, so they are put into the SQL text and must
// come from the code, never from data; only `value` is bound. A missing row and a NULL version
// both count as 0 saves.
qint64 savesOfRow(Connection& c, const QString& table, const QString& key, const QVariant& value)
{
    const SqlRows rows
        = c.query(QStringLiteral("SELECT COALESCE(version, 0) AS v FROM %1 WHERE %2 = ?").arg(table, key), {value});
    return rows.empty() ? 0 : rows.front().value(QStringLiteral("v")).toLongLong();
}

// Without a download, or without a title maker in it, the copy keeps the original's title; an
// absent title becomes empty text. The result always has a value, so callers can read the copy's
// title directly.
QString copyTitleOf(const SyncSettingWorks::Download* download, const std::optional<QString>& title)
{
    const QString text = title.value_or(QString());
    return download && download->copyTitle ? download->copyTitle(text) : text;
}

// Keeps a stage that holds an edit made here as a new stage (a new uuid, the copy's
// title, one save counted and never level, so that the next stages upload sends it).
void keepStepCopy(Connection& c, const SettingStepFields& local, SyncSettingWorks::Download* download)
{
    SettingStepEntity copy(local);
    copy.id.reset();
    copy.uuid = UuidGenerator::v4();
    copy.dateUpdate = DateTimeValue::now();
    copy.title = copyTitleOf(download, local.title);
    const qint64 id = ConnectionRecords::insertFields<SettingStepFields>(c, copy);
    // Version 1 with no base under the new uuid is what catalogueEdit reads as a local edit (1 >
    // 0), so the copy counts as unsent.
    c.execute(QStringLiteral("UPDATE Steps SET version = 1 WHERE id = ?"), {idValue(id)});
    // The title is reported only when a download is there to collect it; the copy is made either
    // way.
    if (download)
        download->keptStepCopies << *copy.title;
    devLog(kSyncSettingWorksTag,
        QStringLiteral("правка этапа ") + local.uuid.value_or(QString()) + QStringLiteral(" сохранена в копии ")
            + *copy.uuid);
}

// The same for a catalogue section: its works stay with the original.
void keepSectionCopy(Connection& c, const QString& uuid, SyncSettingWorks::Download* download)
{
    std::optional<SettingApplicabilityEntity> local
        = ConnectionRecords::first<SettingApplicabilityEntity>(c, QStringLiteral(" WHERE uuid = ?"), {uuid});
    // No section of that uuid means there is no edit to keep.
    if (!local)
        return;
    SettingApplicabilityEntity copy = *local;
    copy.uuid = UuidGenerator::v4();
    copy.dateUpdate = DateTimeValue::now();
    copy.title = copyTitleOf(download, local->title);
    // The works stay with the original section, so the copy starts with none.
    copy.count = 0;
    c.insert(SettingApplicabilityEntity::definition().table(), SettingsApplicabilityDao::toMap(copy));
    // Found by its new uuid, which no other row has. Version 1 without a base marks the copy as
    // unsent, as it does for a stage.
    c.execute(QStringLiteral("UPDATE SettingApplicability SET version = 1 WHERE uuid = ?"), {*copy.uuid});
    if (download)
        download->keptSectionCopies << *copy.title;
    devLog(kSyncSettingWorksTag,
        QStringLiteral("правка применимости ") + uuid + QStringLiteral(" сохранена в копии ") + *copy.uuid);
}

// A page's delete notice inside a savepoint of its own: a failure is undone alone,
// the copy it kept with it.
void applyDelete(
    Connection& c, const SyncSyncEntity& notice, const QStringList& types, SyncSettingWorks::Download& download)
{
    // The list lengths are remembered because a rollback undoes rows, not lists. If two titles
    // were there and the failed notice added a third, cutting back to two keeps the result from
    // naming a copy that no longer exists.
    const qsizetype works = download.keptCopies.size();
    const qsizetype materials = download.keptMaterialCopies.size();
    const bool applied = guardedEntry(
        c, download, QStringLiteral("syncDelete"), QStringLiteral("Delete data: "),
        [&] { return jsonText(notice.toJson()); }, [&] { SyncSettingWorks::syncDelete(c, notice, types, &download); });
    if (!applied) {
        download.keptCopies.resize(works);
        download.keptMaterialCopies.resize(materials);
    }
}

} // namespace

// The notice types each kind of page may apply: syncDelete passes over a type that is not in the
// list it is given. Section notices are in none of these three lists, as
// SyncSettingApplicabilities::applyDeletes brings its own.
const QStringList SyncSettingWorks::kWorksPageTypes {QStringLiteral("project_delete"),
    QStringLiteral("setting_work_delete"), QStringLiteral("setting_material_delete"),
    QStringLiteral("setting_step_delete")};
const QStringList SyncSettingWorks::kMaterialsPageTypes {
    QStringLiteral("project_delete"), QStringLiteral("setting_work_delete"), QStringLiteral("setting_material_delete")};
const QStringList SyncSettingWorks::kStepsTypes {QStringLiteral("setting_step_delete")};

// Takes a page in a fixed order: stages, delete notices, then works. The result names the works
// met on the page by uuid, including those whose merge was undone; stages and deletes are not part
// of it.
QStringList SyncSettingWorks::sync(Connection& c, const WorksEntity& page, Download& download)
{
    download.index.reset(); // read afresh for this job
    const DateTimeBatch dates; // the page's dates fall on a few days
    if (page.steps) {
        for (const std::optional<SyncStepEntity>& step : *page.steps) {
            if (!step)
                continue;
            const qsizetype kept = download.keptStepCopies.size();
            // Plain guarded() is enough for stages: they read and write their bases straight
            // through SyncBaseDao, so the job's noted bases hold nothing of theirs to forget.
            if (!guarded(
                    c, QStringLiteral("syncSettingStep"), QStringLiteral("Step data: "),
                    [&] { return jsonText(step->toJson()); }, [&] { syncSettingStep(c, *step, &download); }))
                download.keptStepCopies.resize(kept);
        }
    }
    // Deletes run before the works, so a work that the page both deletes and sends ends up stored,
    // and a title match cannot pick a work that is about to be removed.
    if (page.deletes)
        for (const std::optional<SyncSyncEntity>& notice : *page.deletes)
            if (notice)
                applyDelete(c, *notice, kWorksPageTypes, download);
    QStringList uuids;
    if (!page.works)
        return uuids;
    for (const std::optional<SyncSettingWorkEntity>& work : *page.works) {
        if (!work || !work->uuid || work->uuid->isEmpty())
            continue;
        // Noted before the merge, so a work that fails is still in the result.
        uuids << *work->uuid;
        const qsizetype kept = download.keptCopies.size();
        const bool merged = guardedEntry(
            c, download, QStringLiteral("syncSettingWork loop"), QStringLiteral("Work element data: "),
            [&] { return jsonText(work->toJson()); },
            [&] {
                // Each work of the page starts with an empty chain, as the chain only describes
                // the nesting below that one work. Orphans are removed for these works and not for
                // works met as group members.
                Chain chain;
                syncSettingWork(c, *work, download, true, chain);
            });
        // An entry undone takes its copies with it.
        if (!merged)
            download.keptCopies.resize(kept);
    }
    return uuids;
}

// Merges one work with everything below it and calls itself through its group members. The row is
// written first, since norms and members need its id. An exception leaves the undoing to the
// caller's savepoint.
SettingWorkFields SyncSettingWorks::syncSettingWork(
    Connection& c, const SyncSettingWorkEntity& work, Download& download, bool deleteOrphans, Chain& chain)
{
    if (!work.uuid || work.uuid->isEmpty())
        throw std::runtime_error(
            ("syncSettingWorkEntity.uuid is null for work: " + work.title.value_or(QString())).toStdString());
    // Must be in place before the members are merged, so that a group that contains itself further
    // down is recognised.
    const ChainEntry onChain(chain, *work.uuid);
    std::optional<SettingWorkFields> found = find<SettingWorkFields>(c, download, work.uuid);
    // The title is tried only when the uuid is unknown here, so a stored uuid always decides.
    if (!found)
        found = titleMatch(c, work, download);
    SettingWorkEntity local;
    if (!found) {
        local = SettingWorkEntity::createFromSync(work);
        local.id = insertRow<SettingWorkFields>(c, download, local);
        // Tells the norm and member merges that this row is new and has nothing below it, which
        // saves them a query each.
        download.created.insert(*local.id);
        // Counted only on insertion; a work that was already stored is in its heading's count.
        if (work.applicability)
            raiseHeadingCount(c, download, *work.applicability);
    } else if (workEditStays(c, download, *found, work)) {
        // The edit made here goes up over the server's copy: nothing of it is
        // overwritten, its norms and members included.
        local = SettingWorkEntity(*found);
        remember<SettingWorkFields>(c, download, local);
        // Even an untouched work is taken: another server work of the same title must not claim
        // it. The return leaves its base as it was, so the edit is still recognised as one over
        // that version.
        download.used.insert(*local.id);
        return local;
    } else {
        local = SettingWorkEntity(*found);
        // If the old row held an edit, workEditStays has already put it in a copy, so overwriting
        // loses nothing.
        local.applySync(work);
        updateChanged<SettingWorkFields>(c, local, *found);
        remember<SettingWorkFields>(c, download, local);
    }
    // The base becomes the version just stored. It is what a later download compares with to tell
    // whether the server's copy has changed since.
    noteBase(c, download, SyncBaseDao::Kind::settingWork, local.uuid.value_or(QString()), work.version);
    download.used.insert(*local.id);
    syncSettingWorkMaterial(c, work, *local.id, download, deleteOrphans);
    syncSettingWorkGroup(c, work, *local.id, download, deleteOrphans, chain);
    return local;
}

// Merges the norms of one work and then removes those the server no longer lists. With A, B and C
// stored and A and C sent, only B is left in `local` at the end and deleted.
void SyncSettingWorks::syncSettingWorkMaterial(
    Connection& c, const SyncSettingWorkEntity& work, qint64 localWorkId, Download& download, bool deleteOrphans)
{
    QList<SettingWorkMaterialFields> local;
    if (!download.created.contains(localWorkId))
        local = ConnectionRecords::readFields<SettingWorkMaterialFields>(
            c, QStringLiteral(" WHERE settingWork = ? ORDER BY id"), {idValue(localWorkId)});
    if (work.materials) {
        for (const std::optional<SyncSettingWorkMaterialEntity>& norm : *work.materials) {
            if (!norm)
                continue;
            // Taken off the orphan list before the merge is tried, so a norm that the server did
            // send is not deleted because its merge failed.
            local.removeIf([&](const SettingWorkMaterialFields& f) { return sameUuidExactly(f.uuid, norm->uuid); });
            guardedEntry(
                c, download, QStringLiteral("syncSettingWorkMaterialElement"), QStringLiteral("Material entity: "),
                [&] { return jsonText(norm->toJson()); },
                [&] { syncSettingWorkMaterialElement(c, *norm, localWorkId, download); });
        }
    }
    // An absent list says nothing about the norms, so they all stay; an empty list means that the
    // work has none, so every stored one goes.
    if (!deleteOrphans || !work.materials)
        return;
    for (const SettingWorkMaterialFields& left : local)
        c.execute(QStringLiteral("DELETE FROM SettingWorkMaterial WHERE id = ?"), {idValue(left.id.value_or(0))});
}

std::optional<SettingWorkMaterialFields> SyncSettingWorks::syncSettingWorkMaterialElement(
    Connection& c, const SyncSettingWorkMaterialEntity& norm, qint64 localWorkId, Download& download)
{
    // The material comes first, since the norm row stores its local id. Both share the norm's
    // savepoint, so an error further down undoes the material as well.
    const std::optional<SettingMaterialFields> material
        = syncSettingMaterial(c, norm.settingMaterial, download, MaterialSource::norm);
    // A norm that names no usable material is passed over without an error; a stored norm of that
    // uuid stays as it is.
    if (!material)
        return std::nullopt;
    if (!norm.uuid || norm.uuid->isEmpty())
        throw std::runtime_error("a material norm without uuid");
    const std::optional<SettingWorkMaterialFields> found = find<SettingWorkMaterialFields>(c, download, norm.uuid);
    SettingWorkMaterialEntity row;
    if (!found) {
        row = SettingWorkMaterialEntity::createFromSync(norm);
        // Both links are row ids of this database, taken from the rows just stored or found here.
        row.settingWork = localWorkId;
        row.settingMaterial = material->id;
        row.id = insertRow<SettingWorkMaterialFields>(c, download, row);
    } else {
        row = SettingWorkMaterialEntity(*found);
        row.updateFromSync(norm);
        // Linked again on update too, so a norm that hung on another work moves to the one the
        // server now sends it with.
        row.settingWork = localWorkId;
        row.settingMaterial = material->id;
        updateChanged<SettingWorkMaterialFields>(c, row, *found);
        remember<SettingWorkMaterialFields>(c, download, row);
    }
    return row;
}

// Serves two callers with different rules: the norm merge, where the copy may be old, and the
// materials download, where it is the material's own record. Returns the row as it now stands
// here, which may be the untouched local one, or nothing when the material has no uuid.
std::optional<SettingMaterialFields> SyncSettingWorks::syncSettingMaterial(
    Connection& c, const std::optional<SyncSettingMaterialEntity>& material, Download& download, MaterialSource source)
{
    if (!material || !material->uuid || material->uuid->isEmpty())
        return std::nullopt;
    const std::optional<SettingMaterialFields> found = find<SettingMaterialFields>(c, download, material->uuid);
    if (!found) {
        SettingMaterialEntity row = SettingMaterialEntity::createFromSync(*material);
        // What comes from the server is no local edit and must not be sent back as one.
        row.isEdited = 0;
        row.id = insertRow<SettingMaterialFields>(c, download, row);
        noteBase(c, download, SyncBaseDao::Kind::settingMaterial, *material->uuid, material->version.value_or(0));
        return row;
    }
    // A norm carrying version 3 of a material stored at version 5 leaves the row and its base
    // alone, and the norm is simply linked to it.
    if (source == MaterialSource::norm) {
        // A norm carries the material as its work was last sent, which may be older
        // than the material's own last copy: it never overwrites an unsent edit (the
        // materials download settles that) nor a newer version.
        if (found->isEdited > 0 || material->version.value_or(0) < found->version.value_or(0))
            return found;
    } else if (found->isEdited > 0) {
        // As a work's: the edit goes up over the copy it was last level with; over any
        // other it is kept in a copy.
        if (editGoesUpOver(
                c, download, SyncBaseDao::Kind::settingMaterial, *material->uuid, material->version.value_or(0)))
            return found;
        // The copy and the overwrite below lie in the same savepoint, so either both happen or
        // neither. The caller cuts the title off the list again if the entry is undone.
        download.keptMaterialCopies << keepMaterialCopy(c, download, *found);
    }
    noteBase(c, download, SyncBaseDao::Kind::settingMaterial, *material->uuid, material->version.value_or(0));
    SettingMaterialEntity row(*found);
    row.isEdited = 0;
    // The stored date is put back after the server's values are taken. Without this, a copy that
    // differs in its date alone would not compare equal in updateChanged and would be written
    // again.
    const std::optional<DateTimeValue> kept = row.dateUpdate;
    row.updateFromSync(*material);
    row.id = found->id;
    row.dateUpdate = kept;
    updateChanged<SettingMaterialFields>(c, row, *found);
    remember<SettingMaterialFields>(c, download, row);
    return row;
}

// Works as the norm merge does, with the members of a group. Removing an orphan deletes the
// membership row; this code leaves the member work itself in the catalogue.
void SyncSettingWorks::syncSettingWorkGroup(Connection& c, const SyncSettingWorkEntity& work, qint64 localGroupId,
    Download& download, bool deleteOrphans, Chain& chain)
{
    QList<SettingWorkGroupFields> local;
    if (!download.created.contains(localGroupId))
        local = ConnectionRecords::readFields<SettingWorkGroupFields>(
            c, QStringLiteral(" WHERE groupId = ? ORDER BY id"), {idValue(localGroupId)});
    if (work.groups) {
        for (const std::optional<SyncSettingWorkGroupEntity>& member : *work.groups) {
            if (!member)
                continue;
            // As with norms, this comes before the merge so that a failed member is not deleted as
            // an orphan.
            local.removeIf([&](const SettingWorkGroupFields& f) { return sameUuidExactly(f.uuid, member->uuid); });
            guardedEntry(
                c, download, QStringLiteral("syncSettingWorkGroupElement"), QStringLiteral("Group entity: "),
                [&] { return jsonText(member->toJson()); },
                [&] { syncSettingWorkGroupElement(c, *member, localGroupId, download, chain); });
        }
    }
    // An absent member list leaves the stored members alone, whereas an empty one removes them
    // all.
    if (!deleteOrphans || !work.groups)
        return;
    for (const SettingWorkGroupFields& left : local)
        c.execute(QStringLiteral("DELETE FROM SettingWorkGroup WHERE id = ?"), {idValue(left.id.value_or(0))});
}

// First settles which local work the member stands for, then writes the membership that links it
// to the group. Merging the work may descend into further groups, all inside this member's
// savepoint.
SettingWorkGroupFields SyncSettingWorks::syncSettingWorkGroupElement(
    Connection& c, const SyncSettingWorkGroupEntity& member, qint64 localGroupId, Download& download, Chain& chain)
{
    if (!member.settingWork)
        throw std::runtime_error("a group member without its work");
    if (!member.uuid || member.uuid->isEmpty())
        throw std::runtime_error("a group member without uuid");
    const SyncSettingWorkEntity& work = *member.settingWork;
    std::optional<qint64> memberId;
    // A work that is its own ancestor has its row stored by the outer call before the members are
    // reached, so its id can be looked up. Merging it again would never end.
    if (work.uuid && chain.contains(work.uuid->toLower())) {
        // Already being merged further up: only linked.
        if (const auto onChain = find<SettingWorkFields>(c, download, work.uuid))
            memberId = onChain->id;
        else
            throw std::runtime_error("a group member on its own chain that is not stored");
    } else if (const auto stored = find<SettingWorkFields>(c, download, work.uuid);
               stored && (stored->isEdited > 0 || stored->version > work.version)) {
        // A member travels as its group was last sent, which may be older than the
        // work's own last copy: it never overwrites an unsent edit (the work's own
        // record settles that) nor a newer version, and is only linked.
        memberId = stored->id;
    } else {
        // Orphans are not removed here, so the norm and member lists nested in a group can add or
        // change rows below the member but not delete them. That is left to the work's own record.
        memberId = syncSettingWork(c, work, download, false, chain).id;
    }
    const std::optional<SettingWorkGroupFields> found = find<SettingWorkGroupFields>(c, download, member.uuid);
    SettingWorkGroupEntity row;
    if (!found) {
        row = SettingWorkGroupEntity::createFromSync(member);
        row.groupId = localGroupId;
        row.settingWork = memberId;
        row.id = insertRow<SettingWorkGroupFields>(c, download, row);
    } else {
        row = SettingWorkGroupEntity(*found);
        row.updateFromSync(member);
        row.groupId = localGroupId;
        row.settingWork = memberId;
        updateChanged<SettingWorkGroupFields>(c, row, *found);
        remember<SettingWorkGroupFields>(c, download, row);
    }
    return row;
}

// Merges one stage. `download` may be null, in which case a kept edit's copy has the original's
// title and is not reported. A missing version counts as 0.
SettingStepFields SyncSettingWorks::syncSettingStep(Connection& c, const SyncStepEntity& step, Download* download)
{
    if (!step.uuid || step.uuid->isEmpty())
        throw std::runtime_error("syncSettingStepEntity.uuid is null");
    const qint64 server = step.version.value_or(0);
    const std::optional<SettingStepFields> found
        = ConnectionRecords::first<SettingStepFields>(c, QStringLiteral(" WHERE uuid = ?"), {*step.uuid});
    SettingStepEntity row;
    if (!found) {
        row = SettingStepEntity::createFromSync(step);
        row.id.reset();
        row.id = ConnectionRecords::insertFields<SettingStepFields>(c, row);
    } else {
        // The stage's save counter is read straight from its row, since it is what tells an edit
        // made here from a row that is level with the server.
        const qint64 local = savesOfRow(c, QStringLiteral("Steps"), QStringLiteral("id"), idValue(*found->id));
        switch (catalogueEdit(c, SyncBaseDao::Kind::settingStep, *step.uuid, local, server)) {
        case CatalogueEdit::staysOver:
            // Leaves both version and base untouched, so the edit still counts as unsent and can
            // go up later.
            return *found;
        case CatalogueEdit::keptInCopy:
            // After the copy is made, the original is overwritten below just like a stage without
            // an edit.
            keepStepCopy(c, *found, download);
            break;
        case CatalogueEdit::none:
            break;
        }
        row = SettingStepEntity(*found);
        row.updateFromSync(step);
        ConnectionRecords::updateFields<SettingStepFields>(c, row);
    }
    // Row version and base are set to the same number, which marks the stage as level. With both
    // at 7, one local save that brings the row to 8 makes catalogueEdit see an edit again.
    c.execute(QStringLiteral("UPDATE Steps SET version = ? WHERE id = ?"), {idValue(server), idValue(*row.id)});
    SyncBaseDao::set(c, SyncBaseDao::Kind::settingStep, *step.uuid, server);
    return row;
}

// Sends a delete notice to the routine for its kind. A type outside `types` is ignored silently
// and a notice without a uuid is only logged, so neither counts as a failure. A uuid that is not
// stored here is no error either for the kinds handled in this class.
void SyncSettingWorks::syncDelete(
    Connection& c, const SyncSyncEntity& notice, const QStringList& types, Download* download)
{
    const QString type = notice.type.value_or(QString());
    if (!types.contains(type))
        return;
    if (!notice.uuid || notice.uuid->isEmpty()) {
        devLog(kSyncSettingWorksTag, QStringLiteral("syncDelete uuid is null for type: ") + type);
        return;
    }
    const QString uuid = *notice.uuid;
    if (type == QLatin1String("project_delete"))
        SyncProjects::deleteProject(c, uuid);
    else if (type == QLatin1String("setting_work_delete"))
        deleteSettingWork(c, uuid, download);
    else if (type == QLatin1String("setting_material_delete"))
        deleteSettingMaterial(c, uuid, download);
    else if (type == QLatin1String("setting_step_delete"))
        deleteSettingStep(c, uuid);
    else if (type == QLatin1String("setting_applicability_delete"))
        deleteSettingApplicability(c, uuid);
}

// Gives the title of the copy that keeps an unsent edit, or empty text when there was no edit or
// no such work. With a `download` the title is added to its list as well.
QString SyncSettingWorks::deleteSettingWork(Connection& c, const QString& uuid, Download* download)
{
    const auto work = ConnectionRecords::byUuid<SettingWorkFields>(c, uuid);
    if (!work)
        return {};
    // An edit made here that has not gone up outlives the work in a copy, as a
    // deleted project's does.
    QString kept;
    if (work->isEdited > 0) {
        // Stands in when the caller has no download: the copy is then made under its original
        // title, and the return value alone reports it.
        Download own;
        Download& into = download ? *download : own;
        kept = keepWorkCopy(c, into, *work);
        into.keptCopies << kept;
    }
    // The copy has to exist by now, because it is built from the norms and members of the work
    // being deleted.
    SettingWorkCatalogueDao::deleteWork(c, *work->id, false);
    // The base goes with the work. If it stayed, a work stored later under the same uuid would be
    // measured against a version it was never level with.
    dropBase(c, download, SyncBaseDao::Kind::settingWork, uuid);
    return kept;
}

// Follows deleteSettingWork: an unsent edit is copied first, then the row and its base go. An
// unknown uuid does nothing and gives empty text.
QString SyncSettingWorks::deleteSettingMaterial(Connection& c, const QString& uuid, Download* download)
{
    const auto material = ConnectionRecords::byUuid<SettingMaterialFields>(c, uuid);
    if (!material)
        return {};
    QString kept;
    if (material->isEdited > 0) {
        Download own;
        Download& into = download ? *download : own;
        kept = keepMaterialCopy(c, into, *material);
        into.keptMaterialCopies << kept;
    }
    c.execute(QStringLiteral("DELETE FROM SettingMaterial WHERE id = ?"), {idValue(*material->id)});
    dropBase(c, download, SyncBaseDao::Kind::settingMaterial, uuid);
    return kept;
}

// Row and base go together, and a uuid that is not stored here simply matches no row.
void SyncSettingWorks::deleteSettingStep(Connection& c, const QString& uuid)
{
    c.execute(QStringLiteral("DELETE FROM Steps WHERE uuid = ?"), {uuid});
    SyncBaseDao::drop(c, SyncBaseDao::Kind::settingStep, uuid);
}

void SyncSettingWorks::deleteSettingApplicability(Connection& c, const QString& uuid)
{
    // Only the section's headings, the rows without a room, are removed; rows that belong to a
    // room stay.
    c.execute(QStringLiteral("DELETE FROM WorkApplicability WHERE room IS NULL AND applicability_uuid = ?"), {uuid});
    c.execute(QStringLiteral("DELETE FROM SettingApplicability WHERE uuid = ?"), {uuid});
    SyncBaseDao::drop(c, SyncBaseDao::Kind::settingApplicability, uuid);
}

// Empties the works of the catalogue and readies the sections for a fresh fill: their counts
// return to 0, and a section without a uuid gets one, since sections are matched by uuid.
void SyncSettingWorks::worksClear(Connection& c)
{
    SettingWorkCatalogueDao::clearWorks(c, {});
    c.execute(QStringLiteral("UPDATE SettingApplicability SET count = 0"));
    const QString now = dateTimeToText(DateTimeValue::now());
    const SqlRows missing = c.query(
        QStringLiteral("SELECT rowid AS row FROM SettingApplicability WHERE uuid IS NULL OR uuid = '' ORDER BY sort"));
    // These rows have no uuid to be addressed by, so the rowid is used. A date that is already set
    // is kept, and only a missing one becomes the current time.
    for (const SqlRow& row : missing)
        c.execute(QStringLiteral("UPDATE SettingApplicability SET uuid = ?, dateUpdate = COALESCE(dateUpdate, ?) "
                                 "WHERE rowid = ?"),
            {UuidGenerator::v4(), now, row.value(QStringLiteral("row"))});
}

// Takes the server's own copies of works whose upload it refused. Only the work rows are written,
// not their norms or members, and there is no match by title. Gives the titles of the copies that
// keep the refused edits.
QStringList SyncSettingWorks::syncWorksFromServer(
    Connection& c, const WorksEntity& answer, const std::function<QString(const QString&)>& copyTitle)
{
    Download download;
    download.copyTitle = copyTitle;
    if (!answer.works)
        return {};
    for (const std::optional<SyncSettingWorkEntity>& work : *answer.works) {
        if (!work || !work->uuid || work->uuid->isEmpty())
            continue;
        const qsizetype kept = download.keptCopies.size();
        const bool merged = guarded(
            c, QStringLiteral("_syncWorksFromServer"), QStringLiteral("Work element data: "),
            [&] { return jsonText(work->toJson()); },
            [&] {
                // The base is set first but inside the same savepoint, so if writing the row
                // fails, it is undone along with it.
                SyncBaseDao::set(c, SyncBaseDao::Kind::settingWork, *work->uuid, work->version);
                const auto found = ConnectionRecords::byUuid<SettingWorkFields>(c, work->uuid);
                if (!found) {
                    SettingWorkEntity row = SettingWorkEntity::createFromSync(*work);
                    row.id.reset();
                    ConnectionRecords::insertFields<SettingWorkFields>(c, row);
                    // Leaves only the callback; guarded() still releases the savepoint and counts
                    // the work as merged.
                    return;
                }
                // The server refused the edit sent for its own copy, changed on another
                // device since: the edit is kept in a copy.
                keepUnsentEdit(c, download, *found);
                SettingWorkEntity row(*found);
                row.applySync(*work);
                ConnectionRecords::updateFields<SettingWorkFields>(c, row);
            });
        if (!merged)
            download.keptCopies.resize(kept);
    }
    return download.keptCopies;
}

// Passes no download on, so an edit that has to give way is kept under the stage's own title and
// is not reported to the caller.
void SyncSettingWorks::syncStepsFromServer(Connection& c, const WorksEntity& answer)
{
    if (!answer.steps)
        return;
    for (const std::optional<SyncStepEntity>& step : *answer.steps) {
        if (!step || !step->uuid || step->uuid->isEmpty())
            continue;
        guarded(
            c, QStringLiteral("_syncStepsFromServer"), QStringLiteral("Step data: "),
            [&] { return jsonText(step->toJson()); }, [&] { syncSettingStep(c, *step); });
    }
}

// Applies the delete notices first, then the stages, so a stage that is both deleted and sent ends
// up stored. Unlike the works page, the result lists only the stages whose merge was not undone;
// one left alone for its local edit is among them.
QStringList SyncSettingSteps::sync(Connection& c, const StepsEntity& answer, SyncSettingWorks::Download* download)
{
    if (answer.deletes) {
        for (const std::optional<SyncSyncEntity>& notice : *answer.deletes) {
            if (!notice)
                continue;
            guarded(
                c, QStringLiteral("syncDelete"), QStringLiteral("Delete data: "),
                [&] { return jsonText(notice->toJson()); },
                [&] { SyncSettingWorks::syncDelete(c, *notice, SyncSettingWorks::kStepsTypes); });
        }
    }
    QStringList uuids;
    if (!answer.steps)
        return uuids;
    for (const std::optional<SyncStepEntity>& step : *answer.steps) {
        if (!step)
            continue;
        const qsizetype kept = download ? download->keptStepCopies.size() : 0;
        if (guarded(
                c, QStringLiteral("syncSettingStep"), QStringLiteral("Step data: "),
                [&] { return jsonText(step->toJson()); },
                [&] { SyncSettingWorks::syncSettingStep(c, *step, download); }))
            uuids << step->uuid.value_or(QString());
        else if (download)
            download->keptStepCopies.resize(kept);
    }
    return uuids;
}

// Settles a stages upload: the answer's stages are those the server refused, sent back as its own
// copies, and the other sent ones count as taken. Gives the titles of the copies that keep refused
// edits.
QStringList SyncSettingSteps::takeUpload(Connection& c, const std::vector<SyncStepEntity>& sent,
    const StepsEntity& answer, const std::function<QString(const QString&)>& copyTitle)
{
    QSet<QString> refused;
    if (answer.steps)
        for (const std::optional<SyncStepEntity>& kept : *answer.steps)
            if (kept && kept->uuid)
                refused.insert(*kept->uuid);
    // For a stage the server took, the version sent becomes its base. If version 4 was sent and
    // the stage has been saved again since, to 5, then 5 > 4 still shows the later edit as unsent.
    for (const SyncStepEntity& step : sent)
        if (step.uuid && !step.uuid->isEmpty() && !refused.contains(*step.uuid))
            SyncBaseDao::set(c, SyncBaseDao::Kind::settingStep, *step.uuid, step.version.value_or(0));
    SyncSettingWorks::Download download;
    download.copyTitle = copyTitle;
    // Only the stages are handed on, so delete notices in the answer are not applied here. The
    // refused ones go through the normal merge, which keeps or copies the edit by the usual rule.
    StepsEntity kept;
    kept.steps = answer.steps;
    sync(c, kept, &download);
    return download.keptStepCopies;
}

// For callers that do not need the titles of kept copies: they end with the local Download, while
// the copies themselves are stored.
QStringList SyncSettingMaterials::sync(Connection& c, const MaterialsEntity& page)
{
    SyncSettingWorks::Download download;
    return sync(c, page, download);
}

// Materials come before the deletes here, the other way round from the works page, so a material
// that is both sent and deleted ends up deleted. The result also names materials whose merge was
// undone.
QStringList SyncSettingMaterials::sync(Connection& c, const MaterialsEntity& page, SyncSettingWorks::Download& download)
{
    download.index.reset(); // read afresh for this job
    QStringList uuids;
    if (page.materials) {
        for (const std::optional<SyncSettingMaterialEntity>& material : *page.materials) {
            if (!material || !material->uuid || material->uuid->isEmpty())
                continue;
            uuids << *material->uuid;
            const qsizetype kept = download.keptMaterialCopies.size();
            const bool merged = guardedEntry(
                c, download, QStringLiteral("syncSettingMaterial"), QStringLiteral("Material data: "),
                [&] { return jsonText(material->toJson()); },
                [&] { SyncSettingWorks::syncSettingMaterial(c, *material, download); });
            // An entry undone takes its copy with it.
            if (!merged)
                download.keptMaterialCopies.resize(kept);
        }
    }
    if (page.deletes)
        for (const std::optional<SyncSyncEntity>& notice : *page.deletes)
            if (notice)
                applyDelete(c, *notice, SyncSettingWorks::kMaterialsPageTypes, download);
    return uuids;
}

// Applies only section notices that have both a type and a uuid, each in a savepoint of its own.
// The others are passed over without a log line.
void SyncSettingApplicabilities::applyDeletes(Connection& c, const ApplicabilitiesEntity& answer)
{
    if (!answer.deletes)
        return;
    static const QStringList types {QStringLiteral("setting_applicability_delete")};
    for (const std::optional<SyncSyncEntity>& notice : *answer.deletes) {
        if (!notice || !notice->uuid || !notice->type || !types.contains(*notice->type))
            continue;
        guarded(
            c, QStringLiteral("_applyRemoteApplicabilityDeletes"), QStringLiteral("Delete data: "),
            [&] { return jsonText(notice->toJson()); }, [&] { SyncSettingWorks::syncDelete(c, *notice, types); });
    }
}

// Merges the sections after their delete notices. The result lists those whose savepoint was kept,
// which includes a section left alone because its local edit stays.
QStringList SyncSettingApplicabilities::sync(
    Connection& c, const ApplicabilitiesEntity& answer, SyncSettingWorks::Download* download)
{
    applyDeletes(c, answer);
    QStringList uuids;
    if (!answer.applicabilities)
        return uuids;
    for (const SyncSettingApplicabilityEntity& section : *answer.applicabilities) {
        const qsizetype kept = download ? download->keptSectionCopies.size() : 0;
        const bool merged = guarded(
            c, QStringLiteral("syncSettingApplicability"), QStringLiteral("Applicability data: "),
            [&] { return jsonText(section.toJson()); },
            [&] {
                if (!section.uuid || section.uuid->isEmpty())
                    throw std::runtime_error("a section without uuid");
                const QString uuid = *section.uuid;
                const qint64 server = section.version.value_or(0);
                // A missing date and one that cannot be read are treated alike: a new section gets
                // the current time, while a stored one has its date set to NULL.
                const std::optional<DateTimeValue> date
                    = section.dateUpdate ? tryParseDateTimeText(*section.dateUpdate) : std::nullopt;
                const SqlRows found
                    = c.query(QStringLiteral("SELECT COALESCE(version, 0) AS v FROM SettingApplicability "
                                             "WHERE uuid = ? LIMIT 1"),
                        {uuid});
                if (found.empty()) {
                    SettingApplicabilityEntity fresh(
                        section.title, date ? date : DateTimeValue::now(), section.sort, section.uuid, section.calc);
                    c.insert(SettingApplicabilityEntity::definition().table(), SettingsApplicabilityDao::toMap(fresh));
                } else {
                    const qint64 local = found.front().value(QStringLiteral("v")).toLongLong();
                    switch (catalogueEdit(c, SyncBaseDao::Kind::settingApplicability, uuid, local, server)) {
                    case CatalogueEdit::staysOver:
                        // Ends the callback before the version and base are written, so the edit
                        // still counts as unsent; the section is reported as merged all the same.
                        return;
                    case CatalogueEdit::keptInCopy:
                        keepSectionCopy(c, uuid, download);
                        break;
                    case CatalogueEdit::none:
                        break;
                    }
                    // Values the server leaves out are stored as NULL. The count of works is not
                    // in the list and so keeps its local value.
                    c.execute(QStringLiteral("UPDATE SettingApplicability SET title = ?, sort = ?, calc = ?, "
                                             "dateUpdate = ? WHERE uuid = ?"),
                        {section.title ? QVariant(*section.title) : QVariant(),
                            section.sort ? idValue(*section.sort) : QVariant(),
                            section.calc ? QVariant(*section.calc) : QVariant(),
                            date ? QVariant(dateTimeToText(*date)) : QVariant(), uuid});
                }
                // Runs for new and overwritten sections alike. With row version and base equal,
                // the section is level until the next local save.
                c.execute(QStringLiteral("UPDATE SettingApplicability SET version = ? WHERE uuid = ?"),
                    {idValue(server), uuid});
                SyncBaseDao::set(c, SyncBaseDao::Kind::settingApplicability, uuid, server);
            });
        // Reading the uuid directly is fine here, because a section without one has thrown and was
        // not merged.
        if (merged)
            uuids << *section.uuid;
        else if (download)
            download->keptSectionCopies.resize(kept);
    }
    return uuids;
}

// The same as for stages: sent sections that the answer does not name take the sent version as
// their base, and those it names are merged as the server's own copies. Delete notices in the
// answer are not applied.
QStringList SyncSettingApplicabilities::takeUpload(Connection& c,
    const std::vector<SyncSettingApplicabilityEntity>& sent, const ApplicabilitiesEntity& answer,
    const std::function<QString(const QString&)>& copyTitle)
{
    QSet<QString> refused;
    if (answer.applicabilities)
        for (const SyncSettingApplicabilityEntity& kept : *answer.applicabilities)
            if (kept.uuid)
                refused.insert(*kept.uuid);
    for (const SyncSettingApplicabilityEntity& section : sent)
        if (section.uuid && !section.uuid->isEmpty() && !refused.contains(*section.uuid))
            SyncBaseDao::set(c, SyncBaseDao::Kind::settingApplicability, *section.uuid, section.version.value_or(0));
    SyncSettingWorks::Download download;
    download.copyTitle = copyTitle;
    ApplicabilitiesEntity kept;
    kept.applicabilities = answer.applicabilities;
    sync(c, kept, &download);
    return download.keptSectionCopies;
}

// Takes the server's own copies of materials whose upload it refused and gives the titles of the
// copies that keep the refused edits. The guard is guardedEntry, since the merge notes bases in
// the job's index.
QStringList SyncSettingMaterials::syncMaterialsFromServer(
    Connection& c, const MaterialsEntity& answer, const std::function<QString(const QString&)>& copyTitle)
{
    SyncSettingWorks::Download download;
    download.copyTitle = copyTitle;
    if (!answer.materials)
        return {};
    for (const std::optional<SyncSettingMaterialEntity>& material : *answer.materials) {
        if (!material || !material->uuid || material->uuid->isEmpty())
            continue;
        const qsizetype kept = download.keptMaterialCopies.size();
        const bool merged = guardedEntry(
            c, download, QStringLiteral("_syncMaterialsFromServer"), QStringLiteral("Material data: "),
            [&] { return jsonText(material->toJson()); },
            [&] {
                // The server refused the edit sent for its own copy: whatever the two
                // versions say, an edit made here is kept in a copy before the server's
                // copy is taken.
                const auto found = ConnectionRecords::byUuid<SettingMaterialFields>(c, material->uuid);
                if (found && found->isEdited > 0)
                    download.keptMaterialCopies << keepMaterialCopy(c, download, *found);
                // The mark is cleared before the merge, which reads the row again. Left set, it
                // would make syncSettingMaterial either keep the local row, if the base equals the
                // server's version, or make a second copy of the same edit.
                if (found)
                    c.execute(
                        QStringLiteral("UPDATE SettingMaterial SET isEdited = 0 WHERE id = ?"), {idValue(*found->id)});
                SyncSettingWorks::syncSettingMaterial(c, material, download);
            });
        if (!merged)
            download.keptMaterialCopies.resize(kept);
    }
    return download.keptMaterialCopies;
}
