#pragma once

// The laser vector run's pieces as plain data: outlines in, the groups a run engraves and one
// toolpath per engraved group out. The job (cam/LaserVectorGenerator.h) runs them group by group.

#include "LaserEngravingSettings.h"
#include "LaserPathGenerator.h"

#include "../Toolpath.h"
#include "../fitting/PathGenParams.h"

#include <geometry/Box3.h>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace toolpath {

// Result codes of a vector run (the work area's generation codes).
enum LaserVectorCode : std::int32_t
{
    kLaserVectorDone = 0,
    kLaserVectorNoGroup = -1,   // no outline, or outlines that cross in a run that fills
    kLaserVectorNotClosed = -2, // a fill run met an outline that is not closed
    kLaserVectorInvalid = -6,   // a line interval or indent the passes cannot be built from
};

// One selected outline, owned: its line mesh's positions (a pair per drawn segment) with the
// mesh's world matrix, refreshed world box and kind, which the nesting reads, and the points of
// its contour (every position, consecutive repeats in x and y dropped) already in the work
// frame, which the path is made from. Empty contour points for a mesh that is not a line mesh.
struct LaserOutlineData
{
    std::vector<glm::vec3> positions;
    glm::mat4 worldMatrix{1.0f};
    Box3 worldBox;
    std::int32_t kind = 2;
    std::vector<glm::dvec2> contourPoints;

    LaserOutline view() const;
    // First and last position at most 0.001 apart (and at least one position).
    bool closedPolyline() const;
};

// The contour points of a line mesh's positions moved by toWork: every position taken, a later
// one skipped when its x and y equal those of the one taken before it.
std::vector<glm::dvec2> laserContourPoints(const std::vector<glm::vec3> &positions,
                                           const glm::mat4 &toWork);

// One engraved group: its preview path (segment pairs of burning Cut and travel LaserOff moves,
// as buildPathPreview makes them) and the record the writers take it with.
struct LaserVectorPreview
{
    Toolpath path;
    PathGenParams params;
    // The estimate of the group's path.
    double seconds = 0.0;
};

// The pass request of a group by the settings' laser mode: 0 line (outline pass), 1 fill
// (one-way, or zig-zag with bidirectional), 2 offset fill (rings, the indent as the pre-offset),
// any other value an outline pass.
struct PassRequest;
PassRequest laserVectorPass(const VectorEngravingSettings &settings);

// The groups a run engraves, in order, pointing into outlines: line mode without indent takes
// every outline alone, in greedy order from each outline's last vertex; the other runs need
// closed outlines (else kLaserVectorNotClosed), group them into outer outlines with their
// direct holes (none, or outlines that cross: kLaserVectorNoGroup) and order the groups
// greedily. Throws ToolpathError for outlines that cannot be ordered.
std::int32_t laserVectorGroups(const std::vector<LaserOutlineData> &outlines,
                               const VectorEngravingSettings &settings,
                               std::vector<std::vector<const LaserOutlineData *>> &groups);

// One group's path by the laser mode and its preview; none when the path comes out empty.
// Throws ToolpathError when the passes refuse the line interval or indent.
std::optional<LaserVectorPreview>
engraveLaserGroup(const std::vector<const LaserOutlineData *> &group,
                  const VectorEngravingSettings &settings);

} // namespace toolpath
