// Uploads that replace a set, against the tarvik-server program: what a replace
// removes is deleted for every other device as a delete is, so that every device
// ends with the server's set (an edit it held kept as a copy, told once); only a
// mark the server gave carries a later part, and a newer replace ends an older one,
// whose later part is refused in words the program shows.
#include "holding_proxy.h"
#include "server_program.h"
#include "sync_device_rig.h"

#include "bloc/sync/bloc/project_sync.h"
#include "core/services/interface_texts.h"
#include "data/repository/project_repository.h"
#include "domain/internet_storage/tarvik_repository.h"
#include "l10n/app_localizations.h"

#include <QDate>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace replace_rows {

using TestAwait::await;

const QString kProjects = QStringLiteral("projects");
const QString kPost = QStringLiteral("POST sync/project");

// The uuid of a device's n-th project: "<tag>…-<n>".
QString projectUuid(const QString& tag, int n)
{
    return QStringLiteral("5e1ace00-0000-4000-8000-%1%2").arg(tag).arg(n, 4, 10, QLatin1Char('0'));
}

QString projectTitle(const QString& tag, int n)
{
    return QStringLiteral("Объект %1-%2").arg(tag.toUpper()).arg(n);
}

// Projects made on the device and never sent: "Объект <TAG>-n".
void addProjects(SyncDevice& d, const QString& tag, int count)
{
    for (int n = 1; n <= count; ++n)
        d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, "
                              "projectSquare, projectSum, status, dateCreate, dateUpdate) VALUES(?, ?, 1, 1, 0, 0, 0, "
                              "0, 0, '2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000')"),
            {projectUuid(tag, n), projectTitle(tag, n)});
}

// A change of the project's form, stored as its page stores it (marked, version + 1).
void renameProject(SyncDevice& d, const QString& uuid, const QString& title)
{
    d.enter();
    ProjectRepository projects(*d.provider);
    std::optional<ProjectEntity> project = await(projects.getByUUID(uuid));
    ASSERT_TRUE(project);
    project->title = title;
    project->save();
    await(projects.updateProject(*project));
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList deviceProjects(SyncDevice& d)
{
    d.enter();
    QStringList uuids;
    for (const SqlRow& row : TestDatabase::query(*d.provider, QStringLiteral("SELECT uuid FROM Project")))
        uuids << row.value(QStringLiteral("uuid")).toString().toLower();
    return sorted(uuids);
}

QStringList deviceTitles(SyncDevice& d)
{
    d.enter();
    QStringList titles;
    for (const SqlRow& row : TestDatabase::query(*d.provider, QStringLiteral("SELECT title FROM Project")))
        titles << row.value(QStringLiteral("title")).toString();
    return sorted(titles);
}

QStringList serverProjects(const ServerProgram& server)
{
    QStringList uuids;
    for (const OutsideJson::Json& record : server.records(kProjects))
        uuids << QString::fromStdString(record.value("uuid", std::string())).toLower();
    return sorted(uuids);
}

// The device's projects among `uuids` that the server lacks: stranded.
int strandedOn(SyncDevice& d, const ServerProgram& server)
{
    const QStringList onServer = serverProjects(server);
    const QStringList here = deviceProjects(d);
    return int(
        std::count_if(here.cbegin(), here.cend(), [&](const QString& uuid) { return !onServer.contains(uuid); }));
}

QList<QStringList> projectCopiesTold(const SyncDevice& d)
{
    QList<QStringList> told;
    for (const SyncState& state : d.states)
        if (const auto* merged = std::get_if<SyncProjectState>(&state); merged && !merged->keptCopies.isEmpty())
            told << merged->keptCopies;
    return told;
}

QString copyTitle(const QString& title)
{
    return interfaceTexts()->sync_local_copy_title(
        title, syncDeviceName(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

bool endedInError(const SyncDevice& d)
{
    return std::holds_alternative<SyncErrorState>(d.bloc->state());
}

QString errorOf(const SyncDevice& d)
{
    const auto* error = std::get_if<SyncErrorState>(&d.bloc->state());
    return error ? error->message : QString();
}

} // namespace replace_rows

using namespace replace_rows;

// B made 10 projects and sent them; A, which never saw them, replaces the server's set
// with its own, in one request or in parts. B edited one of the 10 meanwhile. After
// their syncs (and a new device's first), every device and the server hold A's set
// and B's edit, which B kept as a copy and was told of once. In the overlap, A's
// replace lands between B's download and B's upload of the edit: the edit goes up
// after the replace, and stays as the project itself.
TEST(ReplaceRows, AReplaceLeavesNoDeviceWithProjectsTheServerLacks)
{
    const struct {
        const char* name;
        int aProjects; // above 50 the replace goes in parts
        bool overlap;
    } rows[] = {
        {"one request", 3, false},
        {"in parts", 60, false},
        {"the replace between B's download and upload", 3, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ServerProgram server;
        ASSERT_TRUE(server.started()) << TARVIK_SERVER_PROGRAM;
        HoldingProxy proxy(server.url);
        SyncDevice a(server.url, server.token, QStringLiteral("A"));
        SyncDevice b(proxy.url(), server.token, QStringLiteral("B"));

        addProjects(b, QStringLiteral("b"), 10);
        ASSERT_TRUE(b.fullSync());
        ASSERT_FALSE(endedInError(b)) << errorOf(b).toStdString();
        for (int n = 1; n <= 10; ++n)
            ASSERT_TRUE(server.record(kProjects, projectUuid(QStringLiteral("b"), n)));
        addProjects(a, QStringLiteral("a"), row.aProjects);
        const QString edited = projectUuid(QStringLiteral("b"), 3);
        renameProject(b, edited, QStringLiteral("Офис B"));

        if (row.overlap) {
            proxy.hold(kPost);
            b.enter();
            b.bloc->add(SyncAllEvent {});
            ASSERT_TRUE(proxy.waitHeld());
        }
        ASSERT_TRUE(a.run(SyncProjectsEvent {true}));
        ASSERT_FALSE(endedInError(a)) << errorOf(a).toStdString();
        if (row.overlap) {
            b.enter();
            proxy.release();
            ASSERT_TRUE(TestAwait::idle(b.bloc));
            ASSERT_FALSE(endedInError(b)) << errorOf(b).toStdString();
        }
        b.states.clear();
        ASSERT_TRUE(b.fullSync());
        ASSERT_TRUE(a.fullSync());
        ASSERT_TRUE(b.fullSync());
        SyncDevice c(server.url, server.token, QStringLiteral("C"));
        ASSERT_TRUE(c.fullSync());
        for (SyncDevice* d : {&a, &b, &c})
            ASSERT_FALSE(endedInError(*d)) << d->deviceId.toStdString() << ": " << errorOf(*d).toStdString();

        const QStringList everywhere = serverProjects(server);
        EXPECT_EQ(deviceProjects(a), everywhere);
        EXPECT_EQ(deviceProjects(b), everywhere);
        EXPECT_EQ(deviceProjects(c), everywhere);
        EXPECT_EQ(strandedOn(b, server), 0);
        for (int n = 1; n <= 10; ++n) {
            if (n != 3 || !row.overlap) {
                EXPECT_FALSE(everywhere.contains(projectUuid(QStringLiteral("b"), n))) << n;
            }
        }
        for (int n = 1; n <= row.aProjects; ++n)
            EXPECT_TRUE(everywhere.contains(projectUuid(QStringLiteral("a"), n))) << n;
        if (row.overlap) {
            // The edit went up after the replace: the project itself is back, once.
            EXPECT_TRUE(everywhere.contains(edited));
            EXPECT_EQ(everywhere.size(), row.aProjects + 1);
            EXPECT_TRUE(projectCopiesTold(b).isEmpty());
        } else {
            const QString title = copyTitle(QStringLiteral("Офис B"));
            EXPECT_EQ(everywhere.size(), row.aProjects + 1);
            EXPECT_TRUE(deviceTitles(c).contains(title));
            EXPECT_EQ(projectCopiesTold(b), QList<QStringList> {QStringList {title}});
        }
        EXPECT_EQ(deviceTitles(a), deviceTitles(b));
        EXPECT_EQ(deviceTitles(c), deviceTitles(b));
    }
}

// A part of a replace whose mark the server did not give (made up, another device's,
// or the mark of a replace that ended) is refused before it stores or removes
// anything; the device that was given the mark completes its replace with it.
TEST(ReplaceRows, OnlyAMarkTheServerGaveCarriesALaterPart)
{
    ServerProgram server;
    ASSERT_TRUE(server.started()) << TARVIK_SERVER_PROGRAM;
    SyncDevice a(server.url, server.token, QStringLiteral("A"));
    SyncDevice b(server.url, server.token, QStringLiteral("B"));
    addProjects(b, QStringLiteral("b"), 10);
    ASSERT_TRUE(b.fullSync());
    ASSERT_EQ(serverProjects(server).size(), 10);

    const auto partOf = [](const QString& tag, int n) {
        SyncProjectRequestEntity request;
        SyncProjectEntity project;
        project.uuid = projectUuid(tag, n);
        project.title = projectTitle(tag, n);
        project.version = 1;
        request.projects.push_back(project);
        return request;
    };
    // B begins a replace in parts: its first part is answered with the mark.
    b.enter();
    const std::optional<ProjectsEntity> first = await(b.projectsApi->syncProject(
        server.token, partOf(QStringLiteral("b"), 11), true, SyncReplacePart {QString(), false}));
    ASSERT_TRUE(first);
    const QString mark = first->replaceFrom;
    ASSERT_FALSE(mark.isEmpty());

    const struct {
        const char* name;
        QString mark;
        int status;
    } refused[] = {
        {"made up, below the account's last number", QStringLiteral("5"), 409},
        {"made up, the account's first number", QStringLiteral("1"), 409},
        {"made up, beyond anything written", QStringLiteral("1000000"), 409},
        {"given to another device", mark, 409},
        {"no number", QStringLiteral("abc"), 422},
    };
    a.enter();
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        std::optional<RequestRefused> refusal;
        try {
            await(a.projectsApi->syncProject(
                server.token, partOf(QStringLiteral("a"), 1), true, SyncReplacePart {row.mark, true}));
        } catch (const RequestRefused& error) {
            refusal = error;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->status(), row.status);
        EXPECT_FALSE(refusal->reason().isEmpty());
        // Nothing stored, nothing removed.
        EXPECT_EQ(serverProjects(server).size(), 11);
        EXPECT_FALSE(server.record(kProjects, projectUuid(QStringLiteral("a"), 1)));
    }

    // B's own mark completes B's replace: the set is its two parts.
    b.enter();
    await(
        b.projectsApi->syncProject(server.token, partOf(QStringLiteral("b"), 12), true, SyncReplacePart {mark, true}));
    EXPECT_EQ(
        serverProjects(server), sorted({projectUuid(QStringLiteral("b"), 11), projectUuid(QStringLiteral("b"), 12)}));
    // A replace that ended takes no part after its last.
    EXPECT_THROW(await(b.projectsApi->syncProject(
                     server.token, partOf(QStringLiteral("b"), 13), true, SyncReplacePart {mark, true})),
        RequestRefused);
    EXPECT_FALSE(server.record(kProjects, projectUuid(QStringLiteral("b"), 13)));
}

// A begins a replace in parts; B's replace begins and ends between A's two parts.
// B's is the newer: A's later part is refused, and the program's sync ends in an
// error that says so in the server's words, not in success. The server holds B's set;
// A's projects of its first part, which B's replace removed, were still A's unsent
// edits: A keeps them as copies, told once, and after the syncs every device and the
// server hold B's set and all of A's projects.
TEST(ReplaceRows, TheNewerOfTwoInterleavedReplacesEndsTheOlder)
{
    ServerProgram server;
    ASSERT_TRUE(server.started()) << TARVIK_SERVER_PROGRAM;
    HoldingProxy proxy(server.url);
    SyncDevice a(proxy.url(), server.token, QStringLiteral("A"));
    SyncDevice b(server.url, server.token, QStringLiteral("B"));
    addProjects(a, QStringLiteral("a"), 60);
    addProjects(b, QStringLiteral("b"), 5);

    // A's first part goes; its second waits at the proxy.
    proxy.hold(kPost);
    a.enter();
    a.bloc->add(SyncProjectsEvent {true});
    ASSERT_TRUE(proxy.waitHeld());
    proxy.release();
    proxy.hold(kPost);
    ASSERT_TRUE(proxy.waitHeld());
    ASSERT_EQ(serverProjects(server).size(), 50);

    ASSERT_TRUE(b.run(SyncProjectsEvent {true}));
    ASSERT_FALSE(endedInError(b)) << errorOf(b).toStdString();
    QStringList bSet;
    for (int n = 1; n <= 5; ++n)
        bSet << projectUuid(QStringLiteral("b"), n);
    EXPECT_EQ(serverProjects(server), sorted(bSet));

    a.enter();
    proxy.release();
    ASSERT_TRUE(TestAwait::idle(a.bloc));
    ASSERT_TRUE(endedInError(a));
    // In the interface language's words: the server's own go to the log.
    EXPECT_EQ(errorOf(a), interfaceTexts()->sync_server_refused_plain(interfaceTexts()->sync_kind_projects(), 409));
    EXPECT_EQ(serverProjects(server), sorted(bSet));
    for (const SyncState& state : a.states)
        EXPECT_FALSE(std::holds_alternative<SyncCompleteState>(state));

    a.states.clear();
    ASSERT_TRUE(a.fullSync());
    ASSERT_TRUE(b.fullSync());
    ASSERT_TRUE(a.fullSync());
    ASSERT_FALSE(endedInError(a)) << errorOf(a).toStdString();
    ASSERT_FALSE(endedInError(b)) << errorOf(b).toStdString();
    const QStringList everywhere = serverProjects(server);
    EXPECT_EQ(deviceProjects(a), everywhere);
    EXPECT_EQ(deviceProjects(b), everywhere);
    EXPECT_EQ(deviceTitles(a), deviceTitles(b));
    EXPECT_EQ(everywhere.size(), 65);
    const QStringList titles = deviceTitles(b);
    for (int n = 1; n <= 60; ++n) {
        const QString title
            = n <= 50 ? copyTitle(projectTitle(QStringLiteral("a"), n)) : projectTitle(QStringLiteral("a"), n);
        EXPECT_TRUE(titles.contains(title)) << title.toStdString();
    }
    const QList<QStringList> told = projectCopiesTold(a);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.front().size(), 50);
}

// The works catalogue replaced from A, which never saw B's works: they are deleted
// on B as well, B's edited one kept as a copy (told once), and the server and both
// devices end with the same catalogue.
TEST(ReplaceRows, AWorksReplaceLeavesNoDeviceWithWorksTheServerLacks)
{
    ServerProgram server;
    ASSERT_TRUE(server.started()) << TARVIK_SERVER_PROGRAM;
    SyncDevice a(server.url, server.token, QStringLiteral("A"));
    SyncDevice b(server.url, server.token, QStringLiteral("B"));
    for (int n = 1; n <= 3; ++n)
        b.exec(QStringLiteral("INSERT INTO SettingWork(uuid, title, type, isGroup, isTop, version, isEdited, price) "
                              "VALUES(?, ?, 0, 0, 0, 1, 1, 100)"),
            {QStringLiteral("replace-work-b%1").arg(n), QStringLiteral("Работа B-%1").arg(n)});
    // Every third run of the full sync takes the works step.
    b.bloc->setSyncCounter(2);
    ASSERT_TRUE(b.fullSync());
    ASSERT_FALSE(endedInError(b)) << errorOf(b).toStdString();
    ASSERT_TRUE(server.record(QStringLiteral("works"), QStringLiteral("replace-work-b2")));

    ASSERT_TRUE(a.run(SyncSettingWorksUploadEvent {true}));
    ASSERT_FALSE(endedInError(a)) << errorOf(a).toStdString();
    EXPECT_FALSE(server.record(QStringLiteral("works"), QStringLiteral("replace-work-b2")));
    b.exec(QStringLiteral("UPDATE SettingWork SET price = 777, isEdited = 1, version = version + 1 WHERE uuid = ?"),
        {QStringLiteral("replace-work-b2")});

    b.states.clear();
    b.bloc->setSyncCounter(2);
    ASSERT_TRUE(b.fullSync());
    a.bloc->setSyncCounter(2);
    ASSERT_TRUE(a.fullSync());
    ASSERT_FALSE(endedInError(a)) << errorOf(a).toStdString();
    ASSERT_FALSE(endedInError(b)) << errorOf(b).toStdString();
    const auto works = [](SyncDevice& d) {
        QStringList uuids;
        for (const SqlRow& row : TestDatabase::query(*d.provider, QStringLiteral("SELECT uuid FROM SettingWork")))
            uuids << row.value(QStringLiteral("uuid")).toString().toLower();
        return sorted(uuids);
    };
    QStringList onServer;
    for (const OutsideJson::Json& record : server.records(QStringLiteral("works")))
        onServer << QString::fromStdString(record.value("uuid", std::string())).toLower();
    onServer = sorted(onServer);
    EXPECT_EQ(works(a), onServer);
    EXPECT_EQ(works(b), onServer);
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(onServer.contains(QStringLiteral("replace-work-b%1").arg(n))) << n;
    const QString title = copyTitle(QStringLiteral("Работа B-2"));
    EXPECT_EQ(b.value(QStringLiteral("SELECT price FROM SettingWork WHERE title = ?"), {title}).toDouble(), 777.0);
    EXPECT_EQ(a.value(QStringLiteral("SELECT price FROM SettingWork WHERE title = ?"), {title}).toDouble(), 777.0);
    QList<QStringList> told;
    for (const SyncState& state : b.states)
        if (const auto* done = std::get_if<SyncSettingWorkCompleteState>(&state); done && !done->keptCopies.isEmpty())
            told << done->keptCopies;
    EXPECT_EQ(told, QList<QStringList> {QStringList {title}});
}

// A works replace the server refuses (a newer replace ended it, say; the in-process
// server refuses it here) ends the sync screen's run in an error state in the
// server's words, never in success.
TEST(ReplaceRows, ARefusedWorksReplaceEndsInAnErrorInTheServersWords)
{
    FakeServer server;
    const QString token = server.addAccount(QStringLiteral("a@example.com"));
    DeviceRig a(server, token, QStringLiteral("A"));
    server.faults[QStringLiteral("sync/work")] = FakeServer::Fault {FakeServer::Fault::Kind::Status, 409};
    ASSERT_TRUE(a.run(SyncSettingWorksUploadEvent {true}));
    ASSERT_TRUE(endedInError(a));
    EXPECT_EQ(errorOf(a), interfaceTexts()->sync_server_refused_plain(interfaceTexts()->sync_kind_works(), 409));
    for (const SyncState& state : a.states) {
        EXPECT_FALSE(std::holds_alternative<SyncSettingWorkCompleteState>(state));
        EXPECT_FALSE(std::holds_alternative<SyncCompleteState>(state));
    }
}
