// One running copy per database folder: a later start hands over to the running copy
// or, when that copy does not answer, says so; a lock left by a copy that ended is
// taken over.
#include "core/services/single_instance.h"
#include "test_environment.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

using Claim = SingleInstance::Claim;

// A later start claims from another thread while this one keeps its event loop
// running, as the first copy's would.
Claim laterStart(const QString& folder)
{
    QFuture<Claim> later = QtConcurrent::run([folder] { return SingleInstance(folder).claim(2000); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.isFinished(); }, 10000));
    return later.result();
}

} // namespace

TEST(SingleInstance, ALaterStartBringsTheRunningCopyToTheFront)
{
    const QString folder = TestEnvironment::freshFolder();
    SingleInstance first(folder);
    ASSERT_EQ(first.claim(), Claim::First);
    QSignalSpy shown(&first, &SingleInstance::activationRequested);
    EXPECT_EQ(laterStart(folder), Claim::HandedOver);
    EXPECT_EQ(shown.count(), 1);

    // Another folder is another database: both run.
    SingleInstance other(TestEnvironment::freshFolder());
    EXPECT_EQ(other.claim(), Claim::First);
}

TEST(SingleInstance, ALockWhoseCopyDoesNotAnswerIsNamed)
{
    const QString folder = TestEnvironment::freshFolder();
    SingleInstance probe(folder);
    QLockFile held(probe.lockPath()); // held by a copy that serves no socket
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_EQ(laterStart(folder), Claim::NoAnswer);
    EXPECT_TRUE(QFileInfo::exists(probe.lockPath())); // the running copy's lock stays
}

TEST(SingleInstance, ALockLeftByACopyThatEndedIsTakenOver)
{
    const QString folder = TestEnvironment::freshFolder();
    SingleInstance first(folder);
    {
        QFile stale(first.lockPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // The lock file's lines: process id, program name, host name.
        stale.write("2147483646\ntarvik\n\n");
    }
    EXPECT_EQ(first.claim(), Claim::First);
    EXPECT_EQ(laterStart(folder), Claim::HandedOver);
}
