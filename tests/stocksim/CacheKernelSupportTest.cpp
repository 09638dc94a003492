// What the worker's cache computation shares with the library: tool axes, the grid of a
// revolved profile, the assembly kernel's profiles, and where the kernel source may come from.
#include <stocksim/worker_ipc/internal/CacheKernelSupport.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace stocksim::worker_ipc;

TEST(CacheKernelSupport, AnglesTurnTheToolAxisAboutX)
{
    const auto up = cacheDirection(0, false);
    EXPECT_DOUBLE_EQ(up[2], 1.0);
    const auto side = cacheDirection(90, false);
    EXPECT_NEAR(side[1], 1.0, 1e-12);
    EXPECT_NEAR(side[2], 0.0, 1e-12);
    const auto bottom = cacheDirection(90, true);
    // At 90 degrees the flag takes the axis from +Y to -Z.
    EXPECT_NEAR(bottom[2], -1.0, 1e-12);
}

TEST(CacheKernelSupport, OnlyHolderPartsOfPlainProfilesTakeTheAssemblyKernel)
{
    // canUseAssemblyKernel takes the part name from this shared context, not from an argument. The
    // checks are EXPECTs, so a failed one still reaches the line that puts the saved context back.
    CacheRequestContext &context = currentCacheRequestContext();
    const CacheRequestContext saved = context;
    // The radius steps from 3 to 5 at height 4: equal neighbouring heights are accepted, a fall is
    // not.
    const std::vector<float> xs = {3, 3, 5}, ys = {0, 4, 4};
    context.part = "cutting_tool";
    EXPECT_FALSE(canUseAssemblyKernel(xs, ys));
    for (const char *part : {"shank", "stop_collar", "spindle"}) {
        context.part = part;
        EXPECT_TRUE(canUseAssemblyKernel(xs, ys)) << part;
    }
    // The part is still the loop's last, spindle, so these refusals come from the profile.
    EXPECT_FALSE(canUseAssemblyKernel({3, 3}, {1, 1}));       // never rises
    EXPECT_FALSE(canUseAssemblyKernel({3, -1}, {0, 1}));      // negative radius
    EXPECT_FALSE(canUseAssemblyKernel({3, 3, 3}, {0, 2, 1})); // falls back
    EXPECT_FALSE(canUseAssemblyKernel(std::vector<float>(22, 1), std::vector<float>(22, 1)));
    context = saved;
}

TEST(CacheKernelSupport, TheGridCoversTheRevolvedProfile)
{
    const CacheGrid grid = profileCacheBounds({1, 1}, {0, 2}, cacheDirection(0, false), 0.1f);
    EXPECT_NEAR(grid.minimum[0], -1.0, 1e-9);
    EXPECT_NEAR(grid.maximum[1], 1.0, 1e-9);
    // 2 across at 0.1 is 20 steps, so 21 columns with both edges counted.
    EXPECT_EQ(grid.countX, 21u);
    EXPECT_EQ(grid.countY, 21u);
    // The rays start 0.2 below the profile's lowest point, two cells at this size.
    EXPECT_NEAR(grid.rayOriginZ, -0.2, 1e-6);
    CacheGrid huge;
    huge.maximum = {1e9, 1e9, 1};
    // 1e9 at 0.001 per cell is 1e12 steps along an axis, and the product of two such counts does
    // not fit in 64 bits.
    EXPECT_THROW(finishCacheGrid(huge, 0.001f), std::length_error);
    CacheGrid flat;
    flat.maximum = {1, 1, std::numeric_limits<double>::infinity()};
    EXPECT_THROW(finishCacheGrid(flat, 0.1f), std::runtime_error);
}

// A kernel file is taken only by its plain name from the program's folder.
TEST(CacheKernelSupport, TheKernelSourceComesOnlyFromBesideTheProgram)
{
    const QString name =
        QStringLiteral("kernel-%1.cl").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    {
        // The end of this block closes the file, so its buffer is written out before the loader
        // reads it.
        QFile file(beside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("__kernel void k() {}");
    }
    EXPECT_EQ(loadCacheKernelSource(name), QByteArray("__kernel void k() {}"));
    // The first two paths lead to the very file that just loaded, so they are refused for their
    // form and not because nothing is there.
    for (const QString &path : {beside, QStringLiteral("./") + name, QStringLiteral("../") + name,
                                QStringLiteral(".."), QString()})
        EXPECT_THROW(loadCacheKernelSource(path), std::runtime_error) << path.toStdString();
    QFile::remove(beside);
}

} // namespace
