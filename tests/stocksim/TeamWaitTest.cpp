#include <stocksim/internal/TeamWait.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using stocksim::sweep::TeamWait;

TEST(TeamWait, AWaitCountedByPiecesPassesOnceTheyAreDoneAndShowsTheirWrites)
{
    // Five pieces done by two threads, three by one and two by the other: neither waits for a
    // third thread, and each then reads what the other wrote.
    constexpr int kPieces = 5;
    std::array<int, kPieces> written{};
    TeamWait done;
    std::array<bool, 2> sawAll{};
    const auto worker = [&](int side) {
        for (int p = side; p < kPieces; p += 2) {
            written[std::size_t(p)] = p + 1;
            done.count(kPieces);
        }
        done.waitPast(0);
        bool all = true;
        for (int p = 0; p < kPieces; ++p)
            all = all && written[std::size_t(p)] == p + 1;
        sawAll[std::size_t(side)] = all;
    };
    std::thread other(worker, 1);
    worker(0);
    other.join();
    EXPECT_TRUE(sawAll[0]);
    EXPECT_TRUE(sawAll[1]);
}

TEST(TeamWait, AThreadThatLeavesReleasesOneWaitingPastItsSpin)
{
    // The waiter has long stopped spinning and sleeps when the other counts itself and goes.
    TeamWait left;
    int result = 0;
    bool seen = false;
    std::thread waiter([&] {
        left.arrive(2);
        seen = result == 42;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    result = 42;
    left.count(2);
    waiter.join();
    EXPECT_TRUE(seen);
}

TEST(TeamWait, ARoundPassesOnlyWhenTheWholeTeamHasComeToIt)
{
    constexpr int kTeam = 3;
    constexpr int kRounds = 4;
    TeamWait wait;
    std::array<std::atomic<int>, kRounds> came{};
    std::atomic<bool> early{false};
    const auto member = [&] {
        for (int r = 0; r < kRounds; ++r) {
            came[std::size_t(r)].fetch_add(1);
            wait.arrive(kTeam);
            if (came[std::size_t(r)].load() != kTeam)
                early.store(true);
        }
    };
    std::vector<std::thread> team;
    for (int t = 1; t < kTeam; ++t)
        team.emplace_back(member);
    member();
    for (std::thread &t : team)
        t.join();
    EXPECT_FALSE(early.load());
}
