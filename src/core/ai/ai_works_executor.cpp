/*
 * Runs the model's calls one after another against a session that lives for one run. A work is
 * loaded once, edited in memory and compared with the snapshot taken when it was loaded, so a
 * later call builds on the edits of earlier ones. The run turns an exception into an error on the
 * call that threw it and goes on with the next call. A preview then lists the net differences,
 * while applying hands the same kind of session to a database job that writes them. The tool
 * coroutines hold references to the session and the call, so both must outlive each await.
 */
#include "core/ai/ai_works_executor.h"

#include "constants/constants_localized.h"
#include "core/ai/ai_estimate_executor.h"
#include "ground/rounding.h"
#include "l10n/app_localizations.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <map>

namespace {

constexpr double kWorkPriceMax = 100000000.0;

// A catalogue work as the run found it.
struct Snapshot {
    // These are the fields the tools can edit. Another editable field has to be added here, in
    // remember and in changesOf; otherwise its change would be neither previewed nor written.
    std::optional<QString> title;
    std::optional<double> price;
    std::optional<double> priceExec;
    std::optional<qint64> measurement;
    std::optional<QString> applicability_uuid;
    std::optional<qint64> type;
};

// What a single call did, read by apply for its answer. The created work is shared with the
// session, so the id that store gives it later is visible here too.
struct WorksOutcome {
    std::shared_ptr<SettingWorkEntity> created;
    QList<qint64> changed; // ids, each once
};

// The key for finding duplicate titles: "  Плитка " and "плитка" give the same key, while spaces
// inside the title still count.
QString normalised(const QString& title)
{
    return title.trimmed().toLower();
}

} // namespace

struct AiWorksExecutor::Session {
    // Filled by run before the first call and keyed by uuid; store raises the counts held here.
    QHash<QString, SettingApplicabilityEntity> applicabilities;
    QList<std::shared_ptr<SettingWorkEntity>> created;
    // QHash keeps no dependable order, so this list fixes the order of previewing and writing.
    // Each id may stand in it once.
    QList<qint64> loadedOrder;
    // Every call that touches an id gets this same object, which is how edits add up over a run.
    QHash<qint64, std::shared_ptr<SettingWorkEntity>> loaded;
    // Taken when a work is first loaded and left alone afterwards, so it shows the stored state
    // however many calls edit the work.
    QHash<qint64, Snapshot> snapshots;
    AiActionPlan errors; // only its error list is used
    // References into a std::map stay valid when other entries are added; run holds one across
    // awaits.
    std::map<QString, WorksOutcome> outcomes;
};

namespace {

using WorksSession = AiWorksExecutor::Session;

// Passed by value so that each coroutine frame has its own copy; the repository and session it
// refers to belong to the caller and must live until the task ends.
struct Context {
    SettingWorkRepository& works;
    WorksSession& s;
};

QString unitLabel(const QStringList& units, std::optional<qint64> index)
{
    // An index outside the list gives an empty label here, while measurementText shows the bare
    // number: with three units, index 5 gives "" here and "5" there.
    if (!index || *index < 0 || *index >= units.size())
        return QString();
    return units[static_cast<qsizetype>(*index)];
}

QString measurementText(const QStringList& units, std::optional<qint64> index)
{
    if (!index)
        return QString();
    if (*index >= 0 && *index < units.size())
        return units[static_cast<qsizetype>(*index)];
    return QString::number(*index);
}

void checkType(const AiToolCall& call, const char* name)
{
    const std::optional<qint64> type = call.integer(name);
    if (type && *type != 0 && *type != 1)
        throw AiToolError(QString::fromLatin1(name) + QStringLiteral(" must be 0 or 1"));
}

void checkPrice(const std::optional<double>& price, const char* name)
{
    // A missing price passes, since only the calling tool knows whether it is required. Both
    // bounds are allowed values.
    if (price && (*price < 0 || *price > kWorkPriceMax))
        throw AiToolError(QStringLiteral("invalid ") + QString::fromLatin1(name));
}

void checkMeasurement(const std::optional<qint64>& measurement)
{
    if (measurement && (*measurement < 0 || *measurement > 6))
        throw AiToolError(QStringLiteral("measurement must be between 0 and 6"));
}

// Throws for an unknown uuid. The reference points into the session's hash and holds only until
// that hash changes; the tools call this for the check alone.
const SettingApplicabilityEntity& requireApplicability(const WorksSession& s, const QString& uuid)
{
    const auto found = s.applicabilities.constFind(uuid);
    if (found == s.applicabilities.constEnd())
        throw AiToolError(QStringLiteral("applicability ") + uuid + QStringLiteral(" not found"));
    return *found;
}

// The caller must make sure the id is not loaded yet. A second call for the same id would list it
// twice and replace both the edited work and its snapshot, losing earlier edits.
void remember(WorksSession& s, qint64 id, const SettingWorkEntity& work)
{
    s.loadedOrder.append(id);
    s.loaded.insert(id, std::make_shared<SettingWorkEntity>(work));
    s.snapshots.insert(
        id, Snapshot {work.title, work.price, work.priceExec, work.measurement, work.applicability_uuid, work.type});
}

QCoro::Task<std::shared_ptr<SettingWorkEntity>> loadWork(Context c, qint64 id)
{
    // A loaded work comes back with the edits of earlier calls: if one call sets a price of 120, a
    // later rise of 10 percent starts from 120 and gives 132.
    if (const auto found = c.s.loaded.constFind(id); found != c.s.loaded.constEnd())
        co_return std::shared_ptr<SettingWorkEntity>(*found);
    auto reading = c.works.getById(id);
    const std::optional<SettingWorkEntity> work = co_await std::move(reading);
    if (!work)
        throw AiToolError(QStringLiteral("work %1 not found").arg(id));
    remember(c.s, id, *work);
    co_return c.s.loaded.value(id);
}

// Adds the work to the session only after the last check, so a throw leaves nothing behind. The
// work has no id until store inserts it.
QCoro::Task<> createSettingWork(Context c, const AiToolCall& call, WorksOutcome& outcome)
{
    const std::optional<QString> title = call.str("title");
    if (!title)
        throw AiToolError(QStringLiteral("title is required"));
    const std::optional<QString> uuid = call.str("applicability_uuid");
    if (!uuid)
        throw AiToolError(QStringLiteral("applicability_uuid is required"));
    requireApplicability(c.s, *uuid);
    checkType(call, "type");
    const qint64 type = call.integer("type").value_or(0);
    const std::optional<qint64> measurement = call.integer("measurement");
    checkMeasurement(measurement);
    if (!measurement)
        throw AiToolError(QStringLiteral("measurement is required"));
    const std::optional<double> price = call.number("price");
    checkPrice(price, "price");
    if (!price)
        throw AiToolError(QStringLiteral("price is required"));
    const std::optional<double> priceExec = call.number("price_exec");
    checkPrice(priceExec, "price_exec");

    // The stored works are read for the same type and section as the new one, and the first with
    // an equal key is named in the error so that the model can update it instead.
    const QString key = normalised(*title);
    auto searching = c.works.getSearch(type, *uuid);
    const QList<SettingWorkEntity> stored = co_await std::move(searching);
    std::optional<QString> duplicate;
    for (const SettingWorkEntity& work : stored) {
        if (normalised(work.title.value_or(QString())) == key) {
            duplicate = work.id ? QString::number(*work.id) : QStringLiteral("new");
            break;
        }
    }
    // Works created earlier in the run exist only in the session, so the repository cannot return
    // them. They have no id yet, hence "new".
    if (!duplicate) {
        for (const auto& work : c.s.created) {
            if (normalised(work->title.value_or(QString())) == key) {
                duplicate = QStringLiteral("new");
                break;
            }
        }
    }
    if (duplicate)
        throw AiToolError(QStringLiteral("work ") + QLatin1Char('"') + *title + QLatin1Char('"')
            + QStringLiteral(" already exists (id ") + *duplicate + QStringLiteral("), use update_setting_work"));

    SettingWorkFields f;
    f.isGroup = 0;
    f.title = *title;
    f.step = 0;
    f.type = type;
    f.applicability = 0;
    f.applicability_uuid = *uuid;
    f.measurement = *measurement;
    f.price = *price;
    f.priceExec = priceExec.value_or(0.0);
    f.isTop = 0;
    f.sill = 0;
    f.uuid = QString();
    f.isDefault = 0;
    f.materialCount = 0;
    f.worksCount = 0;
    f.version = 0;
    f.isEdited = 1;
    auto work = std::make_shared<SettingWorkEntity>(std::move(f));
    // The session and the outcome share one object; with a copy, apply would never see the id
    // assigned by store.
    c.s.created.append(work);
    outcome.created = work;
}

// All arguments are read and checked before the first assignment. An error found between
// assignments would leave the shared work half edited for the following calls.
QCoro::Task<> updateSettingWork(Context c, const AiToolCall& call, WorksOutcome& outcome)
{
    const std::optional<qint64> id = call.integer("id");
    if (!id)
        throw AiToolError(QStringLiteral("id is required"));
    auto loading = loadWork(c, *id);
    std::shared_ptr<SettingWorkEntity> work = co_await std::move(loading);
    const std::optional<QString> title = call.str("title");
    const std::optional<QString> uuid = call.str("applicability_uuid");
    if (uuid)
        requireApplicability(c.s, *uuid);
    checkType(call, "type");
    const std::optional<qint64> type = call.integer("type");
    const std::optional<qint64> measurement = call.integer("measurement");
    checkMeasurement(measurement);
    const std::optional<double> price = call.number("price");
    checkPrice(price, "price");
    const std::optional<double> priceExec = call.number("price_exec");
    checkPrice(priceExec, "price_exec");
    // Needs the loaded work, which is why loading comes before the checks. A group's title,
    // section, type and measurement can still be changed.
    if (work->isGroup == 1 && (price || priceExec))
        throw AiToolError(QStringLiteral("work %1 is a group, its prices are not editable").arg(*id));
    if (!title && !uuid && !type && !measurement && !price && !priceExec)
        throw AiToolError(QStringLiteral("nothing to update"));
    if (title)
        work->title = *title;
    if (uuid)
        work->applicability_uuid = *uuid;
    if (type)
        work->type = *type;
    if (measurement)
        work->measurement = *measurement;
    if (price)
        work->price = *price;
    if (priceExec)
        work->priceExec = *priceExec;
    // The work counts as changed even when the new values equal the old ones; whether it is
    // written is decided by hasChanges.
    if (!outcome.changed.contains(*id))
        outcome.changed.append(*id);
}

// Works in two passes: it first collects the works the scope names, then changes the prices of
// those that pass the filters. The outcome is set last, so a throw leaves it empty.
QCoro::Task<> adjustPrices(Context c, const AiToolCall& call, WorksOutcome& outcome)
{
    const std::optional<double> percent = call.number("percent");
    // A percent of 0 would change nothing and is treated like a missing one.
    if (!percent || *percent == 0)
        throw AiToolError(QStringLiteral("percent is required"));
    // The limits keep the factor between 0.1 and 6, so before rounding a price of 100 can become
    // anything from 10 to 600.
    if (*percent < -90 || *percent > 500)
        throw AiToolError(QStringLiteral("percent must be between -90 and 500"));
    const double roundTo = call.number("round_to").value_or(1.0);
    if (roundTo <= 0 || roundTo > 100000)
        throw AiToolError(QStringLiteral("invalid round_to"));
    const QString target = call.str("target").value_or(QStringLiteral("price"));
    checkType(call, "work_type");
    const std::optional<qint64> workType = call.integer("work_type");
    const std::optional<QString> scope = call.str("scope");
    // A missing scope differs from all three words and is rejected here as well, so the optional
    // can be dereferenced below.
    if (scope != QStringLiteral("ids") && scope != QStringLiteral("applicability") && scope != QStringLiteral("all"))
        throw AiToolError(QStringLiteral("scope must be ids, applicability or all"));

    // Every work is selected (and every id checked) before the first price changes.
    QList<std::shared_ptr<SettingWorkEntity>> selected;
    if (*scope == QStringLiteral("ids")) {
        const auto ids = call.arguments.find("ids");
        if (ids == call.arguments.end() || !ids->is_array() || ids->empty())
            throw AiToolError(QStringLiteral("ids is required for scope=ids"));
        for (const AiJson& element : *ids) {
            // Wrapping the element in an argument object lets the list go through the same integer
            // reading as a plain argument. An element that yields no value is skipped.
            AiToolCall holder;
            holder.arguments = AiJson {{"id", element}};
            const std::optional<qint64> id = holder.integer("id");
            if (!id)
                continue;
            auto loading = loadWork(c, *id);
            selected.append(co_await std::move(loading));
        }
    } else {
        std::optional<QString> uuid;
        if (*scope == QStringLiteral("applicability")) {
            uuid = call.str("applicability_uuid");
            if (!uuid)
                throw AiToolError(QStringLiteral("applicability_uuid is required"));
            requireApplicability(c.s, *uuid);
        }
        // For scope "all" the uuid stays unset, and the type is unset when the call gave none.
        auto searching = c.works.getSearch(workType, uuid);
        const QList<SettingWorkEntity> stored = co_await std::move(searching);
        for (const SettingWorkEntity& work : stored) {
            if (!work.id)
                continue;
            // The search returns stored rows. A work that is already loaded keeps its session
            // copy, because remembering the row again would drop earlier edits.
            if (!c.s.loaded.contains(*work.id))
                remember(c.s, *work.id, work);
            selected.append(c.s.loaded.value(*work.id));
        }
    }

    const bool onPrice = target == QStringLiteral("price") || target == QStringLiteral("both");
    const bool onPriceExec = target == QStringLiteral("price_exec") || target == QStringLiteral("both");
    QList<qint64> changed;
    for (const auto& work : selected) {
        // Tests the work as it stands in the session, so one moved from type 0 to type 1 by an
        // earlier call is left out when work_type is 0. A missing type counts as 0. The filter
        // also applies to works named by id.
        if (work->isGroup == 1 || (workType && work->type.value_or(0) != *workType))
            continue;
        if (onPrice)
            work->price = AiWorksExecutor::adjustedPrice(work->price.value_or(0.0), *percent, roundTo);
        if (onPriceExec)
            work->priceExec = AiWorksExecutor::adjustedPrice(work->priceExec.value_or(0.0), *percent, roundTo);
        if (work->id && !changed.contains(*work->id))
            changed.append(*work->id);
    }
    // Groups and works of the other type are skipped, so even a filled selection can end here; the
    // call then fails instead of reporting success.
    if (changed.isEmpty())
        throw AiToolError(QStringLiteral("no works matched"));
    outcome.changed = changed;
}

// A plain function that hands on the tool's task. It throws for an unknown name at once, before
// there is a task.
QCoro::Task<> runWorksTool(Context c, const AiToolCall& call, WorksOutcome& outcome)
{
    if (call.name == QStringLiteral("create_setting_work"))
        return createSettingWork(c, call, outcome);
    if (call.name == QStringLiteral("update_setting_work"))
        return updateSettingWork(c, call, outcome);
    if (call.name == QStringLiteral("adjust_prices"))
        return adjustPrices(c, call, outcome);
    throw AiToolError(QStringLiteral("unknown tool ") + call.name);
}

// Being a coroutine, it stores whatever runWorksTool throws in its own task, so an unknown tool
// surfaces at the await just like an error inside a tool.
QCoro::Task<> runCheckedWorksTool(Context c, const AiToolCall& call, WorksOutcome& outcome)
{
    auto task = runWorksTool(c, call, outcome);
    co_await std::move(task);
}

// Compares the session copy with its snapshot, so only the net effect of all calls counts: a price
// moved from 100 to 120 and back gives no entry. An empty result also means that store skips the
// work.
QList<AiPreviewChange> changesOf(
    const SettingWorkEntity& work, const Snapshot& before, const WorksSession& s, const QStringList& units)
{
    using E = AiEstimateExecutor;
    QList<AiPreviewChange> changes;
    if (before.title != work.title)
        changes.append({QStringLiteral("title"), before.title, work.title.value_or(QString())});
    // A missing price equals 0 here, so going from none to 0 is no change.
    if (before.price.value_or(0.0) != work.price.value_or(0.0))
        changes.append({QStringLiteral("price"), E::fmt(before.price.value_or(0.0)), E::fmt(work.price.value_or(0.0))});
    if (before.priceExec.value_or(0.0) != work.priceExec.value_or(0.0))
        changes.append({QStringLiteral("price_exec"), E::fmt(before.priceExec.value_or(0.0)),
            E::fmt(work.priceExec.value_or(0.0))});
    if (before.measurement != work.measurement)
        changes.append({QStringLiteral("measurement"), measurementText(units, before.measurement),
            measurementText(units, work.measurement)});
    if (before.applicability_uuid != work.applicability_uuid) {
        // Falls back to the uuid when the section is unknown or has no title, so that the change
        // remains visible in the preview.
        const auto name = [&s](const std::optional<QString>& uuid) {
            if (!uuid)
                return QString();
            const auto found = s.applicabilities.constFind(*uuid);
            if (found != s.applicabilities.constEnd() && found->title)
                return *found->title;
            return *uuid;
        };
        changes.append(
            {QStringLiteral("applicability"), name(before.applicability_uuid), name(work.applicability_uuid)});
    }
    if (before.type != work.type)
        changes.append(
            {QStringLiteral("type"), QString::number(before.type.value_or(0)), QString::number(work.type.value_or(0))});
    return changes;
}

bool hasChanges(const WorksSession& s, qint64 id)
{
    // The empty unit list affects only the texts of the entries, not which entries there are.
    return !changesOf(*s.loaded.value(id), s.snapshots.value(id), s, QStringList()).isEmpty();
}

// Runs inside the plan DAO's job. Created works are inserted first, then the loaded works that
// really differ are updated, in the order they were loaded.
void store(AiPlanWriter& w, WorksSession& s, QStringList& written)
{
    for (const auto& work : s.created) {
        work->save();
        // Sets the id on the shared object, from which apply later takes it for the answer.
        work->id = w.insert(*work);
        written.append(work->uuid.value_or(QString()));
        const QString uuid = work->applicability_uuid.value_or(QString());
        auto section = s.applicabilities.find(uuid);
        if (section != s.applicabilities.end()) {
            // The raised count stays in the session, so two works created in a section of 4 write
            // 5 and then 6.
            section->count = section->count.value_or(0) + 1;
            w.updateSectionCount(uuid, *section->count);
        }
    }
    for (qint64 id : s.loadedOrder) {
        if (!hasChanges(s, id))
            continue;
        const auto work = s.loaded.value(id);
        work->save();
        w.update(*work);
        written.append(work->uuid.value_or(QString()));
    }
}

} // namespace

AiWorksExecutor::AiWorksExecutor(DatabaseProvider& db)
    : m_settingWorks(db)
    , m_applicabilities(db)
    , m_planDao(db)
{
}

double AiWorksExecutor::adjustedPrice(double price, double percent, double roundTo)
{
    if (price <= 0)
        return price;
    const double factor = 1 + percent / 100;
    // For example, 333 plus 10 percent is 366.3; with roundTo 50 that is 7.326 steps, rounded to
    // 7, which gives 350. A small price can round down to 0. The lower bound matters only for a
    // percent below -100, which adjustPrices does not let through.
    return std::max(0.0, Rounding::roundWhole(price * factor / roundTo) * roundTo);
}

// Takes the calls and the session by value so that the coroutine frame keeps them alive: the
// context, the current call and its outcome are all references into them.
QCoro::Task<> AiWorksExecutor::run(QList<AiToolCall> calls, std::shared_ptr<WorksSession> session)
{
    WorksSession& s = *session;
    // Read outside the try block: a failure here belongs to no single call and ends the whole run.
    auto reading = m_applicabilities.getAllSettingApplicabilities();
    const QList<SettingApplicabilityEntity> sections = co_await std::move(reading);
    for (const SettingApplicabilityEntity& section : sections) {
        if (section.uuid)
            s.applicabilities.insert(*section.uuid, section);
    }
    const Context c {m_settingWorks, s};
    for (const AiToolCall& call : calls) {
        s.outcomes[call.id] = WorksOutcome {};
        WorksOutcome& outcome = s.outcomes[call.id];
        // Covers both starting and awaiting the tool. An AiToolError reaches the model with its
        // own message; any other exception is logged and marked as internal. Either way the loop
        // goes on.
        try {
            auto running = runCheckedWorksTool(c, call, outcome);
            co_await std::move(running);
        } catch (const AiToolError& e) {
            s.errors.setError(call.id, e.message());
        } catch (const std::exception& e) {
            qWarning().noquote() << QStringLiteral("AiWorksExecutor ") + call.name + QStringLiteral(": ")
                    + QString::fromUtf8(e.what());
            s.errors.setError(call.id, QStringLiteral("internal error: ") + QString::fromUtf8(e.what()));
        }
    }
}

QCoro::Task<AiActionPlan> AiWorksExecutor::preview(
    QList<AiToolCall> calls, std::shared_ptr<const AppLocalizations> localizations)
{
    auto session = std::make_shared<WorksSession>();
    auto running = run(calls, session);
    co_await std::move(running);
    const WorksSession& s = *session;
    const QStringList units = getMeasurementWork(*localizations);

    AiActionPlan plan;
    plan.calls = calls;
    // Items come in a fixed order: created works, changed works, then errors.
    for (const auto& work : s.created) {
        AiPreviewItem item;
        item.kind = AiPreviewKind::settingWork;
        item.action = AiPreviewAction::create;
        item.title = work->title.value_or(QString());
        const QString unit = unitLabel(units, work->measurement);
        const auto section = s.applicabilities.constFind(work->applicability_uuid.value_or(QString()));
        const QString sectionTitle
            = section != s.applicabilities.constEnd() ? section->title.value_or(QString()) : QString();
        item.subtitle = sectionTitle + QStringLiteral(" · ") + unit;
        item.unit = unit;
        item.price = work->price;
        plan.items.append(item);
    }
    for (qint64 id : s.loadedOrder) {
        const auto& work = *s.loaded.value(id);
        // Several calls on one work give a single item with their combined changes, and a work
        // that was loaded but ended up unchanged gives none.
        QList<AiPreviewChange> changes = changesOf(work, s.snapshots.value(id), s, units);
        if (changes.isEmpty())
            continue;
        AiPreviewItem item;
        item.kind = AiPreviewKind::settingWork;
        item.action = AiPreviewAction::update;
        item.title = work.title.value_or(QString());
        const auto section = s.applicabilities.constFind(work.applicability_uuid.value_or(QString()));
        if (section != s.applicabilities.constEnd())
            item.subtitle = section->title.value_or(QString());
        item.unit = unitLabel(units, work.measurement);
        item.changes = std::move(changes);
        plan.items.append(item);
    }
    // Each error becomes an item for display, and the same errors go into the plan by call id
    // below.
    for (const auto& [id, message] : s.errors.errors) {
        AiPreviewItem item;
        item.kind = AiPreviewKind::error;
        item.action = AiPreviewAction::error;
        item.title = message;
        plan.items.append(item);
    }
    plan.errors = s.errors.errors;
    co_return plan;
}

// Runs the calls afresh and takes nothing from an earlier preview, so checks and price changes
// start from what the catalogue holds now. Failed calls are answered with their error and do not
// keep the others from being written.
QCoro::Task<AiApplyResult> AiWorksExecutor::apply(QList<AiToolCall> calls)
{
    auto session = std::make_shared<WorksSession>();
    auto running = run(calls, session);
    co_await std::move(running);

    auto written = std::make_shared<QStringList>();
    // The job borrows plain pointers. Their owners are locals of this coroutine, which stays
    // suspended until the store has finished.
    WorksSession* s = session.get();
    QStringList* out = written.get();
    AiPlanDao::Job job = [s, out](AiPlanWriter& w) { store(w, *s, *out); };
    auto storing = m_planDao.store(std::move(job));
    // Has to finish before the answers are built, because the ids of created works are set inside
    // the job. If it throws, no answers are returned.
    co_await std::move(storing);

    AiApplyResult result;
    for (const AiToolCall& call : calls) {
        if (const std::optional<QString> error = session->errors.errorFor(call.id)) {
            result.results[call.id] = AiJson {{"status", "error"}, {"message", error->toStdString()}};
            continue;
        }
        AiJson answer {{"status", "applied"}};
        const WorksOutcome& outcome = session->outcomes[call.id];
        if (outcome.created)
            answer["id"] = outcome.created->id.value_or(0);
        if (!outcome.changed.isEmpty())
            answer["changed"] = outcome.changed.size();
        result.results[call.id] = answer;
    }
    // The uuids gathered by store, created works first.
    result.changedSettingWorks = *written;
    co_return result;
}
