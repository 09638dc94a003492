// The relief boundary operations of the builder, on its own path work and contours.

#include "ToolpathBuilder.h"

#include <cam/ReliefBoundary.h>
#include <cam/ReliefRules.h>
#include <toolpath/path/PathHelper.h>

#include <utility>

namespace preview {

// The path helper is made by whichever of these methods runs first and then kept in the member, so
// the check must come before the dereference; later calls work on the same helper. The contour is
// taken by value and moved on, which leaves the caller's own copy untouched.
std::vector<toolpath::PathMove>
ToolpathBuilder::reliefBoundaryPasses(FlaggedContour contour, const toolpath::PathGenParams &params)
{
    if (!pathHelper)
        pathHelper = toolpath::makePathHelper();
    return cam::reliefBoundaryPasses({*pathHelper, lstContours}, std::move(contour), params);
}

std::vector<std::vector<glm::dvec2>> ToolpathBuilder::reliefBoundaryPassLines(
    FlaggedContour contour, const toolpath::PathGenParams &params, FlaggedContour &outline)
{
    if (!pathHelper)
        pathHelper = toolpath::makePathHelper();
    return cam::reliefBoundaryPassLines({*pathHelper, lstContours}, std::move(contour), params,
                                        outline);
}

// The unnamed bool is ignored: true and false give the same contour.
FlaggedContour ToolpathBuilder::reliefBoundaryContour(FlaggedContour contour,
                                                      const toolpath::PathGenParams &params, bool)
{
    if (!pathHelper)
        pathHelper = toolpath::makePathHelper();
    return cam::reliefBoundaryContour({*pathHelper, lstContours}, std::move(contour), params);
}

// Unlike the boundary calls above, this one does not pass lstContours. The distance is a reference
// to the caller's variable, not a copy.
FlaggedContour ToolpathBuilder::offsetContour(FlaggedContour contour, double &distance,
                                              bool bOutward)
{
    if (!pathHelper)
        pathHelper = toolpath::makePathHelper();
    return cam::offsetReliefContour(*pathHelper, std::move(contour), distance, bOutward);
}

// The bool is the callee's result, handed back unchanged.
bool ToolpathBuilder::setReliefBoundary(fbvh::FBVH &generator, FlaggedContour contour)
{
    if (!pathHelper)
        pathHelper = toolpath::makePathHelper();
    return cam::setReliefBoundary(generator, *pathHelper, std::move(contour));
}

} // namespace preview
