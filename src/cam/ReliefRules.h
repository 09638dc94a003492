#pragma once

// The rules the relief runs share: the triangles of a mesh as plain values, which tools can
// make a tool map and how, the settings every run copies, a vector's boundary, a pass list's
// time and its toolpath. Plain functions; any thread that owns their arguments.

#include <geometry/FlaggedContour.h>
#include <geometry/mesh/MeshData.h>
#include <toolpath/Toolpath.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <vector>

namespace fbvh {
class FBVH;
}
namespace toolpath {
struct PathHelper;
}

namespace cam {

// The height tolerance (mm) of the relief passes.
inline constexpr float kReliefZTolerance = 0.02f;

// A triangle mesh of the scene as plain values: its positions, indices and per-vertex face ids
// as the scene holds them, the matrix that takes them into the work frame, and which of its
// triangles count.
struct ReliefMeshPiece
{
    MeshData mesh;
    glm::mat4 toWork{1.0f};
    // The positions are in the work frame already: toWork is not applied.
    bool inWorkFrame = false;
    // A face mesh with a face id per position and a selection: a triangle counts when its
    // three corners lie on selected faces (sorted), or, with none listed, on the picked face.
    bool selectionActive = false;
    int pickedFace = -1;
    std::vector<int> selectedFaces;
};

// The corners of the pieces' triangles in the work frame, three per triangle, in piece and
// index order; a triangle naming a position the piece does not have, or not selected, is left
// out.
std::vector<glm::vec3> reliefPieceCorners(const std::vector<ReliefMeshPiece> &pieces);

// Whether a tool record can make a tool map.
bool reliefToolUsable(const toolpath::PathGenParams &tool);
// The tool map of a tool on the generator (false, nothing built, for a tool refused); the side
// width is the side allowance on both sides.
bool buildReliefToolMap(fbvh::FBVH &generator, const toolpath::PathGenParams &tool,
                        float sideWidth);
// The request's settings every relief build copies first (heights, ramp, boundary, cell,
// tolerance, the widest finishing tool among tools as the containment diameter).
void copyReliefRequestSettings(fbvh::FBVH &generator, const toolpath::PathGenParams &q,
                               const std::vector<toolpath::PathGenParams> &tools);
// The contour, moved half the generator's tool to its side (0 in, 1 out, 2 on), becomes its
// boundary. False, boundary unchanged, for an empty contour or offset or an unknown side.
bool setReliefBoundary(fbvh::FBVH &generator, toolpath::PathHelper &work, FlaggedContour contour);
// Seconds to run the pass list (w > 0.5 ends a pass) with the request's rates per minute;
// moves straight up or down at the plunge rate.
double estimateReliefPassTime(const std::vector<glm::vec4> &points,
                              const toolpath::PathGenParams &request);
// The toolpath value the export writes of a pass list: the first point and every point a link
// reaches are plunged into straight down (a link is reached fast over the part first), the
// rest are cut.
std::shared_ptr<toolpath::Toolpath> reliefPassToolpath(const std::vector<glm::vec4> &points);

} // namespace cam
