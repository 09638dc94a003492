// The parallel union and the ring repair's side-by-side search on the shared workers: the
// same region as the work on one thread, also when called from tasks that hold every worker.

#include <geometry/Clipper.h>
#include <geometry/RegionOps.h>
#include <geometry/internal/RingRepair.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <vector>

namespace {

// Two grids of side x side squares of 0.8 on a pitch of 1, the second shifted by half: a
// region with a hole in every cell, in units of 1 / 1000.
Clip::Paths64 shiftedGrids(int side)
{
    Clip::Paths64 out;
    for (const std::int64_t offset : {0, 500})
        for (std::int64_t i = 0; i < side; ++i)
            for (std::int64_t j = 0; j < side; ++j) {
                const std::int64_t x = i * 1000 + offset, y = j * 1000 + offset;
                out.push_back({{x, y}, {x + 800, y}, {x + 800, y + 800}, {x, y + 800}});
            }
    return out;
}

ClipperLib::Paths enginePaths(const Clip::Paths64 &paths)
{
    ClipperLib::Paths out;
    for (const Clip::Path64 &path : paths) {
        ClipperLib::Path ring;
        for (const Clip::Point64 &p : path)
            ring.push_back({p.x, p.y});
        out.push_back(std::move(ring));
    }
    return out;
}

double engineArea(const ClipperLib::Paths &rings)
{
    double sum = 0.0;
    for (const ClipperLib::Path &ring : rings)
        sum += ClipperLib::Area(ring);
    return sum;
}

TEST(RegionThreads, ParallelUnionIsTheUnionOnOneThread)
{
    // 4050 paths on 4 threads: four batches, then two rounds of merges.
    const Clip::Paths64 paths = shiftedGrids(45);
    const Clip::Paths64 serial = Utility::unionPaths64Batch(paths);
    const Clip::Paths64 parallel = Utility::unionPaths64Parallel(paths, 4);
    EXPECT_EQ(Clip::Area(parallel), Clip::Area(serial));
    EXPECT_EQ(parallel.size(), serial.size());
}

TEST(RegionThreads, LargeRingRepairKeepsTheEnginesArea)
{
    // Tens of thousands of segments: the plain and the steep search run side by side.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(enginePaths(shiftedGrids(60)), ClipperLib::ptSubject, true);
    ClipperLib::Paths raw;
    ASSERT_TRUE(clipper.Execute(ClipperLib::ctUnion, raw, ClipperLib::pftNonZero,
                                ClipperLib::pftNonZero));
    const Clip::Bridge::RepairedRings fast =
        Clip::Bridge::repairRings(raw, true, Clip::Bridge::RepairSearch::Shortcuts);
    const Clip::Bridge::RepairedRings full =
        Clip::Bridge::repairRings(raw, true, Clip::Bridge::RepairSearch::Full);
    EXPECT_EQ(engineArea(full.rings), engineArea(raw));
    EXPECT_TRUE(fast.rings == full.rings);
    EXPECT_EQ(fast.parents, full.parents);
}

TEST(RegionThreads, UnionsOnEveryWorkerAtOnceFinish)
{
    // Each task holds a worker and waits on helpers posted behind the others: it must take
    // its batches itself rather than wait for a free worker.
    const Clip::Paths64 paths = shiftedGrids(32);
    const double expected = Clip::Area(Utility::unionPaths64Batch(paths));
    const std::size_t tasks = geometry::ThreadPool::sharedWorkers() + 1;
    std::vector<double> areas(tasks, 0.0);
    geometry::SharedEach(geometry::ThreadPool::lasting(), tasks, [&](std::size_t k) {
        areas[k] = Clip::Area(Utility::unionPaths64Parallel(paths, 4));
    }).finish([](double) {}, 0.0, 0.0);
    for (std::size_t k = 0; k < tasks; ++k)
        EXPECT_EQ(areas[k], expected) << k;
}

} // namespace
