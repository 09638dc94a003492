#pragma once

#include "LaserEngravingSettings.h"
#include "RasterImageView.h"

#include "../ListView.h"
#include "../Toolpath.h"
#include "../core/OutlineNesting.h"
#include "../fitting/PathGenParams.h"
#include "../fitting/PathVertex.h"


#include <geometry/Box3.h>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class JobContext;

namespace toolpath {

// One outline of a laser vector run as the scene hands it over: the positions of its line mesh
// (one pair per drawn segment), the mesh's world matrix and refreshed world box, and its mesh
// kind. Only line meshes (kind 2) with more than two positions take part in nesting.
struct LaserOutline
{
    ListView<glm::vec3> positions;
    glm::mat4 worldMatrix{1.0f};
    Box3 worldBox;
    std::int32_t kind = 2;
};

// The laser engraving paths of the laser image and vector operations: the image plane and its
// record, the vector paths and time estimates. It holds
// no scene and draws nothing: the vector path is a Toolpath value and the image a plane and its
// record, which the laser jobs (cam) hand on. One object per run, on the run's thread.
class LaserPathGenerator
{
public:
    LaserPathGenerator();
    ~LaserPathGenerator();

    // Seconds of the last path preview built; 3210 until one was.
    double processingTime() const { return m_processingTime; }

    // --- laser image ---
    // The preview plane's corners about the object's centre, the second being the top-left one
    // where pixel column 0 of line 0 lies; z just above the object.
    static std::array<glm::vec3, 4> imagePlane(glm::vec3 centre, int textureWidth,
                                               int textureHeight, float lineInterval);
    static PathGenParams imageParams(const ImageEngravingSettings &settings);
    // Seconds for a virtual head jumping through the burn runs and gaps at the engraving feed,
    // in the raster writer's scan order. planePositions as imagePlane gives them; throws
    // ToolpathError with fewer than two. With a job, Stop is read before each scan
    // (JobCancelled) and the scans done are its progress.
    static double estimateRasterTime(const ListView<glm::vec3> &planePositions,
                                     const PathGenParams &params,
                                     const RasterImageView &image, JobContext *job = nullptr);

    // --- laser vector ---
    static PathGenParams vectorParams(const VectorEngravingSettings &settings);
    // Runs of travel vertices shrink to their last vertex.
    static std::vector<PathVertex>
    mergeTravelRuns(const std::vector<PathVertex> &path);
    // Seconds along the merged path: burning at feedRate, travel and height changes at the
    // rapid feed (maxFeedRate), the approach from the start height first.
    static double estimateVectorTime(const std::vector<PathVertex> &path,
                                     const PathGenParams &params);
    // The preview of one generated path as the path writers take it: one pair of positions per
    // segment, each of the kind of the move that reaches the segment's end (Cut burning,
    // LaserOff travel), the retract-before channel 1 on the first position only. False (and
    // nothing changed) when the path has no vertex. Sets processingTime.
    bool buildPathPreview(const std::vector<PathVertex> &path,
                          const PathGenParams &params, Toolpath &preview);

    // --- outline groups of a vector run ---
    // Each outline's innermost enclosing outline (-1 none). Throws OutlinesCrossError
    // naming the first two outlines found crossing: such a run has no groups to fill.
    static std::vector<std::int32_t> findOutlineParents(const std::vector<LaserOutline> &outlines);
    // groupsFromParents of findOutlineParents: what a fill run engraves, group by group.
    static std::vector<std::vector<std::size_t>>
    groupOutlines(const std::vector<LaserOutline> &outlines);
    // Groups of outline indexes, an outer outline first and then its direct holes, or one
    // outline alone (a top-level outline or an island in a hole without holes of its own), from
    // each outline's innermost enclosing outline (-1 none). Throws GcodeError for a parent out
    // of range or parents that enclose each other in a cycle.
    static std::vector<std::vector<std::size_t>>
    groupsFromParents(const std::vector<std::int32_t> &parents);
    // Short travels between items: from the first item on, the items after position i are
    // sorted by the distance of their entry point from the exit point of item i. Lists of up to
    // two items stay as they are.
    template <typename T, typename Exit, typename Entry>
    static void orderGreedily(std::vector<T> &items, Exit exitPoint, Entry entryPoint)
    {
        for (std::size_t i = 0; i + 2 < items.size(); ++i) {
            const glm::vec3 from = exitPoint(items[i]);
            std::sort(
                items.begin() + std::ptrdiff_t(i) + 1, items.end(), [&](const T &a, const T &b) {
                    return glm::length(entryPoint(a) - from) < glm::length(entryPoint(b) - from);
                });
        }
    }

private:
    double m_processingTime = 3210.0;
};

} // namespace toolpath
