#pragma once

// The per-operation work object of the path generators: the moves of a generated toolpath,
// their G-code lines, the supports (tab and support regions) the path is shaped around and
// the moves grouped by path index. One thread at a time.

#include "PathMove.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace toolpath {

// Base of support regions: for a point support the centre (x, y, z) then three zeros.
class PathSupport
{
public:
    PathSupport() = default;
    PathSupport(double v0, double v1, double v2, double v3, double v4, double v5)
        : values{v0, v1, v2, v3, v4, v5}
    {
    }
    virtual ~PathSupport() = default;

    double values[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};

// A spherical support region.
class PathSupportPoint : public PathSupport
{
public:
    PathSupportPoint(double x, double y, double z, double r)
        : PathSupport(x, y, z, 0, 0, 0), radius(r)
    {
    }
    // Strictly inside: squared distance below the squared radius.
    bool contains(double x, double y, double z) const;

    double radius = 0.0;
};

struct PathHelper
{
    std::vector<PathMove> moves;
    std::vector<std::string> gcodeLines;
    std::vector<std::unique_ptr<PathSupport>> supports; // owned
    std::map<std::int32_t, std::vector<PathMove>> movesByPath;
};

// Shared: the toolpath builder keeps it across runs and the preview drivers read the same one.
std::shared_ptr<PathHelper> makePathHelper();

// The clearing and support operations of a helper, or of the helper a builder may hold.
namespace SupportPathProcessor {

// Empties moves, G-code lines and grouped moves, and destroys every support.
void clear(PathHelper &helper);
// As clear when the builder holds a helper; otherwise nothing.
void clearOwned(const std::shared_ptr<PathHelper> &builderHelper);
// A spherical support (centre and radius widened to double); nothing without a helper.
void addSupportPoint(const std::shared_ptr<PathHelper> &builderHelper, float x, float y, float z,
                     float radius);
// The helper takes ownership.
void addSupport(PathHelper &helper, std::unique_ptr<PathSupport> support);

} // namespace SupportPathProcessor

} // namespace toolpath
