#pragma once

#include <stocksim/worker_ipc/PreviewRequests.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Collision maps of a revolved tool part, one per rotary angle, computed with OpenCL: the part
// tilted by the angle in the Y-Z plane, seen along +Z as a grid of dexel columns. Holder parts
// with a simple profile are intersected as stacked frusta; other parts are triangulated and
// ray-cast. The OpenCL objects live per thread and are reused between calls.
namespace collision_cache {

// One map: width x height columns from (minX, minY), row-major.
struct CacheMapRecord
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    float cellSize = 0;
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
    std::vector<stocksim::worker_ipc::PreviewDexelColumn> columns;
    bool hasDepth = false;
    float zMin = 0;
    float zMax = 0;
};

struct CollisionCacheStats
{
    bool deviceReady = false;
    bool complete = false;
    std::int32_t mapsBuilt = 0;
    std::int64_t lastWidth = 0;
    std::int64_t lastHeight = 0;
    double totalMs = 0;
    double kernelMs = 0;
    double preparationMs = 0;
    double readbackMs = 0;
    double conversionMs = 0;
    std::int64_t bytesRead = 0;
    std::int32_t analyticMaps = 0;
    double fastestKernelMs = 0;
    double slowestKernelMs = 0;
    std::string deviceName;
    std::string status;
};

struct CacheGrid
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
    float originZ = 0;
};

// The part the Cache command is working on, for this thread, while the installer lives.
class PartContext
{
public:
    PartContext(std::int32_t tool, const std::string &part, float value);
    ~PartContext();
    PartContext(const PartContext &) = delete;
    PartContext &operator=(const PartContext &) = delete;
    static const std::string &partName();

private:
    std::int32_t m_tool;
    std::string m_part;
    float m_value;
};

// std::invalid_argument "xs must contain at least 2 samples.", "xs and ys must have the same
// number of samples.", "xs must be non-negative because they are revolution radii.".
void validateRevolutionProfile(const std::vector<float> &xs, const std::vector<float> &ys);
std::array<float, 3> cacheToolDirection(double angleDegrees, bool axisConvention);
bool isAnalyticAssemblyProfile(const std::vector<float> &xs, const std::vector<float> &ys);
// std::length_error "OpenCL cache dimensions exceed uint indexing capacity" for a grid that
// is not finite or too large; std::runtime_error "invalid OpenCL cache Z bounds".
CacheGrid cacheGridFromBounds(float minX, float minY, float minZ, float maxX, float maxY,
                              float maxZ, float cell);
CacheGrid analyticAssemblyBounds(const std::vector<float> &xs, const std::vector<float> &ys,
                                 const std::array<float, 3> &direction, float cell);
// Column-major rotation taking +Y onto the normalised direction by the shortest arc.
std::array<float, 9> toolAxisRotation(const std::array<float, 3> &direction);

struct RevolutionMesh
{
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};
// std::invalid_argument "radialSegments must be >= 3." (and a cap on the other side).
RevolutionMesh buildRevolutionMesh(const std::vector<float> &xs, const std::vector<float> &ys,
                                   std::int32_t radialSegments,
                                   const std::array<float, 3> &direction);

// One map per angle, or false with the reason in stats.status. Profile checks throw.
bool computeCollisionCacheOpenCl(const std::vector<float> &xs, const std::vector<float> &ys,
                                 std::int32_t radialSegments, float cellSize,
                                 const std::vector<float> &angles,
                                 std::vector<CacheMapRecord> &maps, CollisionCacheStats &stats,
                                 bool axisConvention, const std::atomic<bool> *cancel = nullptr);

// Drops this thread's OpenCL objects.
void releaseCollisionCacheContext();

extern const char kCacheKernelSource[];

} // namespace collision_cache
