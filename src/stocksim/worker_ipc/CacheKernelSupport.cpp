/*
 * Prepares on the CPU what a tool cache kernel works from. A context held per thread names the
 * part in hand, and canUseAssemblyKernel judges that part's profile by it. A direction from
 * cacheDirection goes into profileCacheBounds, which boxes the revolved profile and hands the box
 * to finishCacheGrid for the counts and the ray start. Grids too large for 32-bit indices, and
 * missing kernel source, end in exceptions.
 */
#include "internal/CacheKernelSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace stocksim::worker_ipc {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMostIndex = 4294967295.0;
constexpr char kResourcePath[] = ":/opencl/dexel_opencl_kernel.cl";
constexpr char kNoKernelSource[] = "failed to open OpenCL kernel source.";
constexpr char kCacheTooLarge[] = "OpenCL cache dimensions exceed uint indexing capacity";
constexpr char kBadZBounds[] = "invalid OpenCL cache Z bounds";

// Each thread has its own, so the part must be set on the thread that later calls
// canUseAssemblyKernel.
thread_local CacheRequestContext tlsContext;

} // namespace

CacheRequestContext &currentCacheRequestContext()
{
    return tlsContext;
}

// Takes degrees and returns a unit vector in the YZ plane. Angle 0 gives +Z from the top and +Y
// from the bottom; 90 gives +Y and -Z. The bottom side at an angle thus equals the top side at
// that angle plus 90.
std::array<double, 3> cacheDirection(double angle, bool bottomSide)
{
    const double a = angle * kPi / 180.0;
    return bottomSide ? std::array<double, 3>{0.0, std::cos(a), -std::sin(a)}
                      : std::array<double, 3>{0.0, std::sin(a), std::cos(a)};
}

bool canUseAssemblyKernel(const std::vector<float> &xs, const std::vector<float> &ys)
{
    const std::string &part = tlsContext.part;
    if (part != "shank" && part != "stop_collar" && part != "spindle")
        return false;
    // 21 samples make 20 segments, the most accepted here.
    if (xs.size() < 2 || xs.size() > 21 || ys.size() != xs.size())
        return false;
    // Heights may repeat but not fall, and must rise somewhere: 0, 0, 5 passes, while 0, 0, 0
    // encloses no volume and is refused.
    bool rises = false;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!std::isfinite(xs[i]) || xs[i] < 0 || !std::isfinite(ys[i]))
            return false;
        if (i > 0) {
            if (ys[i] < ys[i - 1])
                return false;
            rises = rises || ys[i] > ys[i - 1];
        }
    }
    return rises;
}

CacheGrid profileCacheBounds(const std::vector<float> &xs, const std::vector<float> &ys,
                             const std::array<double, 3> &d, float cellSize)
{
    CacheGrid grid;
    // A circle of radius r about the unit vector d reaches r * sqrt(1 - d²) along an axis. For d =
    // (0, 0, 1) the factors are 1, 1, 0, so a sample of radius 5 at height 10 spans -5 to 5 in X
    // and Y and just 10 in Z. The max keeps rounding from putting a negative number under the
    // root.
    const std::array<double, 3> k = {std::sqrt(std::max(1 - d[0] * d[0], 0.0)),
                                     std::sqrt(std::max(1 - d[1] * d[1], 0.0)),
                                     std::sqrt(std::max(1 - d[2] * d[2], 0.0))};
    // With no samples these infinities remain, and finishCacheGrid throws on the counts they give.
    grid.minimum.fill(std::numeric_limits<double>::infinity());
    grid.maximum.fill(-std::numeric_limits<double>::infinity());
    const std::size_t n = std::min(xs.size(), ys.size());
    for (std::size_t i = 0; i < n; ++i)
        for (int axis = 0; axis < 3; ++axis) {
            const double along = double(ys[i]) * d[std::size_t(axis)];
            const double across = double(xs[i]) * k[std::size_t(axis)];
            grid.minimum[std::size_t(axis)] =
                std::min(grid.minimum[std::size_t(axis)], along - across);
            grid.maximum[std::size_t(axis)] =
                std::max(grid.maximum[std::size_t(axis)], along + across);
        }
    finishCacheGrid(grid, cellSize);
    return grid;
}

// Expects minimum and maximum to be set already and derives the other fields from them.
void finishCacheGrid(CacheGrid &grid, float cellSize)
{
    grid.originX = grid.minimum[0];
    grid.originY = grid.minimum[1];
    grid.maximumX = grid.maximum[0];
    grid.maximumY = grid.maximum[1];
    // The extra one puts a column at both ends: a width of 10 with cells of 0.5 gives 20 + 1 = 21.
    // Narrowing to float before rounding up drops tiny excesses, so 20.0000000001 still counts as
    // 20.
    const double countX =
        double(std::ceil(float((grid.maximum[0] - grid.minimum[0]) / double(cellSize)))) + 1.0;
    const double countY =
        double(std::ceil(float((grid.maximum[1] - grid.minimum[1]) / double(cellSize)))) + 1.0;
    // Tested as doubles before the casts below, since converting an infinite, NaN or oversized
    // value to an integer is undefined. The product is limited too, because one index runs over
    // all cells.
    if (!std::isfinite(countX) || !std::isfinite(countY) || countX < 1 || countY < 1 ||
        countX > kMostIndex || countY > kMostIndex || countX * countY > kMostIndex)
        throw std::length_error(kCacheTooLarge);
    grid.countX = std::uint64_t(countX);
    grid.countY = std::uint64_t(countY);
    // Two cells below the lowest point, so rays start clear of the solid: a minimum of 0 with
    // cells of 0.5 gives -1.
    grid.rayOriginZ = grid.minimum[2] - 2.0 * double(cellSize);
    if (!std::isfinite(grid.rayOriginZ) || !std::isfinite(grid.maximum[2]))
        throw std::runtime_error(kBadZBounds);
}

QByteArray loadCacheKernelSource(const QString &fileName)
{
    // The copy built into the program wins; fileName matters only if that cannot be opened.
    QFile resource(QString::fromLatin1(kResourcePath));
    if (resource.open(QIODevice::ReadOnly))
        return resource.readAll();
    // Only a plain name, looked up beside the program.
    const QFileInfo name(fileName);
    // A name with a folder in it differs from its own last part ("a/b.cl" against "b.cl") and is
    // refused. The dot names equal their last part, so they need tests of their own.
    if (!fileName.isEmpty() && name.fileName() == fileName && fileName != QLatin1String(".") &&
        fileName != QLatin1String("..")) {
        QFile beside(QDir(QCoreApplication::applicationDirPath()).filePath(fileName));
        if (beside.open(QIODevice::ReadOnly))
            return beside.readAll();
    }
    throw std::runtime_error(kNoKernelSource);
}

} // namespace stocksim::worker_ipc
