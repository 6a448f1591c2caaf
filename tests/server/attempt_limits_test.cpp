// The counts of failed guesses: the doubling wait, its cap, tries still being
// checked, forgetting, and the quota of codes.
#include "routes/attempt_limits.h"

#include <gtest/gtest.h>

namespace {
constexpr AttemptLimits::Backoff kRule {2, 1000, 5000, 60000};
} // namespace

TEST(AttemptLimitsTest, WaitsDoubleAfterTheFreeFailuresUpToTheCap)
{
    AttemptLimits limits;
    const QString key = QStringLiteral("k");
    qint64 now = 1000000;
    // failures 1 and 2 are free; then 1 s, 2 s, 4 s, and 5 s from there on.
    const qint64 expected[] = {0, 0, 1000, 2000, 4000, 5000, 5000};
    for (qint64 wait : expected) {
        SCOPED_TRACE(wait);
        EXPECT_EQ(limits.waitMs(key, kRule, now), 0);
        limits.fail(key, kRule, now);
        EXPECT_EQ(limits.waitMs(key, kRule, now), wait);
        now += wait;
    }
    // An hour of quiet (the rule's minute here) starts afresh; so does a success.
    now += kRule.forgetAfterMs;
    limits.fail(key, kRule, now);
    limits.fail(key, kRule, now);
    EXPECT_EQ(limits.waitMs(key, kRule, now), 0);
    limits.fail(key, kRule, now);
    EXPECT_EQ(limits.waitMs(key, kRule, now), 1000);
    limits.forget(key);
    EXPECT_EQ(limits.waitMs(key, kRule, now), 0);
    EXPECT_EQ(limits.waitMs(QStringLiteral("other"), kRule, now), 0);
}

TEST(AttemptLimitsTest, TriesBeingCheckedCountUntilTheyEnd)
{
    AttemptLimits limits;
    const QString key = QStringLiteral("k");
    limits.begin(key);
    EXPECT_EQ(limits.waitMs(key, kRule, 0), 0) << "one free failure is left beside it";
    limits.begin(key);
    EXPECT_EQ(limits.waitMs(key, kRule, 0), kRule.firstWaitMs);
    limits.finish(key);
    limits.finish(key);
    EXPECT_EQ(limits.waitMs(key, kRule, 0), 0);
}

TEST(AttemptLimitsTest, AQuotaAllowsSoManyInAnyPeriod)
{
    AttemptLimits limits;
    const AttemptLimits::Quota quota {3, 60000};
    const QString key = QStringLiteral("q");
    for (qint64 at : {0, 10000, 20000}) {
        EXPECT_EQ(limits.waitMs(key, quota, at), 0);
        limits.take(key, quota, at);
    }
    EXPECT_EQ(limits.waitMs(key, quota, 30000), 30000);
    EXPECT_EQ(limits.waitMs(key, quota, 60000), 0);
}

TEST(AttemptLimitsTest, TheRefusalSaysWhenToRetry)
{
    EXPECT_EQ(AttemptLimits::retryText(1), QStringLiteral("Повторите через 1 с."));
    EXPECT_EQ(AttemptLimits::retryText(119000), QStringLiteral("Повторите через 119 с."));
    EXPECT_EQ(AttemptLimits::retryText(15 * 60 * 1000), QStringLiteral("Повторите через 15 мин."));
}
