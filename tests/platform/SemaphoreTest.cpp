/*
 * Checks Semaphore. Construction clamps the start count into 0..maximum and raises a maximum of 0
 * to 1. Release adds a positive amount only if the total stays within the maximum, and Wait takes
 * one unit, with or without a timeout in milliseconds. The last test has four releasers and one
 * consumer against a maximum of 1.
 */
#include "platform/Semaphore.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(Semaphore, ReleasePastTheMaximumFailsAndChangesNothing) {
    Semaphore semaphore(0, 1);
    long previous = -1;
    EXPECT_TRUE(semaphore.Release(1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(semaphore.Count(), 1);
    previous = -1;
    EXPECT_FALSE(semaphore.Release(1, &previous));
    // A failed release leaves the out-parameter untouched, so the -1 set just before it survives.
    EXPECT_EQ(previous, -1);
    EXPECT_EQ(semaphore.Count(), 1);

    Semaphore three(1, 3);
    EXPECT_FALSE(three.Release(3)); // 1 + 3 > 3: nothing added, not even up to the maximum
    EXPECT_EQ(three.Count(), 1);
    EXPECT_TRUE(three.Release(2));
    EXPECT_EQ(three.Count(), 3);
    // Zero and negative amounts are refused even though they would not pass the maximum.
    EXPECT_FALSE(three.Release(0));
    EXPECT_FALSE(three.Release(-1));
    EXPECT_EQ(three.Count(), 3);
}

TEST(Semaphore, ConstructionClamps) {
    // For example, 5 clamps down to the maximum 2, and -1 clamps up to 0.
    EXPECT_EQ(Semaphore(5, 2).Count(), 2);
    EXPECT_EQ(Semaphore(-1, 2).Count(), 0);
    EXPECT_EQ(Semaphore(0, 0).Maximum(), 1);
}

TEST(Semaphore, WaitTakesOneAndTimesOut) {
    Semaphore semaphore(2, 2);
    EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_TRUE(semaphore.Wait());
    EXPECT_EQ(semaphore.Count(), 0);
    EXPECT_FALSE(semaphore.Wait(0));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(semaphore.Wait(50));
    // The timed wait must last at least its 50 ms before it gives up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(Semaphore, AReleaseWakesAWaiterOnAnotherThread) {
    Semaphore semaphore(0, 1);
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = semaphore.Wait(10000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke);
    EXPECT_TRUE(semaphore.Release());
    waiter.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(semaphore.Count(), 0);
}

TEST(Semaphore, NewestRequestWinsUnderContention) {
    // The player's use: many releases into a maximum of 1 while one thread consumes; the
    // count never passes 1 and every wait that succeeds matches a successful release.
    Semaphore semaphore(0, 1);
    std::atomic<int> released{0}, taken{0};
    std::atomic<bool> stop{false};
    std::thread consumer([&] {
        while (!stop) {
            if (semaphore.Wait(1)) {
                ++taken;
            }
        }
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (semaphore.Release()) {
                    ++released;
                }
                EXPECT_LE(semaphore.Count(), 1);
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    // Waits for the consumer to take the last unit, so every successful release is matched before
    // the consumer stops.
    while (semaphore.Count() > 0) {
        std::this_thread::yield();
    }
    stop = true;
    consumer.join();
    EXPECT_EQ(released.load(), taken.load());
    EXPECT_GT(released.load(), 0);
}
