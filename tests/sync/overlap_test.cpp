// Two devices of one account that sync at about the same time, against the
// tarvik-server program: B's upload lands after A's although B's copy was taken before
// A's landed (held at a proxy between B's download and its upload), or the two start
// together, or B saved more often while apart. For a project, a catalogue work, a
// material, a stage and a section, every order ends with both edits kept on A, on B and
// on the server (the later-landing one in a copy, told once) and every run complete.
// A device's resend after an answer it never read is taken (the in-process server loses
// the answer), and an older program's upload, which names no base, fares as before.
#include "holding_proxy.h"
#include "server_program.h"
#include "sync_device_rig.h"
#include "sync_rig.h"

#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "bloc/sync/bloc/project_sync.h"
#include "bloc/sync/bloc/sync_bloc_engine.h"
#include "core/services/interface_texts.h"
#include "data/repository/project_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_step_repository.h"
#include "data/repository/setting_work_repository.h"
#include "ground/outside_json.h"
#include "l10n/app_localizations.h"
#include "routes/server_secrets.h"
#include "routes/sync_store.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>

using TestAwait::await;

namespace {

const QString kOverlapRecord = QStringLiteral("5d0c2a3e-7b1f-4c9a-9e2d-00000000a001");
const QString kOverlapSection = QStringLiteral("5d0c2a3e-7b1f-4c9a-9e2d-00000000a0f0");

// The title a device gives the copy that keeps its edit.
QString overlapCopyTitle(const QString& title)
{
    return interfaceTexts()->sync_local_copy_title(
        title, syncDeviceName(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

QString overlapText(const OutsideJson::Json& record, const char* key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

qint64 overlapVersion(const OutsideJson::Json& record)
{
    const auto found = record.find("version");
    return found != record.end() && found->is_number() ? found->get<qint64>() : 0;
}

// A run ended as a run should: a complete state, no error.
[[nodiscard]] bool overlapEndedComplete(const SyncDevice& d)
{
    return syncCompleteOf(d.bloc->state()) != nullptr;
}

// One kind of record as the rows drive it: how A makes it, how each device saves its
// edit (B's `save`th save), what the devices and the server hold of it, how a device
// sends it as a save asks for it, which full sync runs its step, and the copies a run
// told of.
struct OverlapKind {
    const char* name;
    QString serverKind;
    QString upload; // the request that carries B's edit
    QString table;
    // The request by which B's run takes in the server's records of the kind before it
    // sends its own (none: the run sends first).
    QString download {};
    std::function<void(SyncDevice&)> create {};
    std::function<void(SyncDevice&, char side, int save)> edit {};
    std::function<QString(SyncDevice&, const QString& uuid)> facts {};
    std::function<QString(const OutsideJson::Json&)> serverFacts {};
    std::function<QString(char side, int saves)> title {}; // the record's title after the side's saves
    int every = 1; // the full sync runs the kind's step when its counter is a multiple of this
    std::function<SyncEvent(SyncDevice&)> saveUpload {}; // none: a full sync sends it
    std::function<QStringList(const SyncState&)> told {};
};

void overlapProjectEdit(SyncDevice& d, char side, int save)
{
    d.enter();
    ProjectRepository projects(*d.provider);
    std::optional<ProjectEntity> project = await(projects.getByUUID(kOverlapRecord));
    ASSERT_TRUE(project);
    if (side == 'A')
        project->house = QStringLiteral("12");
    else
        project->clientPhone = QStringLiteral("+7 900 000-00-0%1").arg(save);
    project->save();
    await(projects.updateProject(*project));
}

void overlapWorkEdit(SyncDevice& d, char side, int save)
{
    d.enter();
    std::optional<SettingWorkEntity> work = await(SettingWorkRepository(*d.provider).getByUUID(kOverlapRecord));
    ASSERT_TRUE(work);
    auto editor = makeStateHolder<SettingWorkBloc>(*d.provider);
    bool saved = false;
    QObject::connect(editor.get(), &StateHolder::changed,
        [&saved, raw = editor.get()] { saved = saved || std::holds_alternative<SettingWorkSaveState>(raw->state()); });
    editor->add(SettingWorkEditInitEvent {*work});
    ASSERT_TRUE(TestAwait::idle(editor));
    work->price = side == 'A' ? 150.0 : 200.0 + save;
    editor->add(SettingWorkSaveEvent {*work});
    ASSERT_TRUE(TestAwait::idle(editor));
    ASSERT_TRUE(saved);
}

void overlapMaterialEdit(SyncDevice& d, char side, int save)
{
    d.enter();
    std::optional<SettingMaterialEntity> material
        = await(SettingMaterialRepository(*d.provider).getByUUID(kOverlapRecord));
    ASSERT_TRUE(material);
    material->price = side == 'A' ? 150.0 : 200.0 + save;
    auto editor = makeStateHolder<SettingMaterialEditBloc>(*d.provider);
    editor->add(SettingMaterialEditSaveEvent {*material});
    ASSERT_TRUE(TestAwait::idle(editor));
    ASSERT_TRUE(std::holds_alternative<SettingMaterialEditSavedState>(editor->state()));
}

QString overlapStageTitle(char side, int saves)
{
    return side == 'A' ? QStringLiteral("Черновые работы A") : QStringLiteral("Черновые работы B%1").arg(saves);
}

QString overlapSectionTitle(char side, int saves)
{
    return side == 'A' ? QStringLiteral("Стены A") : QStringLiteral("Стены B%1").arg(saves);
}

QString overlapPriced(SyncDevice& d, const QString& table, const QString& uuid)
{
    const QVariant title = d.value(QStringLiteral("SELECT title FROM %1 WHERE uuid = ?").arg(table), {uuid});
    if (!title.isValid())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 v%3")
        .arg(title.toString())
        .arg(d.value(QStringLiteral("SELECT price FROM %1 WHERE uuid = ?").arg(table), {uuid}).toDouble())
        .arg(d.value(QStringLiteral("SELECT version FROM %1 WHERE uuid = ?").arg(table), {uuid}).toLongLong());
}

QString overlapPricedOnServer(const OutsideJson::Json& record)
{
    return QStringLiteral("%1 %2 v%3")
        .arg(overlapText(record, "title"))
        .arg(record.value("price", 0.0))
        .arg(overlapVersion(record));
}

QString overlapTitled(SyncDevice& d, const QString& table, const QString& uuid)
{
    const QVariant title = d.value(QStringLiteral("SELECT title FROM %1 WHERE uuid = ?").arg(table), {uuid});
    if (!title.isValid())
        return QStringLiteral("none");
    return QStringLiteral("%1 v%2").arg(title.toString(),
        d.value(QStringLiteral("SELECT version FROM %1 WHERE uuid = ?").arg(table), {uuid}).toString());
}

QString overlapTitledOnServer(const OutsideJson::Json& record)
{
    return QStringLiteral("%1 v%2").arg(overlapText(record, "title")).arg(overlapVersion(record));
}

template <typename State>
QStringList overlapCopiesOf(const SyncState& state)
{
    const auto* told = std::get_if<State>(&state);
    return told ? told->keptCopies : QStringList();
}

OverlapKind overlapProject()
{
    OverlapKind kind {
        "project", QStringLiteral("projects"), QStringLiteral("POST sync/project"), QStringLiteral("Project")};
    kind.create = [](SyncDevice& d) {
        d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, "
                              "projectSquare, projectSum, status, dateCreate, dateUpdate) VALUES(?, 'Дача', 1, 1, "
                              "0, 0, 0, 0, 0, '2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000')"),
            {kOverlapRecord});
    };
    kind.edit = overlapProjectEdit;
    kind.facts = [](SyncDevice& d, const QString& uuid) {
        const QVariant title = d.value(QStringLiteral("SELECT title FROM Project WHERE uuid = ?"), {uuid});
        if (!title.isValid())
            return QStringLiteral("none");
        return QStringLiteral("%1 house=%2 phone=%3 v%4")
            .arg(title.toString(),
                d.value(QStringLiteral("SELECT house FROM Project WHERE uuid = ?"), {uuid}).toString(),
                d.value(QStringLiteral("SELECT clientPhone FROM Project WHERE uuid = ?"), {uuid}).toString(),
                d.value(QStringLiteral("SELECT version FROM Project WHERE uuid = ?"), {uuid}).toString());
    };
    kind.serverFacts = [](const OutsideJson::Json& record) {
        return QStringLiteral("%1 house=%2 phone=%3 v%4")
            .arg(overlapText(record, "title"), overlapText(record, "house"), overlapText(record, "clientPhone"))
            .arg(overlapVersion(record));
    };
    kind.title = [](char, int) { return QStringLiteral("Дача"); };
    kind.saveUpload = [](SyncDevice& d) -> SyncEvent {
        SyncProjectEvent event;
        event.projectId = d.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {kOverlapRecord}).toInt();
        return event;
    };
    kind.told = overlapCopiesOf<SyncProjectState>;
    kind.download = QStringLiteral("GET sync/projects/get");
    return kind;
}

OverlapKind overlapWork()
{
    OverlapKind kind {"work", QStringLiteral("works"), QStringLiteral("POST sync/work"), QStringLiteral("SettingWork")};
    kind.create = [](SyncDevice& d) {
        d.exec(QStringLiteral("INSERT INTO SettingWork(uuid, title, type, applicability, applicability_uuid, isGroup, "
                              "isTop, price, version, isEdited) VALUES(?, 'Шпаклёвка', 0, 1, ?, 0, 0, 100, 1, 1)"),
            {kOverlapRecord, kOverlapSection});
    };
    kind.edit = overlapWorkEdit;
    kind.facts
        = [](SyncDevice& d, const QString& uuid) { return overlapPriced(d, QStringLiteral("SettingWork"), uuid); };
    kind.serverFacts = overlapPricedOnServer;
    kind.title = [](char, int) { return QStringLiteral("Шпаклёвка"); };
    kind.every = 3;
    kind.saveUpload = [](SyncDevice&) -> SyncEvent { return SyncSettingWorkEvent {kOverlapRecord}; };
    kind.told = overlapCopiesOf<SyncSettingWorkCompleteState>;
    kind.download = QStringLiteral("GET sync/works/get");
    return kind;
}

OverlapKind overlapMaterial()
{
    OverlapKind kind {"material", QStringLiteral("materials"), QStringLiteral("POST sync/material"),
        QStringLiteral("SettingMaterial")};
    kind.create = [](SyncDevice& d) {
        d.exec(QStringLiteral("INSERT INTO SettingMaterial(uuid, title, unit, measurement, price, version, isEdited) "
                              "VALUES(?, 'Шпаклёвка', 'кг', 0, 100, 1, 1)"),
            {kOverlapRecord});
    };
    kind.edit = overlapMaterialEdit;
    kind.facts
        = [](SyncDevice& d, const QString& uuid) { return overlapPriced(d, QStringLiteral("SettingMaterial"), uuid); };
    kind.serverFacts = overlapPricedOnServer;
    kind.title = [](char, int) { return QStringLiteral("Шпаклёвка"); };
    kind.every = 3;
    kind.saveUpload = [](SyncDevice&) -> SyncEvent { return SyncSettingMaterialEvent {kOverlapRecord}; };
    kind.told = overlapCopiesOf<SyncSettingMaterialState>;
    kind.download = QStringLiteral("GET sync/materials/get");
    return kind;
}

OverlapKind overlapStage()
{
    OverlapKind kind {"stage", QStringLiteral("steps"), QStringLiteral("POST sync/step"), QStringLiteral("Steps")};
    kind.create = [](SyncDevice& d) {
        d.enter();
        SettingStepEntity stage;
        stage.title = QStringLiteral("Черновые работы");
        stage.uuid = kOverlapRecord;
        stage.sort = 100;
        stage.save();
        await(SettingStepRepository(*d.provider).insertSettingStep(stage));
    };
    kind.edit = [](SyncDevice& d, char side, int save) {
        d.enter();
        SettingStepRepository stages(*d.provider);
        std::optional<SettingStepEntity> stage = await(stages.getByUUID(kOverlapRecord));
        ASSERT_TRUE(stage);
        stage->title = overlapStageTitle(side, save);
        stage->save();
        await(stages.updateSettingStep(*stage));
    };
    kind.facts = [](SyncDevice& d, const QString& uuid) { return overlapTitled(d, QStringLiteral("Steps"), uuid); };
    kind.serverFacts = overlapTitledOnServer;
    kind.title = overlapStageTitle;
    kind.every = 5;
    kind.told = overlapCopiesOf<SyncSettingStepCompleteState>;
    return kind;
}

OverlapKind overlapSection()
{
    OverlapKind kind {"section", QStringLiteral("applicabilities"), QStringLiteral("POST sync/applicability"),
        QStringLiteral("SettingApplicability")};
    kind.create = [](SyncDevice& d) {
        d.enter();
        SettingApplicabilityEntity section(
            QStringLiteral("Стены"), std::nullopt, 100, kOverlapRecord, QStringLiteral(R"({"1":"wall_area"})"));
        await(SettingApplicabilityRepository(*d.provider).createSettingsApplicability(section));
    };
    kind.edit = [](SyncDevice& d, char side, int save) {
        d.enter();
        SettingApplicabilityRepository sections(*d.provider);
        std::optional<SettingApplicabilityEntity> section = await(sections.getByUUID(kOverlapRecord));
        ASSERT_TRUE(section);
        section->title = overlapSectionTitle(side, save);
        await(sections.updateSettingsApplicability(*section));
    };
    kind.facts = [](SyncDevice& d, const QString& uuid) {
        return overlapTitled(d, QStringLiteral("SettingApplicability"), uuid);
    };
    kind.serverFacts = overlapTitledOnServer;
    kind.title = overlapSectionTitle;
    kind.told = overlapCopiesOf<SyncSettingApplicabilityCompleteState>;
    return kind;
}

// The account's server program, device A straight on it and device B behind the proxy.
struct OverlapPair {
    ServerProgram server;
    HoldingProxy proxy {server.url};
    SyncDevice a {server.url, server.token, QStringLiteral("A")};
    SyncDevice b {proxy.url(), server.token, QStringLiteral("B")};

    // Sends the device's full sync with the counter set so that the kind's step runs.
    void startSync(SyncDevice& d, const OverlapKind& kind)
    {
        d.bloc->setSyncCounter((d.bloc->syncCounter() / kind.every + 1) * kind.every - 1);
        d.enter();
        d.bloc->add(SyncAllEvent {});
    }
    [[nodiscard]] bool sync(SyncDevice& d, const OverlapKind& kind)
    {
        startSync(d, kind);
        return TestAwait::idle(d.bloc) && overlapEndedComplete(d);
    }
    // A's save sends its edit as the save's own upload would (or its full sync does).
    void startUpload(SyncDevice& d, const OverlapKind& kind)
    {
        if (!kind.saveUpload) {
            startSync(d, kind);
            return;
        }
        d.enter();
        d.bloc->add(kind.saveUpload(d));
    }
    QString serverFacts(const OverlapKind& kind, const QString& uuid) const
    {
        const std::optional<OutsideJson::Json> record = server.record(kind.serverKind, uuid);
        return record ? kind.serverFacts(*record) : QStringLiteral("none");
    }
    // The same record on A, on B and on the server.
    void expectEverywhere(const OverlapKind& kind, const QString& uuid, const QString& expected)
    {
        SCOPED_TRACE(uuid.toStdString());
        EXPECT_EQ(kind.facts(a, uuid), expected);
        EXPECT_EQ(kind.facts(b, uuid), expected);
        EXPECT_EQ(serverFacts(kind, uuid), expected);
    }
};

enum class OverlapOrder { heldBetweenDownloadAndUpload, startedTogether, savedMoreOftenApart };

// A makes the record and both devices sync; A and B each edit it once (B `bSaves`
// times, offline for the third order); then they overlap in `order`, sync until both
// have everything, and end with the record and one copy alike everywhere: the record
// with the edit that landed first, the copy with the other, told once, every run
// complete, nothing left to send.
void overlapBothEditsKept(const OverlapKind& kind, OverlapOrder order)
{
    OverlapPair p;
    ASSERT_TRUE(p.server.started()) << TARVIK_SERVER_PROGRAM;
    kind.create(p.a);
    ASSERT_TRUE(p.sync(p.a, kind));
    ASSERT_TRUE(p.sync(p.b, kind));
    ASSERT_TRUE(p.sync(p.a, kind));
    const QString before = kind.facts(p.a, kOverlapRecord);
    ASSERT_EQ(kind.facts(p.b, kOverlapRecord), before);
    ASSERT_EQ(p.serverFacts(kind, kOverlapRecord), before);

    const int bSaves = order == OverlapOrder::savedMoreOftenApart ? 2 : 1;
    if (order == OverlapOrder::savedMoreOftenApart) {
        p.b.probe.fails = true;
        for (int save = 1; save <= bSaves; ++save)
            kind.edit(p.b, 'B', save);
        ASSERT_TRUE(p.b.fullSync()); // offline: nothing moves
        p.b.probe.fails = false;
    } else {
        kind.edit(p.b, 'B', 1);
    }
    kind.edit(p.a, 'A', 1);
    p.a.states.clear();
    p.b.states.clear();

    if (order == OverlapOrder::startedTogether) {
        // A's save sends its edit as B's full sync takes in the server's records: the two
        // uploads race, whichever lands first.
        const int asked = p.proxy.count(kind.download);
        p.startSync(p.b, kind);
        if (!kind.download.isEmpty()) {
            ASSERT_TRUE(TestAwait::until([&] { return p.proxy.count(kind.download) > asked; }, 20000));
        }
        p.startUpload(p.a, kind);
        ASSERT_TRUE(TestAwait::idle(p.a.bloc, p.b.bloc));
        EXPECT_TRUE(overlapEndedComplete(p.a));
        EXPECT_TRUE(overlapEndedComplete(p.b));
    } else {
        // B takes in the server's records, and its upload waits at the proxy until A's
        // upload has landed.
        p.proxy.hold(kind.upload);
        p.startSync(p.b, kind);
        ASSERT_TRUE(p.proxy.waitHeld());
        p.startUpload(p.a, kind);
        ASSERT_TRUE(TestAwait::idle(p.a.bloc));
        EXPECT_TRUE(overlapEndedComplete(p.a));
        p.b.enter();
        p.proxy.release();
        ASSERT_TRUE(TestAwait::idle(p.b.bloc));
        EXPECT_TRUE(overlapEndedComplete(p.b));
    }
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(p.sync(p.b, kind));
        ASSERT_TRUE(p.sync(p.a, kind));
    }

    // The edit that landed first stays the record; the other lives on in a copy titled
    // as the device that kept it titles it, and holds that edit. (Both devices run in
    // this process under one host name: the edits tell which side lost.)
    const auto holds = [&kind](SyncDevice& d, const QString& uuid, char side, int saves) {
        const QString facts = kind.facts(d, uuid);
        if (kind.serverKind == QLatin1String("projects"))
            return side == 'A' ? facts.contains(QStringLiteral("house=12"))
                               : facts.contains(QStringLiteral("phone=+7 900 000-00-0%1").arg(saves));
        if (kind.serverKind == QLatin1String("works") || kind.serverKind == QLatin1String("materials"))
            return facts.contains(side == 'A' ? QStringLiteral(" 150 v") : QStringLiteral(" %1 v").arg(200 + saves));
        return facts.startsWith(kind.title(side, saves) + QLatin1Char(' '))
            || facts.startsWith(overlapCopyTitle(kind.title(side, saves)) + QLatin1Char(' '));
    };
    const char lost = holds(p.a, kOverlapRecord, 'A', 1) ? 'B' : 'A';
    EXPECT_TRUE(lost == 'B' || order == OverlapOrder::startedTogether) << "A's upload landed first";
    const char won = lost == 'B' ? 'A' : 'B';
    const int lostSaves = lost == 'B' ? bSaves : 1;
    const int wonSaves = lost == 'B' ? 1 : bSaves;
    const QString copy = p.b.value(QStringLiteral("SELECT uuid FROM %1 WHERE title = ?").arg(kind.table),
                                {overlapCopyTitle(kind.title(lost, lostSaves))})
                             .toString();
    ASSERT_FALSE(copy.isEmpty()) << kind.facts(p.a, kOverlapRecord).toStdString();
    const QString record = kind.facts(p.a, kOverlapRecord);
    p.expectEverywhere(kind, kOverlapRecord, record);
    const QString kept = kind.facts(p.a, copy);
    p.expectEverywhere(kind, copy, kept);
    EXPECT_TRUE(holds(p.a, kOverlapRecord, won, wonSaves)) << record.toStdString();
    EXPECT_FALSE(holds(p.a, kOverlapRecord, lost, lostSaves)) << record.toStdString();
    EXPECT_TRUE(holds(p.a, copy, lost, lostSaves)) << kept.toStdString();

    // Told once, on the device whose edit the copy keeps; nothing is left to send.
    QList<QStringList> told;
    for (SyncDevice* d : {&p.a, &p.b})
        for (const SyncState& state : d->states)
            if (const QStringList titles = kind.told(state); !titles.isEmpty())
                told << titles;
    EXPECT_EQ(told, QList<QStringList> {QStringList {overlapCopyTitle(kind.title(lost, lostSaves))}});
    if (kind.table != QLatin1String("Steps") && kind.table != QLatin1String("SettingApplicability")) {
        const QString edited = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE isEdited > 0").arg(kind.table);
        EXPECT_EQ(p.a.value(edited).toInt(), 0);
        EXPECT_EQ(p.b.value(edited).toInt(), 0);
    }
    // The base a record named is the device's own: the server never stores it.
    const std::optional<OutsideJson::Json> stored = p.server.record(kind.serverKind, kOverlapRecord);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains("baseVersion"));
}

} // namespace

TEST(SyncOverlapTest, BothEditsAreKeptWhateverTheOrder)
{
    for (const OverlapKind& kind :
        {overlapProject(), overlapWork(), overlapMaterial(), overlapStage(), overlapSection()})
        for (const auto& [order, name] :
            {std::pair {OverlapOrder::heldBetweenDownloadAndUpload, "B's upload held until A's landed"},
                std::pair {OverlapOrder::startedTogether, "A's upload started as B's full sync took in the server's"},
                std::pair {OverlapOrder::savedMoreOftenApart, "B saved twice apart, its upload held"}}) {
            SCOPED_TRACE(std::string(kind.name) + ": " + name);
            overlapBothEditsKept(kind, order);
        }
}

namespace {

// A's edit goes up and the server stores it, but the answer never reaches A (the
// connection breaks before it is written). Sent again, the edit names the base A was
// last level with, which is no longer the server's copy: the copy is A's own, and it
// is taken. `again`: every answer of the run is lost (the run fails and says so) and
// A saves once more before the next run.
void overlapResendTaken(const OverlapKind& kind, const QString& path, bool again)
{
    FakeServer server;
    const QString token = server.addAccount(QStringLiteral("a@example.com"));
    DeviceRig a(server, token, QStringLiteral("A"));
    DeviceRig b(server, token, QStringLiteral("B"));
    const auto sync = [&kind](SyncDevice& d) {
        d.bloc->setSyncCounter((d.bloc->syncCounter() / kind.every + 1) * kind.every - 1);
        return d.fullSync() && overlapEndedComplete(d);
    };
    kind.create(a);
    ASSERT_TRUE(sync(a));
    ASSERT_TRUE(sync(b));
    kind.edit(a, 'A', 1);
    FakeServer::Fault lost;
    lost.kind = FakeServer::Fault::Kind::Lost;
    lost.onCall = again ? 0 : server.callCounts[path] + 1;
    server.faults[path] = lost;
    a.states.clear();
    ASSERT_TRUE(a.run(kind.saveUpload(a)));
    if (again) {
        EXPECT_TRUE(std::holds_alternative<SyncErrorState>(a.bloc->state()));
        kind.edit(a, 'B', 2); // one more save, on top of the upload whose answer was lost
        server.faults.clear();
        ASSERT_TRUE(a.run(kind.saveUpload(a)));
    }
    EXPECT_TRUE(overlapEndedComplete(a));
    ASSERT_TRUE(sync(b));

    const QString record = kind.facts(a, kOverlapRecord);
    EXPECT_EQ(kind.facts(b, kOverlapRecord), record);
    const auto stored
        = SyncStore(server.store->connection())
              .record(server.store->userByToken(ServerSecrets::digest(token))->id, kind.serverKind, kOverlapRecord);
    ASSERT_TRUE(stored);
    EXPECT_EQ(kind.serverFacts(OutsideJson::parse(stored->body)), record);
    for (SyncDevice* d : {static_cast<SyncDevice*>(&a), static_cast<SyncDevice*>(&b)}) {
        EXPECT_EQ(d->value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE title = ?").arg(kind.table),
                       {overlapCopyTitle(kind.title('A', 1))})
                      .toInt(),
            0)
            << "no copy: the resend was taken";
        EXPECT_EQ(d->value(QStringLiteral("SELECT isEdited FROM %1 WHERE uuid = ?").arg(kind.table), {kOverlapRecord})
                      .toInt(),
            0);
    }
    if (kind.serverKind == QLatin1String("projects")) {
        EXPECT_TRUE(record.contains(QStringLiteral("house=12"))) << record.toStdString();
        EXPECT_EQ(record.contains(QStringLiteral("phone=+7 900 000-00-02")), again) << record.toStdString();
    } else {
        EXPECT_TRUE(record.contains(again ? QStringLiteral(" 202 v") : QStringLiteral(" 150 v")))
            << record.toStdString();
    }
}

} // namespace

TEST(SyncOverlapTest, AResendAfterALostAnswerIsTaken)
{
    const std::pair<OverlapKind, QString> kinds[] = {{overlapProject(), QStringLiteral("sync/project")},
        {overlapWork(), QStringLiteral("sync/work")}, {overlapMaterial(), QStringLiteral("sync/material")}};
    for (const auto& [kind, path] : kinds)
        for (const bool again : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (again ? ": saved again before the next run" : ": sent again"));
            overlapResendTaken(kind, path, again);
        }
}

// An older program names no base: a project it sends is taken unless the server holds
// a higher version, a catalogue work unless the server holds a higher one or the same
// one from another device; a record kept out is answered with the server's copy.
TEST(SyncOverlapTest, AnUploadThatNamesNoBaseFaresAsBefore)
{
    ServerProgram server;
    ASSERT_TRUE(server.started()) << TARVIK_SERVER_PROGRAM;
    SyncDevice a(server.url, server.token, QStringLiteral("A"));
    overlapProject().create(a);
    overlapWork().create(a);
    a.bloc->setSyncCounter(2);
    ASSERT_TRUE(a.fullSync());
    ASSERT_TRUE(server.record(QStringLiteral("projects"), kOverlapRecord));
    ASSERT_TRUE(server.record(QStringLiteral("works"), kOverlapRecord));

    const auto facts = [] { return DeviceFacts {{QStringLiteral("deviceId"), DeviceFactValue(QStringLiteral("C"))}}; };
    SyncProjectsApiImpl projects(server.url, facts);
    SyncWorksApiImpl works(server.url, facts);
    struct Row {
        const char* name;
        QString kind;
        qint64 step; // the version sent, from the stored one
        bool taken;
    };
    const Row rows[] = {
        {"a project of the stored version", QStringLiteral("projects"), 0, true},
        {"a project of a lower version", QStringLiteral("projects"), -1, false},
        {"a project of a higher version", QStringLiteral("projects"), 1, true},
        {"a work of the stored version from another device", QStringLiteral("works"), 0, false},
        {"a work of a lower version", QStringLiteral("works"), -1, false},
        {"a work of a higher version", QStringLiteral("works"), 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OutsideJson::Json record = *server.record(row.kind, kOverlapRecord);
        const qint64 stored = overlapVersion(record);
        const QString title = QStringLiteral("C: %1").arg(QString::fromLatin1(row.name));
        record["version"] = stored + row.step;
        record["title"] = title.toStdString();
        QStringList kept;
        if (row.kind == QLatin1String("projects")) {
            SyncProjectRequestEntity request;
            request.projects = {SyncProjectEntity::fromJson(record)};
            const std::optional<ProjectsEntity> answer
                = await(projects.syncProject(server.token, std::move(request), false));
            ASSERT_TRUE(answer);
            if (answer->projects)
                for (const auto& project : *answer->projects)
                    if (project)
                        kept << project->uuid;
        } else {
            SyncSettingWorkRequestEntity request;
            request.settingWorks = {SyncSettingWorkEntity::fromJson(record)};
            const std::optional<WorksEntity> answer = await(works.syncWork(server.token, std::move(request)));
            ASSERT_TRUE(answer);
            if (answer->works)
                for (const auto& work : *answer->works)
                    if (work)
                        kept << work->uuid.value_or(QString());
        }
        EXPECT_EQ(kept, row.taken ? QStringList() : QStringList {kOverlapRecord});
        const OutsideJson::Json now = *server.record(row.kind, kOverlapRecord);
        EXPECT_EQ(overlapText(now, "title") == title, row.taken);
        EXPECT_EQ(overlapVersion(now), row.taken ? stored + row.step : stored);
    }
}

// The copies of stages and sections that keep edits made here reach the screens'
// status in lists of their own, as the works' and materials' do.
TEST(SyncOverlapTest, TheStatusTellsTheStageAndSectionCopiesKept)
{
    SyncRig rig;
    rig.signIn();
    SyncBlocEngine engine(rig.bloc);
    SyncSettingStepCompleteState stages;
    stages.syncType = SyncType::steps;
    stages.keptCopies = QStringList {QStringLiteral("Черновые работы — копия")};
    SyncSettingApplicabilityCompleteState sections;
    sections.syncType = SyncType::applicabilities;
    sections.keptCopies = QStringList {QStringLiteral("Стены — копия")};
    rig.operations->plans[QStringLiteral("syncGetSettingMaterials")].states = {stages};
    rig.operations->plans[QStringLiteral("syncSettingWork")].states = {sections};
    QList<QStringList> stageCopies;
    QList<QStringList> sectionCopies;
    QObject::connect(&engine, &SyncEngine::stateChanged, [&] {
        const SyncStatus status = engine.status();
        if (!status.keptStepCopies.isEmpty())
            stageCopies << status.keptStepCopies;
        if (!status.keptSectionCopies.isEmpty())
            sectionCopies << status.keptSectionCopies;
    });
    engine.add({QString::fromLatin1(SyncEvents::syncGetSettingMaterials), {}});
    engine.add({QString::fromLatin1(SyncEvents::syncSettingWork),
        {{QString::fromLatin1(SyncEvents::uuidKey), QStringLiteral("w")}}});
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(stageCopies, QList<QStringList> {stages.keptCopies});
    EXPECT_EQ(sectionCopies, QList<QStringList> {sections.keptCopies});
}
