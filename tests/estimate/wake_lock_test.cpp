// The machine's wake lock: on and off as asked, with or without a desktop session.
#include "core/services/wake_lock.h"

#include <gtest/gtest.h>

TEST(WakeLockTest, TheSystemLockIsOnBetweenEnableAndDisable)
{
    std::shared_ptr<WakeLock> lock = WakeLock::system();
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(lock->isEnabled());
    lock->disable(); // off already: nothing happens
    lock->enable();
    lock->enable();
    EXPECT_TRUE(lock->isEnabled());
    lock->disable();
    EXPECT_FALSE(lock->isEnabled());
}
