// The six sync clients against the fake application server: each client's answer
// matrix as one table, the headers and form encoding, the path of a uuid, the
// time-outs, and the server's paging, notices and version rule.
#include "await_task.h"
#include "fake_server.h"
#include "routes/server_secrets.h"
#include "routes/sync_store.h"

#include "data/internet_storage_impl/repositories_sync/sync_api_client.h"
#include "data/internet_storage_impl/repositories_sync/sync_applicabilities_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_materials_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_projects_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_settings_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_steps_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_works_api_impl.h"
#include "domain/internet_storage/tarvik_repository.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

using TestAwait::await;

namespace {

// The device id is what the server tells devices apart by; the model is the same for all of them.
DeviceFacts factsOf(const QString& deviceId)
{
    return {{QStringLiteral("deviceId"), DeviceFactValue(deviceId)},
        {QStringLiteral("model"), DeviceFactValue(QStringLiteral("test"))}};
}

// One client of each kind on one server, as one device.
struct Clients {
    // Each client reads the device facts through a function of its own and not from a stored
    // value.
    SyncProjectsApiImpl projects;
    SyncWorksApiImpl works;
    SyncStepsApiImpl steps;
    SyncMaterialsApiImpl materials;
    SyncApplicabilitiesImpl applicabilities;
    SyncSettingsApiImpl settings;

    // Every lambda captures deviceId by value, so the clients do not depend on the caller's
    // string. Without a timeouts argument the defaults of SyncClientTimeouts apply.
    Clients(const QString& url, const QString& deviceId, SyncClientTimeouts timeouts = {})
        : projects(
            url, [deviceId] { return factsOf(deviceId); }, timeouts)
        , works(
              url, [deviceId] { return factsOf(deviceId); }, timeouts)
        , steps(
              url, [deviceId] { return factsOf(deviceId); }, timeouts)
        , materials(
              url, [deviceId] { return factsOf(deviceId); }, timeouts)
        , applicabilities(
              url, [deviceId] { return factsOf(deviceId); }, timeouts)
        , settings(
              url, [deviceId] { return factsOf(deviceId); }, timeouts)
    {
    }
};

// Builds a record whose title comes from the uuid, so records in one page can be told apart.
SyncProjectEntity projectRecord(const QString& uuid, qint64 version)
{
    SyncProjectEntity project;
    project.uuid = uuid;
    project.version = version;
    project.title = QStringLiteral("Flat ") + uuid;
    // Holds the characters that have a meaning in a form body (plus, space, ampersand, equals,
    // percent), so a value that is not fully encoded comes back changed.
    project.clientPhone = QStringLiteral("+7 (900) 123-45-67 & Co=1%");
    // Makes the list of rooms present but empty, which is different from a record without one.
    project.rooms.emplace();
    return project;
}

// Reduces any optional answer to a word, so that operations with different result types fit one
// table. An optional converts to bool only explicitly, so it cannot slip into the overload below.
template <typename T>
QString outcomeOf(const std::optional<T>& value)
{
    return value ? QStringLiteral("value") : QStringLiteral("null");
}
// For operations that report just whether they worked; false stays distinct from the null of an
// optional answer.
QString outcomeOf(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

using Operation = std::function<QCoro::Task<QString>(Clients&, QString)>;

// Wraps a client call of any result type in a coroutine that gives the outcome's word. Works for
// results that outcomeOf has an overload for.
template <typename F>
Operation op(F call)
{
    // The token is taken by value because the coroutine may read it after a suspension. The
    // captured call stays in the lambda object and is not copied into the coroutine, so the
    // Operation has to outlive the task, as do the clients; run awaits the task before it returns.
    return [call](Clients& clients, QString token) -> QCoro::Task<QString> {
        auto result = co_await call(clients, token);
        co_return outcomeOf(result);
    };
}

// One operation of the matrix. The path is the key under which a fault is set, so it has to be the
// one the client really asks for, uuid included; otherwise the fault would not be met.
struct Case {
    const char* name;
    QString path; // below "/api/"
    Operation operation;
};

// Lists 18 operations in the order of the matrix's rows, which are matched to them by position.
// The requests are captured by copy, as these locals are gone when the operations run.
std::vector<Case> operations()
{
    SyncProjectRequestEntity projects;
    projects.projects.push_back(projectRecord(QStringLiteral("p1"), 1));
    SyncSettingWorkRequestEntity works;
    SyncSettingWorkRequestEntity replacing;
    // Listed beside the plain upload because a refusal ends differently: the replacing upload
    // throws a client error where the merging one gives null.
    replacing.replace = true;
    SyncSettingStepRequestEntity steps;
    SyncSettingMaterialRequestEntity material;
    material.settingMaterial.uuid = QStringLiteral("m1");
    SyncSettingApplicabilityRequestEntity applicabilities;
    return {
        {"syncProjectsGet", QStringLiteral("sync/projects/get"),
            op([](Clients& c, QString t) { return c.projects.syncProjectsGet(t); })},
        {"syncProject", QStringLiteral("sync/project"),
            op([projects](Clients& c, QString t) { return c.projects.syncProject(t, projects, false); })},
        {"syncProjectDelete", QStringLiteral("sync/project/p1"),
            op([](Clients& c, QString t) { return c.projects.syncProjectDelete(t, QStringLiteral("p1")); })},
        {"syncSettingWorksGet", QStringLiteral("sync/works/get"),
            op([](Clients& c, QString t) { return c.works.syncSettingWorksGet(false, t); })},
        {"syncWork", QStringLiteral("sync/work"),
            op([works](Clients& c, QString t) { return c.works.syncWork(t, works); })},
        {"syncWork replacing", QStringLiteral("sync/work"),
            op([replacing](Clients& c, QString t) { return c.works.syncWork(t, replacing); })},
        {"syncWorkDelete", QStringLiteral("sync/work/w1"),
            op([](Clients& c, QString t) { return c.works.syncWorkDelete(t, QStringLiteral("w1")); })},
        {"syncSettingStepsGet", QStringLiteral("sync/steps/get"),
            op([](Clients& c, QString t) { return c.steps.syncSettingStepsGet(t); })},
        {"syncStep", QStringLiteral("sync/step"),
            op([steps](Clients& c, QString t) { return c.steps.syncStep(t, steps); })},
        {"syncStepDelete", QStringLiteral("sync/step/s1"),
            op([](Clients& c, QString t) { return c.steps.syncStepDelete(t, QStringLiteral("s1")); })},
        {"syncSettingMaterialsGet", QStringLiteral("sync/materials/get"),
            op([](Clients& c, QString t) { return c.materials.syncSettingMaterialsGet(t); })},
        {"syncMaterial", QStringLiteral("sync/material"),
            op([material](Clients& c, QString t) { return c.materials.syncMaterial(t, material); })},
        {"syncSettingMaterialDelete", QStringLiteral("sync/material/m1"),
            op([](Clients& c, QString t) { return c.materials.syncSettingMaterialDelete(t, QStringLiteral("m1")); })},
        {"syncSettingApplicabilitiesGet", QStringLiteral("sync/applicability/get"),
            op([](Clients& c, QString t) { return c.applicabilities.syncSettingApplicabilitiesGet(t); })},
        {"syncApplicability", QStringLiteral("sync/applicability"), op([applicabilities](Clients& c, QString t) {
             return c.applicabilities.syncApplicability(t, applicabilities);
         })},
        {"syncApplicabilityDelete", QStringLiteral("sync/applicability/a1"), op([](Clients& c, QString t) {
             return c.applicabilities.syncApplicabilityDelete(t, QStringLiteral("a1"));
         })},
        {"syncSettingsGet", QStringLiteral("sync/settings/get"),
            op([](Clients& c, QString t) { return c.settings.syncSettingsGet(t); })},
        {"syncSettings", QStringLiteral("sync/settings"),
            op([](Clients& c, QString t) { return c.settings.syncSettings(t, SyncSettingsEntity {}); })},
    };
}

// What the operation gives, or how it fails.
QString run(const Operation& operation, Clients& clients, const QString& token)
{
    // The two named kinds are caught first, so that what reaches std::exception is reported as a
    // read error.
    try {
        // The limit keeps a hanging exchange from blocking the whole test run.
        return await(operation(clients, token), 20000);
    } catch (const NetworkError&) {
        return QStringLiteral("network error");
    } catch (const ClientError& error) {
        // The message becomes part of the outcome, so the table also checks which HTTP status it
        // names.
        return QStringLiteral("client error: ") + error.message();
    } catch (const std::exception&) {
        return QStringLiteral("read error");
    }
}

} // namespace

// Per operation: success, a refusal (404), a 201, an unreadable 200, a page of the
// wrong kind, a page without "total", a dropped connection and an unknown token.
TEST(SyncClientsTest, AnswerMatrix)
{
    // The expected outcomes of one operation, in the order of the columns further down.
    struct Row {
        const char* name;
        QString ok, refused, created, unreadable, wrongKind, noTotal, dropped, unknownToken;
    };
    const QString value = QStringLiteral("value"), null = QStringLiteral("null"), yes = QStringLiteral("true"),
                  no = QStringLiteral("false"), net = QStringLiteral("network error"),
                  read = QStringLiteral("read error");
    // The project upload names the status it was refused with, which is why the refused, created
    // and unknown-token columns need three texts.
    const QString fail404 = QStringLiteral("client error: Project upload failed (HTTP 404)");
    const QString fail201 = QStringLiteral("client error: Project upload failed (HTTP 201)");
    const QString fail401 = QStringLiteral("client error: Project upload failed (HTTP 401)");
    // A replacing works upload that the server refuses must not pass for one it took.
    const QString works404 = QStringLiteral("client error: Works upload failed (HTTP 404)");
    const QString works201 = QStringLiteral("client error: Works upload failed (HTTP 201)");
    const QString works401 = QStringLiteral("client error: Works upload failed (HTTP 401)");
    // Operations answering true or false go by the status alone, so an unreadable 200 still gives
    // true, while a 201 counts as a refusal. Downloads differ: works, steps, materials and
    // settings throw on an unreadable body, projects and applicabilities give null. The
    // applicability client also turns a dropped connection into null or false where the others
    // throw a network error. A missing "total" is an error for works, steps and materials but not
    // for applicabilities and settings.
    const std::vector<Row> rows {
        {"syncProjectsGet", value, null, null, null, null, null, net, null},
        {"syncProject", value, fail404, fail201, null, null, null, net, fail401},
        {"syncProjectDelete", yes, no, no, yes, yes, yes, net, no},
        {"syncSettingWorksGet", value, null, null, read, read, read, net, null},
        {"syncWork", value, null, null, null, null, null, net, null},
        {"syncWork replacing", value, works404, works201, null, null, null, net, works401},
        {"syncWorkDelete", yes, no, no, yes, yes, yes, net, no},
        {"syncSettingStepsGet", value, null, null, read, read, read, net, null},
        {"syncStep", yes, no, no, yes, yes, yes, net, no},
        {"syncStepDelete", yes, no, no, yes, yes, yes, net, no},
        {"syncSettingMaterialsGet", value, null, null, read, read, read, net, null},
        {"syncMaterial", value, null, null, null, null, value, net, null},
        {"syncSettingMaterialDelete", yes, no, no, yes, yes, yes, net, no},
        {"syncSettingApplicabilitiesGet", value, null, null, null, null, value, null, null},
        {"syncApplicability", yes, no, no, yes, yes, yes, no, no},
        {"syncApplicabilityDelete", yes, no, no, yes, yes, yes, no, no},
        {"syncSettingsGet", value, null, null, read, read, value, net, null},
        {"syncSettings", yes, no, no, yes, yes, yes, net, no},
    };
    const std::vector<Case> cases = operations();
    // Rows and operations are paired by index, so equal sizes keep both reads in range.
    ASSERT_EQ(cases.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const Case& c = cases[i];
        // Catches a row and an operation that no longer stand at the same place; without it a row
        // would be checked against another operation.
        ASSERT_STREQ(c.name, row.name);
        using Kind = FakeServer::Fault::Kind;
        // What the server does in each column. The first and the last have no fault: in the last
        // only the token is wrong.
        const std::vector<std::pair<const char*, std::optional<FakeServer::Fault>>> columns {{"ok", std::nullopt},
            {"refused", FakeServer::Fault {Kind::Status, 404}}, {"created", FakeServer::Fault {Kind::Status, 201}},
            {"unreadable", FakeServer::Fault {Kind::MalformedJson}}, {"wrongKind", FakeServer::Fault {Kind::WrongKind}},
            {"noTotal", FakeServer::Fault {Kind::NoTotal}}, {"dropped", FakeServer::Fault {Kind::Drop}},
            {"unknownToken", std::nullopt}};
        // Has to keep the order of the columns above, because both are read with the same index.
        const QString expected[] {row.ok, row.refused, row.created, row.unreadable, row.wrongKind, row.noTotal,
            row.dropped, row.unknownToken};
        for (std::size_t column = 0; column < columns.size(); ++column) {
            // Every cell gets a server of its own, 18 * 8 = 144 in all, so that nothing uploaded
            // and no fault set in one cell reaches the next.
            FakeServer server;
            const QString token = server.addAccount(QStringLiteral("a@example.com"));
            if (columns[column].second)
                server.faults[c.path] = *columns[column].second;
            Clients clients(server.url(), QStringLiteral("device-a"));
            // The details download needs details stored: an account without any is
            // answered with an empty "company", which is no record.
            if (QLatin1String(row.name) == QLatin1String("syncSettingsGet")) {
                SyncSettingsEntity company;
                company.title = QStringLiteral("Ремонт под ключ");
                // Sent with the valid token in every column. Faults go by path, and sync/settings
                // is not the faulted sync/settings/get, so the details are stored even where the
                // download is to fail.
                EXPECT_TRUE(TestAwait::await(clients.settings.syncSettings(token, company)));
            }
            // Column 7 is the unknown token; the number has to change if the columns are
            // reordered.
            const QString used = column == 7 ? QStringLiteral("unknown-token") : token;
            EXPECT_EQ(run(c.operation, clients, used), expected[column]) << row.name << " / " << columns[column].first;
        }
    }
}

// Follows one project from the upload's headers and body to the other device's download, so an
// encoding mistake shows both in the request and in the value received.
TEST(SyncClientsTest, HeadersAndFormBodyCarryEveryValueIntact)
{
    FakeServer server;
    const QString token = server.addAccount(QStringLiteral("a@example.com"));
    int factsRead = 0;
    // The counter shows when the client asks for the facts: once for the upload and once for the
    // delete.
    SyncProjectsApiImpl upload(server.url(), [&factsRead] {
        ++factsRead;
        return factsOf(QStringLiteral("device-a"));
    });
    SyncProjectsApiImpl other(server.url(), [] { return factsOf(QStringLiteral("device-b")); });
    // Makes device-b known to the account before the delete, so that it is owed the notice checked
    // at the end. It is also request 0 on the server.
    EXPECT_TRUE(await(other.syncProjectsGet(token))->projects->empty());
    SyncProjectRequestEntity request;
    request.projects.push_back(projectRecord(QStringLiteral("p1"), 1));
    await(upload.syncProject(token, request));
    await(upload.syncProjectDelete(token, QStringLiteral("p1")));
    EXPECT_EQ(factsRead, 2); // the device header is made afresh for every request

    // Request 1 is the upload: 0 was the other device's download and 2 is the delete. The
    // reference is not used after the next upload, since a list that grows may move its elements.
    const FakeServer::Request& post = server.requests.at(1);
    EXPECT_EQ(post.header("Accept"), "application/json");
    EXPECT_EQ(post.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(post.header("x-DeviceInfo"), encodeDeviceInfoHeader(factsOf(QStringLiteral("device-a"))).toLatin1());
    // In a form body a plain plus sign is read as a space. Its absence shows that the phone's plus
    // was encoded and that spaces were not written as plus signs.
    EXPECT_FALSE(post.body.contains('+'));
    // No replace argument was given to syncProject, so the merging upload with replace=false is
    // the default.
    EXPECT_TRUE(post.body.endsWith("&v=2&replace=false")) << post.body.toStdString();

    // The account's other device downloads the phone as it was typed, and the notice
    // of the deleted project.
    request.projects.front().uuid = QStringLiteral("p2");
    // p1 is deleted by now. Sending p2 gives the next page both a record and a notice.
    await(upload.syncProject(token, request));
    const auto page = await(other.syncProjectsGet(token));
    // Only p2 comes as a record; the deleted p1 is seen in the notices alone.
    ASSERT_TRUE(page && page->projects && page->projects->size() == 1);
    EXPECT_EQ(page->projects->front()->clientPhone, QStringLiteral("+7 (900) 123-45-67 & Co=1%"));
    ASSERT_TRUE(page->deletes && page->deletes->size() == 1);
    EXPECT_EQ(page->deletes->front()->type, QStringLiteral("project_delete"));
    EXPECT_EQ(page->deletes->front()->uuid, QStringLiteral("p1"));
}

// A uuid must not be able to change which address is called, whatever characters it holds.
TEST(SyncClientsTest, AUuidIsOnePathSegment)
{
    FakeServer server;
    const QString token = server.addAccount(QStringLiteral("a@example.com"));
    SyncWorksApiImpl works(server.url(), [] { return factsOf(QStringLiteral("d")); });
    // True although no such work was ever stored, since the delete goes by the answer's status.
    EXPECT_TRUE(await(works.syncWorkDelete(token, QStringLiteral("../../user?x=1#y"))));
    EXPECT_EQ(server.last().method, "DELETE");
    // The slashes, question mark, equals sign and hash become %2F, %3F, %3D and %23, so nothing is
    // left that would start a new segment, a query or a fragment. The dots stay as they are and do
    // no harm inside a longer segment.
    EXPECT_EQ(server.last().path, QStringLiteral("/api/sync/work/..%2F..%2Fuser%3Fx%3D1%23y"));
    // The next two are refused before anything is sent, which the unchanged number of requests
    // proves. A segment of just ".." would be resolved to the parent path, and an empty one would
    // name no record at all.
    const qsizetype before = server.requests.size();
    EXPECT_FALSE(await(works.syncWorkDelete(token, QStringLiteral(".."))));
    EXPECT_FALSE(await(works.syncWorkDelete(token, QString())));
    EXPECT_EQ(server.requests.size(), before);
}

TEST(SyncClientsTest, OneTimerForTheWholeExchange)
{
    FakeServer server;
    const QString token = server.addAccount(QStringLiteral("a@example.com"));
    // Both limits are 300 while the faults below hold the answer back for 1500, so the client's
    // timer must end the exchange well before the server answers.
    Clients clients(server.url(), QStringLiteral("d"), SyncClientTimeouts {300, 300});
    server.faults[QStringLiteral("sync/projects/get")] = {FakeServer::Fault::Kind::Delay, 200, 1500};
    server.faults[QStringLiteral("sync/project")] = {FakeServer::Fault::Kind::Delay, 200, 1500};
    server.faults[QStringLiteral("sync/applicability/get")] = {FakeServer::Fault::Kind::Delay, 200, 1500};
    SyncProjectRequestEntity upload;
    upload.projects.push_back(projectRecord(QStringLiteral("p1"), 1));
    // One download and one upload, so that both kinds of request are seen to run into the limit.
    const std::function<void()> calls[] {
        [&] { await(clients.projects.syncProjectsGet(token)); },
        [&] { await(clients.projects.syncProject(token, upload)); }, // the merging upload
    };
    for (const auto& call : calls) {
        try {
            call();
            // Reached only when the call returned normally; the loop still goes on to the other
            // call.
            ADD_FAILURE() << "no time-out";
        } catch (const NetworkError& error) {
            // Checks the kind as well, because a dropped connection is a NetworkError too.
            EXPECT_EQ(error.kind(), NetworkError::Kind::timeOut);
        }
    }
    // This client reports a time-out as no value instead of throwing, as it does with a dropped
    // connection in the matrix.
    EXPECT_FALSE(await(clients.applicabilities.syncSettingApplicabilitiesGet(token)));
}

// Device a uploads and device b downloads, and the test follows b's place in the list page by
// page.
TEST(SyncClientsTest, PagesFollowEachDevicesCursorAndTheVersionRule)
{
    FakeServer server;
    // Pages of two make the three records below come as a page of two and a page of one.
    server.routes->setSyncPageSize(2);
    const QString token = server.addAccount(QStringLiteral("a@example.com"));
    Clients a(server.url(), QStringLiteral("device-a"));
    Clients b(server.url(), QStringLiteral("device-b"));
    SyncProjectRequestEntity request;
    for (int i = 1; i <= 3; ++i)
        request.projects.push_back(projectRecord(QStringLiteral("p%1").arg(i), 5));
    // An upload the server took in full is answered with an empty list, so there is nothing to
    // write back.
    EXPECT_FALSE(await(a.projects.syncProject(token, request))->projects->size());

    // A lower version is kept out and answered with the stored copy.
    SyncProjectRequestEntity older;
    // Version 4 against the stored 5: the server keeps its own and returns it, so the sender can
    // replace its older copy.
    older.projects.push_back(projectRecord(QStringLiteral("p1"), 4));
    const auto kept = await(b.projects.syncProject(token, older));
    ASSERT_TRUE(kept && kept->projects->size() == 1);
    EXPECT_EQ(kept->projects->front()->version, 5);

    // Each page comes again until the device acknowledges it by its name with the
    // next request: a download started anew gets the page it never acknowledged.
    std::vector<std::pair<qsizetype, qint64>> pages;
    // The name of the last page b took in; empty in the first round, when there is nothing to
    // acknowledge.
    QString stored;
    for (int i = 0; i < 3; ++i) {
        const auto page = await(b.projects.syncProjectsGet(token, stored));
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->pageId.isEmpty());
        pages.push_back({qsizetype(page->projects->size()), page->total});
        // Asks again without a page name. That must not count as an acknowledgement, so the same
        // page has to come back under the same name.
        const auto again = await(b.projects.syncProjectsGet(token));
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *page);
        EXPECT_EQ(again->pageId, page->pageId);
        // Acknowledged only with the next round's request, which is what moves b on to the
        // following page.
        stored = page->pageId;
    }
    // The second number is what remains after the page: of three records two are served and one is
    // left, then one is served and none is left, and the third round is empty.
    EXPECT_EQ(pages, (std::vector<std::pair<qsizetype, qint64>> {{2, 1}, {1, 0}, {0, 0}}));
    // A name the server never gave skips nothing.
    SyncProjectRequestEntity later;
    later.projects.push_back(projectRecord(QStringLiteral("p4"), 1));
    await(a.projects.syncProject(token, later));
    // Neither a name past the end nor an unreadable one moves the cursor, so p4 is served both
    // times.
    EXPECT_EQ(await(b.projects.syncProjectsGet(token, QStringLiteral("999999:0")))->projects->size(), 1);
    EXPECT_EQ(await(b.projects.syncProjectsGet(token, QStringLiteral("junk")))->projects->size(), 1);
    // The uploading device does not get its own records back.
    EXPECT_TRUE(await(a.projects.syncProjectsGet(token))->projects->empty());
}

// A record written after the newest one was deleted, by a server started again, is
// numbered past every device's cursor: a device that had received the deleted one
// still gets the new one.
TEST(SyncClientsTest, ARecordAfterADeletedNewestOneStillReachesEveryDevice)
{
    // Works on the store directly, without clients, because the test needs two stores over the
    // same data.
    FakeServer server;
    const QString token = server.addAccount(QStringLiteral("a@example.com"));
    // The store looks a user up by the token's digest and not by the token itself.
    const qint64 user = server.store->userByToken(ServerSecrets::digest(token))->id;
    const QString kind = QStringLiteral("projects");
    // This store and the later one share the connection, so what the second knows can only come
    // from the database, as after a restart.
    SyncStore before(server.store->connection());
    for (const QString& uuid : {QStringLiteral("p1"), QStringLiteral("p2")})
        ASSERT_TRUE(before.put(user, kind, {uuid, 1, QByteArray("{}")}, QStringLiteral("device-a")));
    // The empty last argument acknowledges nothing; both records fit in the page of ten.
    const SyncStore::Page received = before.acknowledgedPage(user, QStringLiteral("device-b"), kind, 10, {});
    ASSERT_EQ(received.bodies.size(), 2);
    // Acknowledging the page moves device-b's cursor past p2, the newest record.
    EXPECT_TRUE(before.acknowledgedPage(user, QStringLiteral("device-b"), kind, 10, received.id).bodies.isEmpty());
    // Takes away the highest number. If the next number were derived from the records still there,
    // p3 would get p2's number again, say 2 after a remaining 1, and a cursor already at 2 would
    // skip it.
    ASSERT_TRUE(
        before.remove(user, kind, QStringLiteral("p2"), *SyncStore::noticeOf(kind), QStringLiteral("device-a")));

    SyncStore restarted(server.store->connection());
    // Written through the new store, which has to find the next number without having seen p2.
    ASSERT_TRUE(restarted.put(
        user, kind, {QStringLiteral("p3"), 1, QByteArray("{\"uuid\":\"p3\"}")}, QStringLiteral("device-a")));
    // Sends the same acknowledgement again, as a device would that has received nothing since. The
    // page must hold p3 and nothing else.
    const SyncStore::Page next = restarted.acknowledgedPage(user, QStringLiteral("device-b"), kind, 10, received.id);
    ASSERT_EQ(next.bodies.size(), 1);
    EXPECT_EQ(next.bodies.front(), QByteArray("{\"uuid\":\"p3\"}"));
}

// Delete notices wait for their page's acknowledgement like records do; a device
// that sends no acknowledgement at all is served as before, its cursor moving as
// pages are served.
TEST(SyncClientsTest, NoticesWaitForTheAcknowledgementAndOlderDevicesAreServedAsBefore)
{
    FakeServer server;
    const QString token = server.addAccount(QStringLiteral("a@example.com"));
    Clients a(server.url(), QStringLiteral("device-a"));
    Clients b(server.url(), QStringLiteral("device-b"));
    EXPECT_TRUE(await(b.projects.syncProjectsGet(token))); // b is one of the account's devices
    SyncProjectRequestEntity request;
    request.projects.push_back(projectRecord(QStringLiteral("p1"), 1));
    await(a.projects.syncProject(token, request));
    EXPECT_TRUE(await(a.projects.syncProjectDelete(token, QStringLiteral("p1"))));
    // p1 was uploaded and deleted between b's two downloads, so b learns of it through the notice
    // alone.
    const auto first = await(b.projects.syncProjectsGet(token));
    ASSERT_TRUE(first && first->deletes && first->deletes->size() == 1);
    // No acknowledgement was sent, so the notice is still owed and comes a second time.
    const auto again = await(b.projects.syncProjectsGet(token));
    ASSERT_TRUE(again && again->deletes && again->deletes->size() == 1);
    // Naming the first page settles the notice, and the list of deletes is then present but empty.
    const auto after = await(b.projects.syncProjectsGet(token, first->pageId));
    ASSERT_TRUE(after && after->deletes);
    EXPECT_TRUE(after->deletes->empty());

    // Without the header: served once, gone.
    request.projects.front().uuid = QStringLiteral("p2");
    await(a.projects.syncProject(token, request));
    // Built by hand and given straight to the routes, so that the request has exactly these two
    // headers and no acknowledgement.
    const auto plain = [&] {
        ServerCall call;
        call.method = "GET";
        call.path = QStringLiteral("sync/projects/get");
        call.headers = {{"Authorization", "Bearer " + token.toUtf8()},
            {"x-DeviceInfo", encodeDeviceInfoHeader(factsOf(QStringLiteral("device-b"))).toLatin1()}};
        const ServerAnswer answer = server.routes->handle(call);
        EXPECT_EQ(answer.status, 200);
        // A device that sends no acknowledgement is given no page name either: the answer has no
        // extra headers.
        EXPECT_TRUE(answer.headers.isEmpty());
        return nlohmann::json::parse(answer.body.toStdString())["projects"].size();
    };
    // p2 comes with the first call; serving it has already moved the cursor, so the second call
    // finds nothing.
    EXPECT_EQ(plain(), 1u);
    EXPECT_EQ(plain(), 0u);
}

// Checks the two helpers that prepare text for showing: long bodies are shortened and a cookie's
// value is hidden.
TEST(SyncClientsTest, CutBodiesAndMaskedHeaders)
{
    // The limit of 500 is inclusive: 500 characters stay whole, while 501 become 500 plus three
    // dots, 503 in all.
    EXPECT_EQ(SyncApiClient::cutBody(QString(500, QLatin1Char('x'))).size(), 500);
    EXPECT_EQ(
        SyncApiClient::cutBody(QString(501, QLatin1Char('x'))), QString(500, QLatin1Char('x')) + QStringLiteral("..."));
    // One header with a secret value and one without, to show that masking does not take the
    // harmless one with it.
    const QString shown = SyncApiClient::headersText(
        {{"Set-Cookie", "session=0123456789abcdef0123456789"}, {"Content-Type", "application/json"}});
    EXPECT_FALSE(shown.contains(QStringLiteral("0123456789abcdef0123456789")));
    EXPECT_TRUE(shown.contains(QStringLiteral("application/json")));
}

// A material upload's answer: the server's own copy when it kept it over the one
// sent; an older server's "{}" (or an empty body) means the material was taken.
TEST(SyncClientsTest, MaterialUploadAnswers)
{
    FakeServer server;
    const QString token = server.addAccount(QStringLiteral("a@example.com"));
    Clients a(server.url(), QStringLiteral("device-a"));
    Clients b(server.url(), QStringLiteral("device-b"));
    SyncSettingMaterialRequestEntity request;
    request.settingMaterial.uuid = QStringLiteral("m1");
    request.settingMaterial.title = QStringLiteral("Грунт");
    request.settingMaterial.version = 3;
    // The first copy the server sees, so it is taken. An accepted upload still gives a value, with
    // the list of materials absent or empty.
    const auto taken = await(a.materials.syncMaterial(token, request));
    ASSERT_TRUE(taken);
    EXPECT_TRUE(!taken->materials || taken->materials->empty());
    // B's lower version, and its equal one, are refused and answered with A's copy.
    for (const qint64 version : {2, 3}) {
        // 2 is below the stored version 3 and 3 equals it. An equal number from another device
        // does not win either, because the two copies may differ.
        request.settingMaterial.version = version;
        request.settingMaterial.title = QStringLiteral("Грунт B");
        // A refusal is not an error to the client: the answer has a value, and the material in it
        // is what tells the caller to take over the server's copy.
        const auto refused = await(b.materials.syncMaterial(token, request));
        ASSERT_TRUE(refused);
        ASSERT_TRUE(refused->materials && refused->materials->size() == 1);
        const auto& kept = refused->materials->front();
        // The list's entries can be empty themselves, so this is checked before the title is read.
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->title, QStringLiteral("Грунт"));
        EXPECT_EQ(kept->version, 3);
    }
    // A may send its own copy again (an answer it never read).
    request.settingMaterial.title = QStringLiteral("Грунт");
    // Version 3 again, as B sent in the last round, but with the title A had stored. It counts as
    // taken, so an upload can be repeated when its answer was lost.
    const auto again = await(a.materials.syncMaterial(token, request));
    ASSERT_TRUE(again);
    EXPECT_TRUE(!again->materials || again->materials->empty());
    // The set reply replaces the server's own answer. An empty body is accepted here, while the
    // matrix expects null for a material answer that cannot be read.
    for (const QByteArray& older : {QByteArray("{}"), QByteArray()}) {
        server.replies[QStringLiteral("sync/material")] = FakeServer::Reply {200, older};
        const auto answer = await(b.materials.syncMaterial(token, request));
        ASSERT_TRUE(answer) << older.toStdString();
        EXPECT_TRUE(!answer->materials || answer->materials->empty());
    }
}
