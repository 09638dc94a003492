#include "PathHelper.h"

namespace toolpath {

bool PathSupportPoint::contains(double x, double y, double z) const
{
    const double dx = x - values[0];
    const double dy = y - values[1];
    const double dz = z - values[2];
    return dx * dx + dy * dy + dz * dz < radius * radius;
}

std::shared_ptr<PathHelper> makePathHelper()
{
    return std::make_shared<PathHelper>();
}

namespace SupportPathProcessor {

void clear(PathHelper &helper)
{
    helper.moves.clear();
    helper.gcodeLines.clear();
    helper.movesByPath.clear();
    helper.supports.clear();
}

void clearOwned(const std::shared_ptr<PathHelper> &builderHelper)
{
    if (builderHelper)
        clear(*builderHelper);
}

void addSupportPoint(const std::shared_ptr<PathHelper> &builderHelper, float x, float y, float z,
                     float radius)
{
    if (!builderHelper)
        return;
    builderHelper->supports.push_back(
        std::make_unique<PathSupportPoint>(double(x), double(y), double(z), double(radius)));
}

void addSupport(PathHelper &helper, std::unique_ptr<PathSupport> support)
{
    if (support)
        helper.supports.push_back(std::move(support));
}

} // namespace SupportPathProcessor

} // namespace toolpath
