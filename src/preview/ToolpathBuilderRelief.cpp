// The relief boundary operations of the builder, on its own path work and contours.

#include "ToolpathBuilder.h"

#include <cam/ReliefBoundary.h>
#include <toolpath/path/PathHelper.h>

#include <utility>

namespace toolpath {

std::vector<PathMove> ToolpathBuilder::reliefBoundaryPasses(FlaggedContour contour,
                                                            const PathGenParams &params)
{
    if (!pathHelper)
        pathHelper = makePathHelper();
    return cam::reliefBoundaryPasses({*pathHelper, lstContours}, std::move(contour), params);
}

std::vector<std::vector<glm::dvec2>>
ToolpathBuilder::reliefBoundaryPassLines(FlaggedContour contour, const PathGenParams &params,
                                         FlaggedContour &outline)
{
    if (!pathHelper)
        pathHelper = makePathHelper();
    return cam::reliefBoundaryPassLines({*pathHelper, lstContours}, std::move(contour), params,
                                        outline);
}

FlaggedContour ToolpathBuilder::reliefBoundaryContour(FlaggedContour contour,
                                                      const PathGenParams &params, bool)
{
    if (!pathHelper)
        pathHelper = makePathHelper();
    return cam::reliefBoundaryContour({*pathHelper, lstContours}, std::move(contour), params);
}

FlaggedContour ToolpathBuilder::offsetContour(FlaggedContour contour, double &distance,
                                              bool bOutward)
{
    if (!pathHelper)
        pathHelper = makePathHelper();
    return cam::offsetReliefContour(*pathHelper, std::move(contour), distance, bOutward);
}

} // namespace toolpath
