/*
 * Checks that YxMutex lets its owner lock it again and that YxMutexLock keeps threads from losing
 * each other's updates.
 */
#include "foundation/system/YxMutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(YxMutex, IsReentrantForItsOwner) {
    YxMutex m;
    EXPECT_TRUE(m.Lock());
    EXPECT_TRUE(m.Lock());
    EXPECT_TRUE(m.Unlock());
    EXPECT_TRUE(m.Unlock());
}

TEST(YxMutex, ScopedLockSerialisesThreads) {
    YxMutex m;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                YxMutexLock lock(m);
                // Would block its own thread for good if the mutex were not reentrant.
                YxMutexLock nested(m);
                counter = counter + 1;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(counter, 8 * 20000);
}
