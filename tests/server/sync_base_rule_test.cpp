// The server's rule for a merging upload's record: one that names the version its
// edit is based on is taken only over that version (or over its own device's copy);
// one that names none, from an older program, is kept out only by a higher version
// (or, for the catalogue works and materials, the same version from another device).
#include "routes/sync_store.h"

#include "fake_server.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct StoredCopy {
    qint64 version;
    const char* origin;
};

} // namespace

TEST(SyncBaseRuleTest, ARecordIsTakenOnlyOverTheCopyItIsBasedOn)
{
    struct Case {
        const char* name;
        std::optional<StoredCopy> stored;
        qint64 sent;
        std::optional<qint64> base;
        bool equalFromOthersRefused;
        bool taken;
    };
    // Device B sends; A is the other device.
    const Case cases[] = {
        {"no copy stored", std::nullopt, 3, 2, false, true},
        {"the stored copy is its base", StoredCopy {5, "A"}, 6, 5, false, true},
        {"A's edit landed since, at the version B sends", StoredCopy {6, "A"}, 6, 5, false, false},
        {"A's edit landed since, B saved more often", StoredCopy {6, "A"}, 9, 5, false, false},
        {"A's edit landed since, B sends a lower version", StoredCopy {6, "A"}, 5, 4, false, false},
        {"B's own copy sent again after its answer was lost", StoredCopy {6, "B"}, 6, 5, false, true},
        {"an edit on top of B's own copy whose answer was lost", StoredCopy {6, "B"}, 7, 5, false, true},
        {"B's own copy is newer than the one sent", StoredCopy {7, "B"}, 6, 5, false, false},
        {"older program: a higher version is taken", StoredCopy {6, "A"}, 7, std::nullopt, false, true},
        {"older program: the same version of a project is taken", StoredCopy {6, "A"}, 6, std::nullopt, false, true},
        {"older program: the same version of a work from another device is refused", StoredCopy {6, "A"}, 6,
            std::nullopt, true, false},
        {"older program: a lower version is refused", StoredCopy {7, "A"}, 6, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server;
        const QString token = server.addAccount(QStringLiteral("a@example.com"));
        const qint64 user = server.store->userByToken(ServerSecrets::digest(token))->id;
        const QString kind = QStringLiteral("projects");
        SyncStore sync(server.store->connection());
        if (c.stored)
            sync.overwrite(user, kind, {QStringLiteral("p"), c.stored->version, QByteArray(R"({"by":"stored"})")},
                QString::fromLatin1(c.stored->origin));
        SyncStore::Record sent {QStringLiteral("p"), c.sent, QByteArray(R"({"by":"sent"})"), c.base};
        EXPECT_EQ(sync.put(user, kind, sent, QStringLiteral("B"), c.equalFromOthersRefused), c.taken);
        const std::optional<SyncStore::Record> now = sync.record(user, kind, QStringLiteral("p"));
        ASSERT_TRUE(now);
        EXPECT_EQ(now->body, c.taken ? QByteArray(R"({"by":"sent"})") : QByteArray(R"({"by":"stored"})"));
        EXPECT_EQ(now->version, c.taken ? c.sent : c.stored->version);
    }
}
