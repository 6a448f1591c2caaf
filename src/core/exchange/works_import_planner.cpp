/*
 * Works out what an import changes in the works catalogue, from a snapshot of it and the file's
 * content, and returns that as a plan of creates, updates and deletions. overwriteSections merges
 * the file's sections first; numericSectionMap then reads the merged list, and plan() matches
 * works, resolves materials and group members and collects the result. Entries that have no id yet
 * are named by their place in the plan's create lists, so the order of those lists is part of the
 * result. The plan, the material pool and the candidates only grow, so one planner serves one
 * import.
 */
#include "core/exchange/works_import_planner.h"

#include "core/services/interface_texts.h"
#include "ground/date_time_value.h"
#include "ground/json_keys.h"
#include "ground/uuid_generator.h"
#include "l10n/app_localizations.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

// The text "null" counts as no uuid, like an empty or absent one.
bool isUsableUuid(const std::optional<QString>& uuid)
{
    return uuid && !uuid->isEmpty() && *uuid != QLatin1String("null");
}

QString quotedOrEmpty(const std::optional<QString>& text)
{
    return QLatin1Char('"') + text.value_or(QString()) + QLatin1Char('"');
}

// A section's text value: text or absent. Any other kind stops the import, naming
// the section and the key, rather than being stored as its JSON text.
std::optional<QString> sectionText(const Json& section, const char* key, int position, const AppLocalizations& l)
{
    const auto it = section.find(key);
    if (it == section.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // The message names the section by its uuid when that is text, else by its place counted from
    // one: the element at position 2 is item 3.
    const auto uuid = section.find("uuid");
    const QString name = uuid != section.end() && uuid->is_string() ? QString::fromStdString(uuid->get<std::string>())
                                                                    : l.works_exchange_item_number(position + 1);
    throw WorksImportError(l.works_exchange_section_not_text(name, QString::fromLatin1(key)).toStdString());
}

// A number cut to an integer, or a text holding an integer.
std::optional<qint64> jsonInteger(const Json& value)
{
    if (value.is_number()) {
        // Outside the 64-bit range a number is no integer (converting it would be undefined).
        try {
            return JsonKeys::intValue(&value, "sort", "applicability");
        } catch (const RecordReadError&) {
            return std::nullopt;
        }
    }
    if (value.is_string()) {
        bool ok = false;
        // Blanks around the number are allowed, a fraction is not: " 12 " gives 12, while "12.5"
        // gives nothing.
        const qint64 number = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// Accepts a date text or whole milliseconds. Other kinds give no date and, unlike a wrong kind in
// sectionText, do not stop the import.
std::optional<DateTimeValue> jsonDate(const Json& object)
{
    const auto it = object.find("dateUpdate");
    if (it == object.end())
        return std::nullopt;
    if (it->is_string()) {
        const QString text = QString::fromStdString(it->get<std::string>());
        return text.isEmpty() ? std::nullopt : tryParseDateTimeText(text);
    }
    if (it->is_number_integer())
        return DateTimeValue::fromMillis(it->get<qint64>());
    return std::nullopt;
}

} // namespace

// The match is exact and case-sensitive; an unknown word gives no mode, and the caller has to deal
// with that.
std::optional<WorksImportMode> worksImportModeFromText(const QString& text)
{
    if (text == QLatin1String("replace"))
        return WorksImportMode::Replace;
    if (text == QLatin1String("insert"))
        return WorksImportMode::Insert;
    if (text == QLatin1String("merge"))
        return WorksImportMode::Merge;
    return std::nullopt;
}

// Sections are copied from m_snapshot because the parameter has already been moved from. The
// stored materials enter the pool before any created one, so they win when a title or uuid is
// shared.
WorksImportPlanner::WorksImportPlanner(WorksCatalogueSnapshot snapshot, WorksImportMode mode, Report busy, Report log,
    std::shared_ptr<const AppLocalizations> texts)
    : m_snapshot(std::move(snapshot))
    , m_mode(mode)
    , m_busy(std::move(busy))
    , m_log(std::move(log))
    , m_texts(texts ? std::move(texts) : interfaceTexts())
    , m_sections(m_snapshot.sections)
{
    for (const SettingMaterialFields& material : m_snapshot.materials)
        addToPool(material, false);
}

// Adds a material and indexes it by uuid, exact title and case-folded title. The first holder of a
// key keeps it, so later duplicates are in the pool but are not found by that key. The pool is
// only appended to, which keeps returned indexes valid.
int WorksImportPlanner::addToPool(SettingMaterialFields fields, bool created)
{
    const int index = m_pool.size();
    PoolMaterial entry {std::move(fields)};
    // Numbers the new materials apart from the stored ones: with three stored, the first two
    // created sit at pool indexes 3 and 4 but are numbered 0 and 1.
    if (created)
        entry.created = m_createdMaterials++;
    // This refers into `entry`, so it must not be used after the move into the pool below.
    const SettingMaterialFields& added = entry.fields;
    if (isUsableUuid(added.uuid) && !m_materialByUuid.contains(*added.uuid))
        m_materialByUuid.insert(*added.uuid, index);
    const QString title = added.title.value_or(QString());
    if (!title.isEmpty()) {
        if (!m_materialByTitle.contains(title))
            m_materialByTitle.insert(title, index);
        const QString folded = title.toCaseFolded();
        if (!m_materialByFoldedTitle.contains(folded))
            m_materialByFoldedTitle.insert(folded, index);
    }
    m_pool.push_back(std::move(entry));
    return index;
}

// Finds the material of a norm by uuid first, then by title regardless of case, and creates one
// when both fail. A material that is found keeps its fields as they are. A created one joins the
// pool, so the next norm naming it reuses it.
int WorksImportPlanner::materialForNorm(const SettingMaterialFields& object)
{
    if (isUsableUuid(object.uuid)) {
        if (const auto found = m_materialByUuid.constFind(*object.uuid); found != m_materialByUuid.constEnd())
            return *found;
    }
    const QString title = object.title.value_or(QString());
    if (!title.isEmpty()) {
        if (const auto found = m_materialByFoldedTitle.constFind(title.toCaseFolded());
            found != m_materialByFoldedTitle.constEnd())
            return *found;
    }
    SettingMaterialEntity fresh(object);
    // The id from the file means nothing in this catalogue, so it is dropped.
    fresh.id.reset();
    fresh.save();
    return addToPool(fresh, true);
}

// Looks up by exact title, unlike materialForNorm, which ignores case. Outside Insert mode the
// found material takes the line's price and unit but keeps its measurement; in Insert mode it is
// returned unchanged. A line without a title gets a new material each time.
int WorksImportPlanner::materialForLine(
    const QString& title, const QString& unitText, std::optional<qint64> measurement, double price)
{
    if (!title.isEmpty()) {
        if (const auto found = m_materialByTitle.constFind(title); found != m_materialByTitle.constEnd()) {
            if (m_mode != WorksImportMode::Insert) {
                PoolMaterial& entry = m_pool[*found];
                SettingMaterialEntity changed(entry.fields);
                changed.price = price;
                changed.unit = unitText;
                changed.save();
                entry.fields = changed;
                entry.updated = true;
            }
            return *found;
        }
    }
    SettingMaterialEntity fresh;
    fresh.title = title;
    fresh.unit = unitText;
    fresh.measurement = measurement;
    fresh.price = price;
    fresh.save();
    return addToPool(fresh, true);
}

// Reads the whole file list before merging it, so a text error thrown by sectionText leaves
// m_sections and m_plan as they were. The merge then updates sections with a known uuid and
// appends the others, and Replace mode picks the sections that may go.
void WorksImportPlanner::overwriteSections(const Json& list)
{
    QList<SettingApplicabilityEntity> fileSections;
    QSet<QString> fileUuids;
    int position = -1;
    for (const Json& element : list) {
        // Counted before any skip, so the number in an error matches the place in the file.
        ++position;
        if (!element.is_object()) {
            m_log(QStringLiteral("Skip applicability: invalid item"));
            continue;
        }
        const std::optional<QString> uuid = sectionText(element, "uuid", position, *m_texts);
        if (!isUsableUuid(uuid)) {
            m_log(QStringLiteral("Skip applicability: invalid item"));
            continue;
        }
        // The first section with a uuid wins, so the merge below meets each uuid once.
        if (fileUuids.contains(*uuid)) {
            m_log(QStringLiteral("Skip applicability: uuid met twice, uuid=") + *uuid);
            continue;
        }
        fileUuids.insert(*uuid);
        std::optional<qint64> sort;
        // A sort that is no integer is left absent and is ordered as 0 later.
        if (const auto it = element.find("sort"); it != element.end())
            sort = jsonInteger(*it);
        SettingApplicabilityEntity section(sectionText(element, "title", position, *m_texts), jsonDate(element), sort,
            uuid, sectionText(element, "calc", position, *m_texts), 0);
        section.save();
        fileSections.push_back(section);
    }

    // Holds positions in m_sections. They stay right during the merge because new sections are
    // added at the end.
    QHash<QString, int> storedByUuid;
    for (int i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].uuid && !storedByUuid.contains(*m_sections[i].uuid))
            storedByUuid.insert(*m_sections[i].uuid, i);
    for (const SettingApplicabilityEntity& section : fileSections) {
        const auto stored = storedByUuid.constFind(*section.uuid);
        if (stored != storedByUuid.constEnd()) {
            // The stored section is changed in place, so whatever is not assigned here, such as
            // its id, is kept.
            SettingApplicabilityEntity& target = m_sections[*stored];
            target.title = section.title;
            target.sort = section.sort;
            target.calc = section.calc;
            target.dateUpdate = section.dateUpdate;
            m_plan.sectionUpdates.push_back(target);
            m_log(QStringLiteral("Applicability updated: uuid=%1, title=%2")
                      .arg(*section.uuid, quotedOrEmpty(section.title)));
        } else {
            m_sections.push_back(section);
            m_plan.sectionCreates.push_back(section);
            m_log(QStringLiteral("Applicability created: uuid=%1, title=%2")
                      .arg(*section.uuid, quotedOrEmpty(section.title)));
        }
    }

    int kept = 0;
    if (m_mode == WorksImportMode::Replace) {
        QList<SettingApplicabilityEntity> remaining;
        for (const SettingApplicabilityEntity& section : m_sections) {
            const bool inFile = section.uuid && fileUuids.contains(*section.uuid);
            // Sections without a usable uuid cannot be compared with the file, so Replace mode
            // leaves them alone.
            if (inFile || !isUsableUuid(section.uuid)) {
                remaining.push_back(section);
                continue;
            }
            const qint64 roomWorks = m_snapshot.roomWorksBySection.value(*section.uuid);
            // Room works still name this section, so it stays and is counted for the summary.
            if (roomWorks > 0) {
                ++kept;
                m_log(QStringLiteral("Keep applicability uuid=%1: projectWorks=%2").arg(*section.uuid).arg(roomWorks));
                remaining.push_back(section);
            } else {
                // Deleted only when no imported work names it either (decided when written).
                m_plan.sectionDeleteCandidates.push_back(*section.uuid);
                remaining.push_back(section);
            }
        }
        m_sections = remaining;
    }
    // Positions in this order feed numericSectionMap. The stable sort keeps sections with equal
    // sorts in their earlier order, and an absent sort counts as 0.
    std::stable_sort(m_sections.begin(), m_sections.end(),
        [](const auto& a, const auto& b) { return a.sort.value_or(0) < b.sort.value_or(0); });
    // The planned total is left at 0 here and filled in by sectionsOverwritten() when it is asked
    // for.
    m_sectionsOverwritten = SectionsOverwritten {static_cast<int>(fileSections.size()), kept, 0};
}

// Gives nothing until overwriteSections has run.
std::optional<WorksImportPlanner::SectionsOverwritten> WorksImportPlanner::sectionsOverwritten() const
{
    if (!m_sectionsOverwritten)
        return std::nullopt;
    SectionsOverwritten summary = *m_sectionsOverwritten;
    summary.planned = m_sections.size();
    return summary;
}

QString WorksImportPlanner::sectionsWrittenLine(const SectionsOverwritten& sections, const WorksImportOutcome& outcome)
{
    // Counts what was really deleted, as the plan names mere candidates: with 10 sections planned,
    // 3 candidates and 2 deleted, the total is 8.
    const qsizetype deleted = outcome.deletedSections.size();
    return QStringLiteral("Applicabilities overwritten: imported=%1, deleted=%2, keptBecauseProjects=%3, total=%4")
        .arg(sections.imported)
        .arg(deleted)
        .arg(sections.kept)
        .arg(sections.planned - deleted);
}

// Translates section numbers into uuids. A section's own sort takes its number even from an
// earlier entry, while its position counted from zero and from one only fills free numbers.
// Sections A and B with sorts 0 and 1 give 0→A, 1→B, 2→B: A first claims 1 by position, then B's
// sort takes it over.
QHash<qint64, QString> WorksImportPlanner::numericSectionMap() const
{
    QHash<qint64, QString> map;
    const QSet<QString> leaving(m_plan.sectionDeleteCandidates.begin(), m_plan.sectionDeleteCandidates.end());
    int position = 0;
    for (const SettingApplicabilityEntity& section : m_sections) {
        // Sections that may be deleted get no number and take up no position, so no work is mapped
        // to them from here.
        if (section.uuid && leaving.contains(*section.uuid))
            continue;
        // The position advances before the uuid test, so a section without a uuid still takes up
        // its place.
        const int i = position++;
        if (!section.uuid || section.uuid->isEmpty())
            continue;
        if (section.sort)
            map.insert(*section.sort, *section.uuid);
        if (!map.contains(i))
            map.insert(i, *section.uuid);
        if (!map.contains(i + 1))
            map.insert(i + 1, *section.uuid);
    }
    return map;
}

void WorksImportPlanner::addCandidate(const SettingWorkFields& work, ImportRef ref)
{
    Candidate candidate {ref, work.title.value_or(QString()), work.type.value_or(0),
        work.applicability_uuid.value_or(QString()), work.isGroup.value_or(0) >= 1, work.isTop.value_or(0) >= 1};
    m_candidates[candidate.title].push_back(std::move(candidate));
}

// Finds the work a group member stands for by exact title and type, and by section when the member
// names one. Gives nothing when no candidate fits.
std::optional<ImportRef> WorksImportPlanner::findMember(const SettingWorkFields& member) const
{
    const auto found = m_candidates.constFind(member.title.value_or(QString()));
    if (found == m_candidates.constEnd())
        return std::nullopt;
    const qint64 type = member.type.value_or(0);
    const QString section = member.applicability_uuid.value_or(QString());
    const Candidate* best = nullptr;
    // Lower is better: a top group ranks 0, another group 1, a top work 2 and a plain work 3.
    const auto rank = [](const Candidate& c) { return (c.isGroup ? 0 : 2) + (c.isTop ? 0 : 1); };
    for (const Candidate& candidate : *found) {
        if (candidate.type != type || (!section.isEmpty() && candidate.section != section))
            continue;
        // Only a strictly better rank replaces the choice, so among equals the candidate added
        // first stays, and stored works are added before new ones.
        if (!best || rank(candidate) < rank(*best))
            best = &candidate;
    }
    if (!best)
        return std::nullopt;
    return best->ref;
}

// Copies the parsed work field by field, so an id from the file is not carried over. Absent
// numbers become 0, while isDefault stays absent if it was. The version starts at 0.
PlannedWork WorksImportPlanner::plannedWork(const SettingWorkModel& parsed)
{
    SettingWorkEntity work;
    work.applicability_uuid = parsed.applicability_uuid;
    work.title = parsed.title;
    work.uuid = parsed.uuid;
    work.dateUpdate = parsed.dateUpdate;
    work.applicability = parsed.applicability.value_or(0);
    work.step = parsed.step.value_or(0);
    work.type = parsed.type.value_or(0);
    work.measurement = parsed.measurement.value_or(0);
    work.isTop = parsed.isTop.value_or(0);
    work.sill = parsed.sill.value_or(0);
    work.isDefault = parsed.isDefault;
    work.isGroup = parsed.isGroup.value_or(0);
    work.price = parsed.price.value_or(0.0);
    work.priceExec = parsed.priceExec.value_or(0.0);
    work.version = 0;
    work.save();
    // m_keptIds is filled in Replace mode only, so in the other modes the new work has no id here.
    if (isUsableUuid(work.uuid))
        if (const auto kept = m_keptIds.constFind(*work.uuid); kept != m_keptIds.constEnd())
            work.id = *kept;
    return PlannedWork {work, {}, {}};
}

// Runs in a fixed order: drop repeated works, match the rest against the stored ones, plan price
// updates, create regular works, then groups, and gather the materials last. Later steps rely on
// the candidates and pool entries left by earlier ones.
WorksImportPlan WorksImportPlanner::plan(QList<SettingWorkModel> parsed)
{
    // One uuid twice would make two catalogue works that sync takes for one.
    QSet<QString> seen;
    QList<SettingWorkModel> works;
    for (SettingWorkModel& work : parsed) {
        // Works without a usable uuid cannot be told to repeat and all pass.
        if (isUsableUuid(work.uuid)) {
            if (seen.contains(*work.uuid)) {
                m_log(QStringLiteral("Skip work: uuid met twice, uuid=%1, title=%2")
                          .arg(*work.uuid, quotedOrEmpty(work.title)));
                continue;
            }
            seen.insert(*work.uuid);
        }
        works.push_back(std::move(work));
    }
    // Checked before clearing is planned, since Replace with nothing to write would leave an empty
    // catalogue.
    if (m_mode == WorksImportMode::Replace && works.isEmpty())
        throw WorksImportError(m_texts->works_exchange_no_readable_works().toStdString());

    QList<SettingWorkModel> stored = m_snapshot.works;
    if (m_mode == WorksImportMode::Replace) {
        m_busy(m_texts->works_exchange_busy_clearing());
        m_plan.clearWorks = true;
        // A work the file brings back under its uuid is written under its old id:
        // the rooms' work lines name their catalogue work by id.
        for (const SettingWorkModel& work : stored)
            if (isUsableUuid(work.uuid) && work.id && !m_keptIds.contains(*work.uuid))
                m_keptIds.insert(*work.uuid, *work.id);
        // With no stored works left to match, every work of the file becomes a create, and group
        // members can resolve to new works alone.
        stored.clear();
        m_log(QStringLiteral("Existing works were cleared"));
    }
    m_log(QStringLiteral("Existing works in DB before merge: %1").arg(stored.size()));

    m_busy(m_texts->works_exchange_busy_finding_new());
    QHash<QString, int> storedByUuid;
    QHash<QString, int> storedByKey;
    // The separator keeps the parts from running together: title "A1" in section 2 and title "A"
    // in section 12 would otherwise both begin "A12". An absent number is written "-", so it
    // differs from 0.
    const auto keyOf = [](const SettingWorkFields& w) {
        return w.title.value_or(QString()) + QChar(0x1F)
            + (w.applicability ? QString::number(*w.applicability) : QStringLiteral("-")) + QChar(0x1F)
            + (w.type ? QString::number(*w.type) : QStringLiteral("-"));
    };
    for (int i = 0; i < stored.size(); ++i) {
        if (isUsableUuid(stored[i].uuid) && !storedByUuid.contains(*stored[i].uuid))
            storedByUuid.insert(*stored[i].uuid, i);
        const QString key = keyOf(stored[i]);
        if (!storedByKey.contains(key))
            storedByKey.insert(key, i);
    }
    // These point into `works`, which must not grow or be reordered from here on.
    QList<const SettingWorkModel*> toCreate;
    QList<int> matched(stored.size(), 0);
    QHash<int, SettingWorkFields> updates; // stored position -> the work with the file's prices
    int toUpdate = 0;
    for (const SettingWorkModel& work : works) {
        int match = -1;
        if (isUsableUuid(work.uuid))
            match = storedByUuid.value(*work.uuid, -1);
        const int byKey = storedByKey.value(keyOf(work), -1);
        // When uuid and key lead to different stored works, the one earlier in the list is taken:
        // a uuid match at 7 and a key match at 3 give 3.
        if (byKey >= 0 && (match < 0 || byKey < match))
            match = byKey;
        if (match < 0) {
            toCreate.push_back(&work);
            continue;
        }
        ++toUpdate;
        matched[match] = 1;
        // Only Merge changes a matched work, and only its two prices, where an absent price
        // becomes 0. In Insert mode a match just keeps the work from being created again.
        if (m_mode == WorksImportMode::Merge) {
            // Two works of the file can match the same stored one; the later continues from the
            // earlier result, so its prices win and a single update is planned.
            SettingWorkEntity updated(updates.contains(match) ? updates.value(match) : stored[match]);
            updated.price = work.price.value_or(0.0);
            updated.priceExec = work.priceExec.value_or(0.0);
            if (!updates.contains(match))
                updated.save();
            updates.insert(match, updated);
        }
    }
    m_busy(m_texts->works_exchange_busy_finding_removed());
    // The stored works absent from the file are counted for the log; no deletion is planned for
    // them.
    const qsizetype absent = std::count(matched.begin(), matched.end(), 0);
    m_log(QStringLiteral("Diff result: toCreate=%1, toUpdate=%2, toDelete=%3")
              .arg(toCreate.size())
              .arg(toUpdate)
              .arg(absent));
    // A QHash has no fixed order, so the positions are sorted to give the updates in stored order.
    QList<int> updatedPositions = updates.keys();
    std::sort(updatedPositions.begin(), updatedPositions.end());
    for (int position : updatedPositions)
        m_plan.workUpdates.push_back(updates.value(position));

    // Stored works are offered before the new ones, which lets them win ties in findMember.
    for (const SettingWorkModel& work : stored)
        addCandidate(work, ImportRef {work.id.value_or(0), -1});

    m_busy(m_texts->works_exchange_busy_adding());
    QList<const SettingWorkModel*> groups;
    int created = 0;
    for (const SettingWorkModel* work : toCreate) {
        // Groups wait until all regular works are candidates, because a group may name a member
        // that comes later in the file.
        if (work->isGroup.value_or(0) >= 1) {
            groups.push_back(work);
            continue;
        }
        m_busy(work->title.value_or(QString()));
        PlannedWork planned = plannedWork(*work);
        for (const SettingWorkMaterialModel& norm : work->materials) {
            if (!norm.settingMaterialObject) {
                m_log(QStringLiteral("Пропуск материала: settingMaterialObject == null"));
                continue;
            }
            // Must come before `entry` is taken: it may add to m_pool, and growing the pool can
            // move its elements and leave the reference dangling.
            const int material = materialForNorm(*norm.settingMaterialObject);
            SettingWorkMaterialFields fields;
            fields.consumption = norm.consumption;
            fields.unit = norm.unit;
            fields.uuid = norm.uuid;
            UuidGenerator::ensure(fields.uuid);
            fields.dateUpdate = DateTimeValue::now();
            const PoolMaterial& entry = m_pool[material];
            // A stored material is named by its id, a new one by its creation number: the third
            // created becomes {0, 2}.
            planned.norms.push_back(PlannedNorm {fields,
                entry.created >= 0 ? ImportRef {0, entry.created} : ImportRef {entry.fields.id.value_or(0), -1}});
        }
        // Counted from the planned norms, so the skipped ones are left out.
        planned.work.materialCount = planned.norms.size();
        planned.work.worksCount = 0;
        // The number given here is the work's place in m_plan.workCreates, so this call and the
        // push below have to stay paired. After five regular works numbered 0 to 4, the first
        // group is 5.
        addCandidate(planned.work, ImportRef {0, created++});
        m_plan.workCreates.push_back(std::move(planned));
    }
    m_log(QStringLiteral("Created regular works=%1, deferredGroups=%2").arg(created).arg(groups.size()));

    for (const SettingWorkModel* work : groups) {
        m_busy(work->title.value_or(QString()));
        PlannedWork planned = plannedWork(*work);
        for (const SettingWorkGroupModel& member : work->groups) {
            if (!member.settingWorkObj) {
                m_log(QStringLiteral("Пропуск группы: settingWorkObj == null"));
                continue;
            }
            // A group becomes a candidate after its own members are resolved, so it can contain a
            // stored group or one created earlier, but not its own planned entry.
            const std::optional<ImportRef> found = findMember(*member.settingWorkObj);
            if (!found) {
                m_log(
                    QStringLiteral("Skip member: no work titled %1").arg(quotedOrEmpty(member.settingWorkObj->title)));
                continue;
            }
            SettingWorkGroupFields fields;
            fields.uuid = member.uuid;
            fields.dateUpdate = DateTimeValue::now();
            planned.members.push_back(PlannedMember {fields, *found});
        }
        planned.work.materialCount = 0;
        planned.work.worksCount = planned.members.size();
        addCandidate(planned.work, ImportRef {0, created++});
        m_plan.workCreates.push_back(std::move(planned));
    }

    // Walking the pool in order makes a new material's creation number its place in
    // materialCreates. A material both created and repriced in this import goes to the creates
    // with its latest fields, not to the updates. Calls to materialForLine have to come before
    // this point, or their changes are not in the returned plan.
    for (const PoolMaterial& entry : m_pool) {
        if (entry.created >= 0)
            m_plan.materialCreates.push_back(entry.fields);
        else if (entry.updated)
            m_plan.materialUpdates.push_back(entry.fields);
    }
    return m_plan;
}
