/*
 * Tests how versions are compared, how an entry is picked from an appcast feed, and how a whole
 * check runs against a local HTTP server. One fixed feed serves both the parsing test and the
 * network test, so both expect the same entry. The server lives in the test's own thread and can
 * answer only while await() runs the event loop.
 */
#include "core/services/update_checker.h"

#include "await_task.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {
// Version 1.4.0 is the highest but is marked for Windows, so the tests expect 1.3.2. That item
// gives its version as an element instead of an enclosure attribute and has no link of its own.
const QByteArray kFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Tarvik</title>
    <link>https://tarvik.app/download</link>
    <item>
      <title>Version 1.4.0</title>
      <link>https://tarvik.app/releases/1.4.0</link>
      <enclosure url="https://tarvik.app/files/tarvik-1.4.0.exe" sparkle:version="1.4.0" sparkle:os="windows" length="1" type="application/octet-stream"/>
    </item>
    <item>
      <title>Version 1.3.2</title>
      <sparkle:version>1.3.2</sparkle:version>
      <enclosure url="https://tarvik.app/files/tarvik-1.3.2.tar.gz" length="1" type="application/octet-stream"/>
    </item>
    <item>
      <title>Version 1.2.0</title>
      <link>https://tarvik.app/releases/1.2.0</link>
      <enclosure url="https://tarvik.app/files/tarvik-1.2.0.tar.gz" sparkle:version="1.2.0" sparkle:shortVersionString="1.2.0" length="1" type="application/octet-stream"/>
    </item>
  </channel>
</rss>)";
} // namespace

TEST(UpdateCheckerTest, CompareVersions)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts compare as numbers, so 1.10 is above 1.9 although it sorts lower as text. A missing
    // part counts as 0, which makes 1.2 equal to 1.2.0.
    for (const Case& c : {Case {"1.10", "1.9", 1}, Case {"1.2", "1.2.0", 0}, Case {"0.1.0", "0.2", -1},
             Case {"2.0.0", "10.0", -1}, Case {"1.0.1", "1.0.0", 1}}) {
        EXPECT_EQ(UpdateChecker::compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected)
            << c.a << " vs " << c.b;
    }
}

TEST(UpdateCheckerTest, NewestEntryForThisPlatform)
{
    auto newest = UpdateChecker::newestFromAppcast(kFeed, QStringLiteral("1.2.0"));
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->version, QStringLiteral("1.3.2"));
    EXPECT_EQ(newest->downloadPage, QUrl(QStringLiteral("https://tarvik.app/download")))
        << "no item link: the feed's page";

    // Only an entry above the current version counts, so running 1.3.2 already gives nothing.
    EXPECT_FALSE(UpdateChecker::newestFromAppcast(kFeed, QStringLiteral("1.3.2")).has_value());
    EXPECT_FALSE(UpdateChecker::newestFromAppcast("not xml", QStringLiteral("0.1.0")).has_value());
}

TEST(UpdateCheckerTest, ChecksTheFeedAndOnlyAnnounces)
{
    QHttpServer server;
    int requests = 0;
    server.route(QStringLiteral("/assets/appcast.xml"), [&requests] {
        ++requests;
        return QHttpServerResponse(QByteArrayLiteral("application/xml"), kFeed);
    });
    // Port 0 lets the system pick a free port; the number returned goes into the feed address, and
    // 0 would mean that listening failed.
    const quint16 port = server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    ASSERT_NE(port, 0);

    UpdateChecker checker(QStringLiteral("1.0.0"));
    QSignalSpy spy(&checker, &UpdateChecker::updateAvailable);
    await(checker.setFeedURL(QStringLiteral("http://127.0.0.1:%1/assets/appcast.xml").arg(port)));
    await(checker.setScheduledCheckInterval(3600));
    EXPECT_EQ(checker.scheduledIntervalSeconds(), 3600);

    auto found = await(checker.checkNow());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->version, QStringLiteral("1.3.2"));
    ASSERT_EQ(spy.count(), 1);
    // Setting the address and the interval has sent no request of its own: the one counted here is
    // from checkNow().
    EXPECT_EQ(requests, 1);

    // The same version is announced once per run.
    await(checker.checkNow());
    EXPECT_EQ(spy.count(), 1);

    // A feed that cannot be reached gives nothing and no error.
    await(checker.setFeedURL(QStringLiteral("http://127.0.0.1:%1/missing.xml").arg(port)));
    // The server is still listening but has no route for this path, so the check meets an error
    // reply rather than a refused connection.
    EXPECT_FALSE(await(checker.checkNow()).has_value());
}
