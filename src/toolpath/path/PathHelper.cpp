#include "PathHelper.h"

namespace toolpath {

bool PathSupport::contains(const glm::dvec3 &) const
{
    return false;
}

bool PathSupport::clipMove(const glm::dvec3 &, const glm::dvec3 &to,
                           std::vector<ToolpathPoint> &out) const
{
    ToolpathPoint p;
    p.x = to.x;
    p.y = to.y;
    p.z = to.z;
    p.kind = kCutMoveKind;
    out.push_back(p);
    return false;
}

bool PathSupport::raisedStretch(const std::vector<ToolpathPoint> &, std::vector<ToolpathPoint> &,
                                int &, int &, int &, int) const
{
    return false;
}

bool PathSupport::bridgeStretch(const std::vector<ToolpathPoint> &, std::vector<ToolpathPoint> &,
                                int &, int &, int &) const
{
    return false;
}

bool PathSupportPoint::contains(const glm::dvec3 &point) const
{
    const glm::dvec3 d = point - position();
    return d.x * d.x + d.y * d.y + d.z * d.z < radius * radius;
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
