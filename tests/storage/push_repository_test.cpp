/*
 * Stores push messages through the repository in a new test database and reads them back, checking
 * duplicates, order, paging and read marks. Each fixture test builds its provider first and the
 * repository on top of it, so no rows carry over between tests. Some rows are written with plain
 * SQL instead, to hold values that the entity's own writing would not produce. The last two tests
 * need no database: they convert an entity to a row and back, and take the display text, link and
 * video out of its body.
 */
#include "await_task.h"
#include "data/repository/push_repository.h"
#include "data/sqlite/connection.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Dates count in minutes from one fixed moment, so a larger minute is a newer message: minute 1 is
// 1700000060000 ms. Without a minute dateCreate stays absent, which gives an undated row.
PushEntity message(const QString& uuid, std::optional<qint64> minute, bool read = false)
{
    PushEntity push;
    push.uuid = uuid;
    push.title = QStringLiteral("Title ") + uuid;
    push.data = QStringLiteral("{\"short\":\"Text\"}");
    if (minute)
        push.dateCreate = DateTimeValue::fromMillis(1700000000000 + *minute * 60000, true);
    push.isRead = read;
    return push;
}

// Keeps the list's order, so one comparison checks both which messages came back and their
// sequence.
QStringList uuids(const QList<PushEntity>& list)
{
    QStringList out;
    for (const PushEntity& p : list)
        out << p.uuid;
    return out;
}

class PushRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = TestDatabase::freshProvider();
        repository = std::make_unique<PushRepository>(*provider);
    }
    void insert(const PushEntity& push) { TestAwait::await(repository->insertPush(push)); }
    // Declared before the repository, so it is destroyed after the repository that was built on
    // it.
    std::unique_ptr<DatabaseProvider> provider;
    std::unique_ptr<PushRepository> repository;
};

TEST_F(PushRepositoryTest, ASecondInsertOfAUuidStoresNothingAndKeepsTheReadMark)
{
    EXPECT_TRUE(TestAwait::await(repository->insertPush(message(QStringLiteral("a"), 1))));
    TestAwait::await(repository->markAsRead(QStringLiteral("a")));
    // Same uuid but another date and title, so an overwrite of either would show in the comparison
    // below.
    PushEntity again = message(QStringLiteral("a"), 5);
    again.title = QStringLiteral("Changed");
    EXPECT_FALSE(TestAwait::await(repository->insertPush(again)));

    const QList<PushEntity> all = TestAwait::await(repository->getPushList());
    ASSERT_EQ(all.size(), 1);
    // Compares the whole entity: the date of minute 1, the first title and the read mark must all
    // have survived the refused insert.
    EXPECT_EQ(all[0], message(QStringLiteral("a"), 1, true));
}

TEST_F(PushRepositoryTest, ListsNewestFirstWithUndatedLastAndPages)
{
    // Thirteen rows in all: m0 to m11 and the undated one. The default page holds ten, m11 down to
    // m2, which leaves three for the next.
    for (int i = 0; i < 12; ++i)
        insert(message(QStringLiteral("m%1").arg(i), i));
    insert(message(QStringLiteral("undated"), std::nullopt));

    const QList<PushEntity> first = TestAwait::await(repository->getPushList());
    ASSERT_EQ(first.size(), 10);
    EXPECT_EQ(first.front().uuid, QStringLiteral("m11"));
    // The arguments are the page size, then the number of rows to skip. Skipping 12 of 13 leaves
    // only the undated row, and skipping 13 gives an empty list, not an error.
    EXPECT_EQ(uuids(TestAwait::await(repository->getPushList(10, 10))),
        (QStringList {QStringLiteral("m1"), QStringLiteral("m0"), QStringLiteral("undated")}));
    const QList<PushEntity> last = TestAwait::await(repository->getPushList(1, 12));
    ASSERT_EQ(last.size(), 1);
    EXPECT_FALSE(last[0].dateCreate.has_value());
    EXPECT_TRUE(TestAwait::await(repository->getPushList(10, 13)).isEmpty());
}

TEST_F(PushRepositoryTest, OlderUnreadMessagesAreMarkedReadAroundTheNewest)
{
    EXPECT_FALSE(TestAwait::await(repository->getLatestUnreadPush()).has_value());
    insert(message(QStringLiteral("old"), 1));
    insert(message(QStringLiteral("mid"), 2));
    insert(message(QStringLiteral("new"), 3));

    // The newest is unread: it alone stays unread.
    TestAwait::await(repository->markOlderThanLatestAsRead());
    std::optional<PushEntity> latest = TestAwait::await(repository->getLatestUnreadPush());
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->uuid, QStringLiteral("new"));

    // The newest is read: every remaining unread row becomes read.
    insert(message(QStringLiteral("older"), 0));
    // "older" came in unread after the first sweep. With "new" read as well, the last check would
    // find "older" if the second sweep had spared it.
    TestAwait::await(repository->markAsRead(QStringLiteral("new")));
    TestAwait::await(repository->markOlderThanLatestAsRead());
    EXPECT_FALSE(TestAwait::await(repository->getLatestUnreadPush()).has_value());
}

TEST_F(PushRepositoryTest, UnreadableRowsAreRaisedAndOnlyAStoredOneIsRead)
{
    // Only a stored 1 counts as read, so 2 comes out unread. Neither row has a date, so the loop
    // tells them apart by uuid instead of relying on their order.
    TestDatabase::exec(*provider, QStringLiteral("INSERT INTO Push (uuid, isRead) VALUES ('one', 1), ('two', 2)"));
    const QList<PushEntity> all = TestAwait::await(repository->getPushList());
    ASSERT_EQ(all.size(), 2);
    for (const PushEntity& p : all)
        EXPECT_EQ(p.isRead, p.uuid == QStringLiteral("one")) << p.uuid.toStdString();

    // The two good rows are still in the table: one unreadable date makes the whole list read
    // throw instead of being skipped.
    TestDatabase::exec(*provider, QStringLiteral("INSERT INTO Push (uuid, dateCreate) VALUES ('bad', 'yesterday')"));
    EXPECT_THROW(TestAwait::await(repository->getPushList()), RecordReadError);
    EXPECT_THROW(PushEntity::fromMap({{QStringLiteral("title"), QStringLiteral("no uuid")}}), RecordReadError);
}

TEST(PushEntity, RowRoundTripAndTheReadCopy)
{
    PushEntity push = message(QStringLiteral("u"), 7);
    push.promo = QStringLiteral("promo");
    const PushEntity::RowValues row = push.toMap();
    QStringList columns;
    for (const auto& [name, value] : row)
        columns << name;
    EXPECT_EQ(columns.join(QLatin1Char(',')), QStringLiteral("uuid,title,type,data,promo,dateCreate,isRead"));
    // Minute 7 is 1700000420000 ms, which is 22:20:20 UTC. Index 5 is dateCreate in the column
    // order checked just above.
    EXPECT_EQ(row[5].second.toString(), QStringLiteral("2023-11-14T22:20:20.000Z"));
    EXPECT_EQ(PushEntity::fromMap(row), push);

    // Called without arguments, copyWith returns a copy marked read; push itself was built unread.
    const PushEntity read = push.copyWith();
    EXPECT_TRUE(read.isRead);
    EXPECT_EQ(read.title, push.title);
    EXPECT_EQ(read.dateCreate, push.dateCreate);
}

TEST(PushEntity, BodyTexts)
{
    struct Case {
        const char* name;
        std::optional<QString> body;
        std::optional<QString> display;
        std::optional<QString> link;
        std::optional<QString> video;
    };
    const QString list = QStringLiteral("[\"click\",1]");
    // Only a JSON object is taken apart. Any other body, even valid JSON such as a list or a
    // quoted string, is displayed unchanged. Within an object a missing or null key is absent, and
    // a number or boolean becomes its text. The link is trimmed and a blank one is absent, while
    // the short text keeps its spaces.
    const std::vector<Case> cases = {
        {"no body", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"plain text", QStringLiteral("Hello"), QStringLiteral("Hello"), std::nullopt, std::nullopt},
        {"json list", list, list, std::nullopt, std::nullopt},
        {"quoted text", QStringLiteral("\"q\""), QStringLiteral("\"q\""), std::nullopt, std::nullopt},
        {"padded link", QStringLiteral("{\"short\":\" S \",\"click\":\"  https://a.b/c  \",\"video\":42}"),
            QStringLiteral(" S "), QStringLiteral("https://a.b/c"), QStringLiteral("42")},
        {"blank link", QStringLiteral("{\"short\":\"S\",\"click\":\"   \",\"video\":null}"), QStringLiteral("S"),
            std::nullopt, std::nullopt},
        {"no short", QStringLiteral("{\"click\":true}"), std::nullopt, QStringLiteral("true"), std::nullopt},
        {"null short", QStringLiteral("{\"short\":null}"), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        PushEntity push;
        push.uuid = QStringLiteral("u");
        push.data = c.body;
        EXPECT_EQ(push.displayData(), c.display) << c.name;
        EXPECT_EQ(push.link(), c.link) << c.name;
        EXPECT_EQ(push.video(), c.video) << c.name;
    }
}

} // namespace
