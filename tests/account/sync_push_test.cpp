/*
 * Checks how push messages get from the server's sync answer into the local table. The API tests
 * run the real client against a fake HTTP server and look at the request it sent and at how it
 * reads the answer: a list, no value, or an exception. The fixture tests start from a ready-made
 * list and look at the rows and the uuids that a sync returns. The last test joins both halves
 * through the channel, with its own repository over the fixture's database. Expected orders and
 * counts rest on a new database per test.
 */
#include "data/internet_storage_impl/sync_push.h"
#include "data/internet_storage_impl/sync_push_api_impl.h"
#include "data/internet_storage_impl/sync_push_channel_impl.h"
#include "data/repository/push_repository.h"

#include "account_client.h"
#include "await_task.h"
#include "fake_server.h"
#include "storage_fixtures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using TestAwait::await;

namespace {

// The server must be declared before the client, because members are built in this order and the
// client's initializer asks the server for its address.
struct PushClient {
    FakeServer fake;
    SyncPushApiImpl api {fake.url(), AccountClient::sampleFacts, 5000, 300};
};

// Gives a complete message whose title is derived from the uuid, so "old" becomes "Title old" and
// a later change of title can be told apart. Passing std::nullopt leaves the date out; omitting
// the argument gives a fixed one.
SyncPushEntity message(const QString& uuid, std::optional<QString> date = QStringLiteral("2024-03-05T10:00:00.000"))
{
    SyncPushEntity push;
    push.uuid = uuid;
    push.title = QStringLiteral("Title ") + uuid;
    push.data = QStringLiteral(R"({"short":"Hi"})");
    push.type = QStringLiteral("info");
    push.dateCreate = std::move(date);
    return push;
}

// The total is read before the list is moved from; swapping the two steps would count a moved-from
// list.
PushListEntity listOf(QList<SyncPushEntity> pushes)
{
    PushListEntity list;
    list.total = pushes.size();
    list.pushes = std::move(pushes);
    return list;
}

class SyncPushTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The repository is built on a reference to this provider, so the provider comes first
        // here. It is also declared first, which makes the repository go before it on destruction.
        provider = TestDatabase::freshProvider();
        repository = std::make_unique<PushRepository>(*provider);
    }
    // The SyncPush object is local and its task may still use it, so the task has to be awaited to
    // its end before this returns.
    QList<QString> sync(PushListEntity list)
    {
        SyncPush push(std::move(list), *repository);
        return await(push.sync());
    }
    QList<PushEntity> stored() { return await(repository->getPushList(100, 0)); }
    std::unique_ptr<DatabaseProvider> provider;
    std::unique_ptr<PushRepository> repository;
};

} // namespace

TEST(SyncPushApiTest, DownloadSendsFourHeadersAndReadsTheList)
{
    PushClient c;
    // The first message has an object as its data and a null promo; the second has a bare number
    // and no title or date, so optional fields are tried both as null and as absent.
    c.fake.replies[QStringLiteral("sync/push/get")] = {200,
        R"({"pushes":[{"uuid":"u1","title":"T","data":{"short":"S","click":"https://a.example"},"type":"info",)"
        R"("promo":null,"dateCreate":"2024-03-05T10:00:00.000Z"},{"uuid":"u2","data":42}],"total":2})"};
    const std::optional<PushListEntity> list = await(c.api.syncPushGet(QStringLiteral("tok-1")));

    const auto& request = c.fake.last();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, QStringLiteral("/api/sync/push/get"));
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(request.header("x-DeviceInfo"), encodeDeviceInfoHeader(AccountClient::sampleFacts()).toLatin1());

    ASSERT_TRUE(list);
    EXPECT_EQ(list->total, 2);
    ASSERT_EQ(list->pushes.size(), 2);
    // Data is kept as JSON text whatever its type: the object comes back compact with its keys in
    // the sent order, and the number 42 becomes the text "42".
    EXPECT_EQ(list->pushes[0].data, QStringLiteral(R"({"short":"S","click":"https://a.example"})"));
    EXPECT_EQ(list->pushes[0].dateCreate, QStringLiteral("2024-03-05T10:00:00.000Z"));
    EXPECT_FALSE(list->pushes[0].promo);
    EXPECT_EQ(list->pushes[1].data, QStringLiteral("42"));
    EXPECT_FALSE(list->pushes[1].title);
    // The records write themselves back with the same keys.
    EXPECT_EQ(PushListEntity::fromJson(list->toJson()), *list);
}

TEST(SyncPushApiTest, AnswersThatAreEmptyRefusedOrUnreadable)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        // Empty means a list object without messages, Absent means no list object, and Raises
        // means a ClientError. Callers can thus tell "nothing to store" from "the server refused".
        enum { Empty, Absent, Raises } outcome;
    };
    // With status 200 the body decides: a missing or null list is harmless, but a wrong type
    // raises. With 401 or 500 the status wins, so the 500 row gives no value even though its body
    // holds a well-formed message.
    const Case cases[] = {
        {"no pushes key", 200, R"({"total":3})", Case::Empty},
        {"null pushes", 200, R"({"pushes":null,"total":null})", Case::Empty},
        {"empty list", 200, R"({"pushes":[],"total":0})", Case::Empty},
        {"refused", 401, R"({"message":"Unauthenticated."})", Case::Absent},
        {"server error", 500, R"({"pushes":[{"uuid":"x"}]})", Case::Absent},
        {"number title", 200, R"({"pushes":[{"uuid":"x","title":5}]})", Case::Raises},
        {"element not object", 200, R"({"pushes":["x"]})", Case::Raises},
        {"pushes not list", 200, R"({"pushes":{"uuid":"x"}})", Case::Raises},
        {"total not integer", 200, R"({"pushes":[],"total":"2"})", Case::Raises},
        {"not json", 200, R"({"pushes":[)", Case::Raises},
        {"not an object", 200, R"([])", Case::Raises},
    };
    PushClient c;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        c.fake.replies[QStringLiteral("sync/push/get")] = {test.status, test.body};
        // The failing rows need their own await inside EXPECT_THROW; the await further down would
        // let the exception end the whole test.
        if (test.outcome == Case::Raises) {
            EXPECT_THROW(await(c.api.syncPushGet(QStringLiteral("t"))), ClientError);
            continue;
        }
        const auto list = await(c.api.syncPushGet(QStringLiteral("t")));
        EXPECT_EQ(list.has_value(), test.outcome == Case::Empty);
        if (list) {
            EXPECT_TRUE(list->pushes.isEmpty());
        }
    }
}

TEST(SyncPushApiTest, DownloadRaisesWhenNoAnswerComes)
{
    PushClient c;
    // A dropped connection raises, whereas a 401 or 500 gives an absent list: no answer and a
    // refusal are different results.
    c.fake.faults[QStringLiteral("sync/push/get")] = {FakeServer::Fault::Kind::Drop};
    EXPECT_THROW(await(c.api.syncPushGet(QStringLiteral("t"))), NetworkError);
}

TEST(SyncPushApiTest, ReceiptsCarryTheUuidAsOneSegmentAndNeverRaise)
{
    PushClient c;
    // The slash, question mark and blank become %2F, %3F and %20. Left as they are, the uuid would
    // add a path segment and start a query string.
    await(c.api.pushReceived(QStringLiteral("tok"), QStringLiteral("a/b?c d")));
    EXPECT_EQ(c.fake.last().method, "POST");
    EXPECT_EQ(c.fake.last().path, QStringLiteral("/api/push/a%2Fb%3Fc%20d/received"));
    EXPECT_EQ(c.fake.last().header("Authorization"), "Bearer tok");
    EXPECT_TRUE(c.fake.last().hasHeader("x-DeviceInfo"));
    await(c.api.pushOpened(QStringLiteral("tok"), QStringLiteral("u-1")));
    EXPECT_EQ(c.fake.last().path, QStringLiteral("/api/push/u-1/opened"));

    // A refusal, a broken connection and a time-out are swallowed, and nothing is retried.
    c.fake.faults[QStringLiteral("push/u-1/received")] = {FakeServer::Fault::Kind::Status, 500};
    EXPECT_NO_THROW(await(c.api.pushReceived(QStringLiteral("tok"), QStringLiteral("u-1"))));
    c.fake.faults[QStringLiteral("push/u-1/received")] = {FakeServer::Fault::Kind::Drop};
    EXPECT_NO_THROW(await(c.api.pushReceived(QStringLiteral("tok"), QStringLiteral("u-1"))));
    c.fake.faults[QStringLiteral("push/u-1/opened")] = {FakeServer::Fault::Kind::Delay, 0, 2000};
    // The count is taken after the earlier calls, so growth by exactly one shows that the
    // timed-out receipt was sent a single time.
    const qsizetype before = c.fake.requests.size();
    EXPECT_NO_THROW(await(c.api.pushOpened(QStringLiteral("tok"), QStringLiteral("u-1"))));
    EXPECT_EQ(c.fake.requests.size(), before + 1);
}

TEST_F(SyncPushTest, StoresNewMessagesOnceInDownloadOrder)
{
    // Time is held still, so that the date given to the undated message can be compared for
    // equality with now() later on.
    PinnedClock clock;
    SyncPushEntity undated = message(QStringLiteral("c"), std::nullopt);
    SyncPushEntity nameless = message(QStringLiteral("x"));
    nameless.uuid.reset();
    // The order b, c, a is deliberately not alphabetical, so a sorted result would fail. The
    // message without a uuid sits between b and c and must yield neither a row nor a uuid: four go
    // in, three come out.
    const PushListEntity list = listOf({message(QStringLiteral("b")), nameless, undated, message(QStringLiteral("a"))});

    EXPECT_EQ(sync(list), (QList<QString> {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_TRUE(sync(list).isEmpty());
    EXPECT_TRUE(sync(listOf({})).isEmpty());

    const QList<PushEntity> rows = stored();
    ASSERT_EQ(rows.size(), 3);
    const auto c = std::find_if(rows.begin(), rows.end(), [](const PushEntity& p) { return p.uuid == "c"; });
    ASSERT_NE(c, rows.end());
    EXPECT_EQ(c->dateCreate, clock.now());
    EXPECT_FALSE(c->isRead);
    EXPECT_EQ(c->data, QStringLiteral(R"({"short":"Hi"})"));
    EXPECT_EQ(c->type, QStringLiteral("info"));
}

TEST_F(SyncPushTest, AMessageStoredLongAgoIsNotNewAgainAndKeepsItsReadMark)
{
    sync(listOf({message(QStringLiteral("old"), QStringLiteral("2020-01-01T00:00:00.000"))}));
    await(repository->markAsRead(QStringLiteral("old")));
    QList<SyncPushEntity> newer;
    // Twelve newer rows, dated 10:00 to 10:11 by the two-digit padding, come ahead of the old one.
    // A duplicate check that looked just at the latest few rows would miss it.
    for (int i = 0; i < 12; ++i)
        newer << message(
            QStringLiteral("n%1").arg(i), QStringLiteral("2024-03-05T10:%1:00.000").arg(i, 2, 10, QChar('0')));
    EXPECT_EQ(sync(listOf(newer)).size(), 12);

    // The same uuid returns with a later date and another title. Nothing of it may be taken over:
    // the row stays last by its 2020 date, with the first title and its read mark.
    SyncPushEntity again = message(QStringLiteral("old"), QStringLiteral("2025-01-01T00:00:00.000"));
    again.title = QStringLiteral("Changed");
    EXPECT_TRUE(sync(listOf({again})).isEmpty());
    const QList<PushEntity> rows = stored();
    ASSERT_EQ(rows.size(), 13);
    EXPECT_EQ(rows.last().uuid, QStringLiteral("old"));
    EXPECT_EQ(rows.last().title, QStringLiteral("Title old"));
    EXPECT_TRUE(rows.last().isRead);
}

TEST_F(SyncPushTest, AMessageWithAnUnreadableDateIsSkippedAndTheRestGoOn)
{
    // The unreadable date stands between two good messages, which shows that one bad entry neither
    // raises nor stops the loop before b.
    const QList<QString> uuids = sync(listOf({message(QStringLiteral("a")),
        message(QStringLiteral("bad"), QStringLiteral("yesterday")), message(QStringLiteral("b"))}));
    EXPECT_EQ(uuids, (QList<QString> {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(stored().size(), 2);
}

// The sync engine's push seam over the real client and table: a download stores what
// is new and gives its uuids; the same list again gives none; a refused download
// gives no list at all.
TEST_F(SyncPushTest, TheEnginesPushSeamStoresWhatIsNewOnce)
{
    FakeServer fake;
    // The channel gets its own repository, but over the fixture's database, so stored() can see
    // the rows it writes.
    auto channel = std::make_shared<SyncPushChannelImpl>(
        std::make_shared<SyncPushApiImpl>(fake.url(), AccountClient::sampleFacts, 5000, 300),
        std::make_shared<PushRepository>(*provider));
    fake.replies[QStringLiteral("sync/push/get")] = {200,
        R"({"pushes":[{"uuid":"u1","title":"A","data":"x","type":"info","dateCreate":"2024-03-05T10:00:00.000Z"},)"
        R"({"uuid":"u2","title":"B","data":"y","type":"info","dateCreate":"2024-03-06T10:00:00.000Z"}],"total":2})"};

    std::shared_ptr<SyncPushChannel::Downloaded> list = await(channel->syncPushGet(QStringLiteral("tok")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(await(channel->sync(list)), (QStringList {QStringLiteral("u1"), QStringLiteral("u2")}));
    EXPECT_EQ(await(channel->sync(list)), QStringList {});
    EXPECT_EQ(stored().size(), 2);

    // A refusal is a null pointer here, distinct from a downloaded list that has nothing new.
    fake.replies[QStringLiteral("sync/push/get")] = {403, R"({"message":"no"})"};
    EXPECT_EQ(await(channel->syncPushGet(QStringLiteral("tok"))), nullptr);
}
