// The partner service's client and the exporter against a fake partner on 127.0.0.1.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "core/services/lumora_pro_exporter_impl.h"
#include "data/internet_storage_impl/lumora_pro_repository_impl.h"
#include "data/repository/project_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/work_repository.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"

#include "await_task.h"
#include "fake_server.h"
#include "storage_fixtures.h"
#include "test_environment.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {

using Json = nlohmann::ordered_json;

// Runs the partner client and the exporter against a local fake server and checks both what is
// sent and how answers are turned into a link or an exception. Partner scripts a reply per
// endpoint and sends a fixed estimate through the client, which covers headers, links and errors.
// The exporter fixture stores a project with one room and one work first, then exports it, so the
// request body shows the way from database to wire. The last test takes the exporter from the
// application container instead. Replies must be scripted before the call that needs them.
const QString kToken = QStringLiteral("test_token_0123456789");
// The fake looks up its scripted replies by this path without the leading "/api/", while the
// recorded request path includes it.
const QString kPartnerKey = QStringLiteral("v1/integrations/lumora/master/partner-project-drafts");
const QString kMeasurementKey = QStringLiteral("v1/integrations/lumora/surveyor/measurement-result-drafts");

Json estimate()
{
    // The ordered JSON type keeps the keys as written here, which lets the tests compare request
    // bodies as exact text.
    return Json::parse(R"({"format_version":1,"sections":[{"title":"R","items":[]}]})");
}

// The server is declared before the client because members are initialised in order and the client
// needs the server's address.
struct Partner {
    FakeServer fake;
    LumoraProRepositoryImpl client {fake.url(), kToken, 1500};

    void answer(const QString& key, int status, QByteArray body, int delayMs = 0)
    {
        // Status, body and delay are captured by value, since the handler runs after answer() has
        // returned. The same reply serves repeated requests, and scripting a key again replaces
        // it.
        fake.scripted[key] = [status, body, delayMs](const FakeServer::Request&) {
            return FakeServer::Reply {status, body, "application/json", delayMs};
        };
    }
    // The request goes through this object's client, so the Partner has to live until the task has
    // been awaited.
    QCoro::Task<LumoraProDraft> send(bool measurement)
    {
        if (measurement)
            return client.createMeasurementResultDraft(estimate());
        return client.createPartnerProjectDraft(estimate());
    }
};

TEST(LumoraProClientTest, EachCallPostsTheEstimateWithItsHeadersAndANewKey)
{
    // Matches a random (version 4) UUID in lower case without braces: the third group starts with
    // 4 and the fourth with 8, 9, a or b.
    const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (const bool measurement : {false, true}) {
        Partner p;
        const QString key = measurement ? kMeasurementKey : kPartnerKey;
        // The measurement call gets this answer too, although it has no select_measurement_url, so
        // continue_url is accepted there as the link.
        p.answer(key, 201, R"({"draft_id":"d1","status":"draft","continue_url":"https://partner.example/d/1"})");
        EXPECT_EQ(await(p.send(measurement)).url, QStringLiteral("https://partner.example/d/1"));
        EXPECT_EQ(await(p.send(measurement)).url, QStringLiteral("https://partner.example/d/1"));
        // Must stop the test on failure, because the requests are indexed below.
        ASSERT_EQ(p.fake.requests.size(), 2);
        for (const FakeServer::Request& request : p.fake.requests) {
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.path, QStringLiteral("/api/") + key);
            EXPECT_EQ(request.header("Accept"), "application/json");
            EXPECT_EQ(request.header("Content-Type"), "application/json; charset=UTF-8");
            EXPECT_EQ(request.header("Authorization"), "Bearer " + kToken.toUtf8());
            EXPECT_TRUE(uuid.match(QString::fromLatin1(request.header("Idempotency-Key"))).hasMatch());
            // The client wraps the estimate in an "estimate" member and writes it without spaces.
            EXPECT_EQ(
                request.body, QByteArray(R"({"estimate":{"format_version":1,"sections":[{"title":"R","items":[]}]}})"));
        }
        // The estimate is the same both times, yet the keys differ: each call is a new draft, not
        // a repeat that a server could answer with the earlier one.
        EXPECT_NE(p.fake.requests[0].header("Idempotency-Key"), p.fake.requests[1].header("Idempotency-Key"));
    }
}

// A usable link needs an http or https scheme. A 200 with valid JSON but no such link is an Api
// failure, while a body that cannot be parsed as JSON is a Network failure. With an error status,
// a body that is not JSON still gives an Api failure, with an empty message.
TEST(LumoraProClientTest, AnswersGiveTheLinkOrTheirFailure)
{
    enum class Outcome { Link, Api, Network };
    struct Case {
        const char* what;
        bool measurement;
        int status;
        QByteArray body;
        Outcome outcome;
        // For Api rows this is the exact message: trimmed, then one line per detail. The details
        // {"sections":["too many"],"empty":""} become "sections: too many", the empty entry being
        // dropped, and a plain list gives its entries without a name. Network rows leave it empty
        // and it is not compared.
        QString expected; // the link or the error's message
        // The silent peer waits 5000 ms, longer than the 1500 given to the client, so even a good
        // answer ends as a Network failure.
        int delayMs = 0;
    };
    // The 401 row spells out the same text as kToken, because the masking to *** can be seen only
    // if the two match. Change them together.
    const Case cases[] = {
        {"measurement link", true, 200, R"({"select_measurement_url":"https://p.example/m/1"})", Outcome::Link,
            QStringLiteral("https://p.example/m/1")},
        {"blank measurement link falls back", true, 200,
            R"({"select_measurement_url":"  ","continue_url":"http://p.example/c/2"})", Outcome::Link,
            QStringLiteral("http://p.example/c/2")},
        {"ftp link", false, 201, R"({"continue_url":"ftp://p.example/1"})", Outcome::Api, QString()},
        {"link without scheme", false, 201, R"({"continue_url":"p.example/1"})", Outcome::Api, QString()},
        {"no link", false, 201, R"({"draft_id":"d"})", Outcome::Api, QString()},
        {"success that is not an object", false, 200, R"([1])", Outcome::Api, QString()},
        {"success that is not JSON", false, 200, R"(<html>)", Outcome::Network, QString()},
        {"success that is not UTF-8", false, 200, "{\"continue_url\":\"\xff\"}", Outcome::Network, QString()},
        {"400 with a message", false, 400, R"({"error":{"message":" Bad request "}})", Outcome::Api,
            QStringLiteral("Bad request")},
        {"422 with details", false, 422,
            R"({"error":{"message":"Invalid","details":{"sections":["too many"],"empty":""}}})", Outcome::Api,
            QStringLiteral("Invalid\nsections: too many")},
        {"422 with details only", false, 422, R"({"error":{"details":["a","b"]}})", Outcome::Api,
            QStringLiteral("a\nb")},
        {"401 echoing the token", false, 401, R"({"error":{"message":"token test_token_0123456789 refused"}})",
            Outcome::Api, QStringLiteral("token *** refused")},
        {"500 with HTML", false, 500, R"(<html>oops</html>)", Outcome::Api, QString()},
        {"silent peer", false, 200, R"({"continue_url":"https://p.example/1"})", Outcome::Network, QString(), 5000},
    };
    for (const Case& c : cases) {
        Partner p;
        p.answer(c.measurement ? kMeasurementKey : kPartnerKey, c.status, c.body, c.delayMs);
        try {
            // Returning without an exception is itself a result: the row must then expect a link,
            // so a failure row that succeeds is reported here.
            const LumoraProDraft draft = await(p.send(c.measurement));
            EXPECT_EQ(c.outcome, Outcome::Link) << c.what;
            EXPECT_EQ(draft.url, c.expected) << c.what;
        } catch (const LumoraProApiException& error) {
            EXPECT_EQ(c.outcome, Outcome::Api) << c.what;
            EXPECT_EQ(error.message(), c.expected) << c.what;
        } catch (const LumoraProNetworkException& error) {
            EXPECT_EQ(c.outcome, Outcome::Network) << c.what;
            // The wording of network errors is left open, but the token must not appear in it.
            EXPECT_FALSE(QString::fromUtf8(error.what()).contains(kToken)) << c.what;
        }
    }
}

class LumoraProExporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new database, so ids and rows do not carry over between them.
        provider = TestDatabase::freshProvider();
        ProjectFields f;
        f.title = QStringLiteral("Flat");
        project = ProjectEntity(f);
        // The id returned by the insert is written back because the room refers to it. The order
        // project, room, work has to stay, as each child carries its parent's id and uuid.
        project.id = await(ProjectRepository(*provider).insertProject(project));
        RoomFields r;
        r.project = project.id;
        r.projectUUID = project.uuid;
        r.title = QStringLiteral("Kitchen");
        RoomEntity room(r);
        room.id = await(RoomRepository(*provider).insertRoom(room));
        WorkFields w;
        w.room = room.id;
        w.roomUUID = room.uuid;
        w.projectUUID = project.uuid;
        w.title = QStringLiteral("Plaster");
        w.measurement = 1;
        w.count = 2;
        w.price = 10;
        WorkEntity work(w);
        await(WorkRepository(*provider).insertWork(work));
    }
    // Builds a separate client so that a test can choose the token; the client inside Partner is
    // not used here. The callback holds a shared pointer of its own, which keeps the client alive
    // as long as the callback exists.
    LumoraProExporterImpl exporter(const QString& token)
    {
        auto client = std::make_shared<LumoraProRepositoryImpl>(partner.fake.url(), token, 1500);
        return LumoraProExporterImpl(*provider, client, [client] { return client->isConfigured(); });
    }

    Partner partner;
    std::unique_ptr<DatabaseProvider> provider;
    ProjectEntity project;
    std::shared_ptr<AppLocalizations> texts = loadAppLocalizations(QStringLiteral("en"));
};

TEST_F(LumoraProExporterTest, TheProjectIsSentToTheEndpointOfItsMode)
{
    partner.answer(kPartnerKey, 201, R"({"continue_url":"https://p.example/project"})");
    partner.answer(kMeasurementKey, 201, R"({"select_measurement_url":"https://p.example/measurement"})");
    LumoraProExporterImpl sender = exporter(kToken);
    // The flag picks the endpoint: false for the partner project, true for the measurement result.
    // The two scripted links differ, so a mix-up would show.
    EXPECT_EQ(await(sender.export_(texts, project, false)), QStringLiteral("https://p.example/project"));
    EXPECT_EQ(await(sender.export_(texts, project, true)), QStringLiteral("https://p.example/measurement"));
    ASSERT_EQ(partner.fake.requests.size(), 2);
    // The price is sent in hundredths, so 10 becomes 1000, and measurement 1 is written as "sq.m."
    // from the English texts.
    EXPECT_EQ(partner.fake.requests[0].body,
        QByteArray(R"({"estimate":{"format_version":1,"sections":[{"title":"Kitchen","items":[)"
                   R"({"name":"Plaster","unit":"sq.m.","quantity":2.0,"unit_price":1000}]}]}})"));
}

TEST_F(LumoraProExporterTest, NoIdNoTokenOrAnInsecureAddressSendNothing)
{
    // The token is valid here, so the refusal comes from the missing id alone and is reported as
    // an empty estimate.
    ProjectEntity unsaved = project;
    unsaved.id.reset();
    EXPECT_THROW(await(exporter(kToken).export_(texts, unsaved, false)), LumoraProEmptyEstimateException);
    try {
        // A token of blanks counts as none. The try block is used instead of EXPECT_THROW because
        // the message is compared as well.
        await(exporter(QStringLiteral("  ")).export_(texts, project, false));
        ADD_FAILURE() << "sent without a token";
    } catch (const LumoraProApiException& error) {
        EXPECT_EQ(error.message(), texts->lumora_pro_not_configured());
    }
    auto remote = std::make_shared<LumoraProRepositoryImpl>(QStringLiteral("http://partner.example"), kToken, 1500);
    EXPECT_FALSE(remote->isConfigured()) << "the token would travel in the clear";
    EXPECT_TRUE(LumoraProRepositoryImpl(QStringLiteral("https://partner.example"), kToken).isConfigured());
    // The client refuses by itself too, so the check holds even when a caller skips
    // isConfigured().
    EXPECT_THROW(await(remote->createPartnerProjectDraft(estimate())), LumoraProApiException);
    EXPECT_TRUE(partner.fake.requests.isEmpty());
}

} // namespace

namespace {

TEST(LumoraProRegistrationTest, TheContainerMakesANewExporterThatRefusesWithoutAToken)
{
    // Set before the container is built, so that the exporter made from it sees this value.
    qputenv("TARVIK_PARTNER_TOKEN", "");
    AppContainer container(TestEnvironment::fakeServices());
    ServiceLocator& locator = container.locator();
    ASSERT_TRUE(locator.isRegistered<LumoraProExporter>());
    // Keeping the first exporter alive matters for the next check: once freed, its address could
    // be reused and two different objects would compare equal.
    const std::shared_ptr<LumoraProExporter> exporter = locator.get<LumoraProExporter>();
    EXPECT_NE(locator.get<LumoraProExporter>(), exporter) << "a new one for each export";
    ProjectEntity project;
    // This test stores no project with this id, yet the expected error is the one about the token,
    // so the token has to be checked before the estimate is found to be empty.
    project.id = 1;
    const auto texts = loadAppLocalizations(QStringLiteral("en"));
    try {
        TestAwait::await(exporter->export_(texts, project, false));
        ADD_FAILURE() << "exported without a token";
    } catch (const LumoraProApiException& error) {
        EXPECT_EQ(error.message(), texts->lumora_pro_not_configured());
    }
    qunsetenv("TARVIK_PARTNER_TOKEN");
}

} // namespace
