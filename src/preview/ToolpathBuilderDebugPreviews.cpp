// The builder's diagnostic previews: offset rings of selected outlines with their filled
// regions, and the outlines of meshes seen from above.

#include "ToolpathBuilder.h"

#include "internal/FilledRegionMesh.h"
#include "ToolpathMesh.h"

#include <geometry/Clipper.h>
#include <geometry/ClipperHelper.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PathHelper.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>

namespace preview {

namespace {

constexpr char kClippedRingsName[] = "gcode_clipper";
constexpr char kNoPolylineNote[] = "no polyline can be generated";
const glm::vec3 kRingYellow(1.0f, 1.0f, 0.0f);
constexpr int kFilledRegionPrecision = 4;
constexpr int kFilledRegionColourCycle = 2;

// The ring as segment pairs, every edge and the closing one, with one zero-length pair at its
// last point, at z 0.
void appendRingPairs(std::vector<glm::vec3> &positions, const Polyline &ring)
{
    // A single point has no edge, so such a ring adds nothing.
    if (ring.size() < 2)
        return;
    auto at = [](const glm::dvec2 &p) { return glm::vec3(float(p.x), float(p.y), 0.0f); };
    positions.push_back(at(ring.front()));
    // Each later point is pushed twice, once as the end of its edge and once as the start of the
    // next. A ring A, B, C gives the pairs AB, BC, CC and CA: eight vertices, with CC the
    // zero-length pair. The count stays even, as a list of segment pairs requires.
    for (std::size_t i = 1; i < ring.size(); ++i) {
        positions.push_back(at(ring[i]));
        positions.push_back(at(ring[i]));
    }
    positions.push_back(at(ring.back()));
    positions.push_back(at(ring.back()));
    positions.push_back(at(ring.front()));
}

// Under the current axis node, else at the scene's top; the id, or empty when the scene
// refused the mesh (it is then freed).
std::string placeUnderAxisNode(Scene &scene, std::unique_ptr<Mesh> mesh)
{
    // The id is copied first, since the mesh may no longer be held here when it is returned.
    const std::string id = mesh->id;
    // The scene's top is tried only when the axis node refuses. Ownership is released after one of
    // them has accepted the raw pointer; on a refusal the unique_ptr still holds the mesh and
    // frees it on return.
    if (!scene.attachToAxisNode(mesh.get()) && !scene.add(mesh.get()))
        return {};
    mesh.release();
    return id;
}

} // namespace

// Each nesting group is offset into rings, which are drawn as yellow segments together with a
// filled region. The returned list holds the ids of the meshes the scene accepted, and the same
// list stays in lstNames.
std::vector<std::string>
ToolpathBuilder::buildClippedGCodeMesh(const std::vector<Mesh *> &meshes,
                                       const toolpath::PathGenParams &params,
                                       std::uint32_t ringCount)
{
    // Cleared before the early returns, so a refused call gives an empty list and not the ids of
    // the previous one.
    lstNames.clear();
    if (!scene)
        return lstNames;
    const double distance = double(params.offset);
    if (!std::isfinite(distance))
        return lstNames;
    // An offset of 1e-6 or less in size counts as zero: the filled region is still built, but no
    // ring lines are drawn.
    const bool offsetting = std::fabs(distance) > 1e-6;
    // A lone contour is asked for twice the ring count, a group of several for the count itself: 3
    // gives 6 and 3. Doubling in 64 bits keeps a large count from wrapping before it is capped at
    // the int maximum.
    const int single = int(std::min<std::uint64_t>(2 * std::uint64_t(ringCount),
                                                   std::numeric_limits<int>::max()));
    const int several =
        int(std::min<std::uint64_t>(ringCount, std::numeric_limits<int>::max()));

    std::vector<std::vector<Mesh *>> groups = groupContoursByNesting(meshes, workFrame());
    orderSupportGroups(groups, params);
    for (const std::vector<Mesh *> &group : groups) {
        if (group.empty())
            continue;
        Polylines contours;
        std::vector<bool> closed;
        for (Mesh *mesh : group) {
            const FlaggedContour contour = contourFromMesh(mesh, true);
            contours.push_back(contour.points);
            closed.push_back(contour.closed);
        }
        Polylines rings;
        if (contours.size() == 1) {
            // A closed contour takes the signed distance, so the sign can choose its side. An open
            // line takes the size only: -2 and 2 give it the same rings.
            rings = closed.front() ? clipperHelper->contourRings(contours.front(), single, distance)
                                   : clipperHelper->polylineRings(contours.front(), single,
                                                                  std::fabs(distance));
        } else {
            // Only the first contour of the group is marked; three contours give 1, 0, 0. The
            // order of meshes within the group therefore matters here.
            std::vector<int> marks(contours.size(), 0);
            marks.front() = 1;
            rings = clipperHelper->contourRings(contours, marks, several, distance);
        }
        std::vector<std::vector<glm::vec3>> polylines;
        std::vector<glm::vec3> positions;
        for (const Polyline &ring : rings) {
            // With a zero offset, a lone contour passes only its first ring to the fill. With a
            // real offset, or with several contours, every ring is kept.
            if (offsetting || polylines.empty() || contours.size() > 1) {
                std::vector<glm::vec3> &kept = polylines.emplace_back();
                for (const glm::dvec2 &p : ring)
                    kept.emplace_back(float(p.x), float(p.y), 0.0f);
            }
            appendRingPairs(positions, ring);
        }
        std::unique_ptr<Mesh> filled =
            makeFilledRegionMesh(polylines, kFilledRegionPrecision, kFilledRegionColourCycle);
        // The other branch is taken for a zero offset and also when a real offset left no ring
        // segments. Both branches place the filled region; only the second writes the note.
        if (!positions.empty() && offsetting) {
            const std::vector<glm::vec3> colours(positions.size(), kRingYellow);
            auto geometry = std::make_unique<GCodeGeometry>(positions, colours);
            auto ringsMesh = std::make_unique<Mesh>(geometry.release(), new GCodeMaterial(),
                                                    MeshKind::Toolpath);
            ringsMesh->name = kClippedRingsName;
            const std::string id = placeUnderAxisNode(*scene, std::move(ringsMesh));
            if (!id.empty())
                lstNames.push_back(id);
            const std::string filledId = placeUnderAxisNode(*scene, std::move(filled));
            if (!filledId.empty())
                lstNames.push_back(filledId);
        } else {
            const std::string filledId = placeUnderAxisNode(*scene, std::move(filled));
            if (!filledId.empty())
                lstNames.push_back(filledId);
            std::cout << kNoPolylineNote << std::flush;
        }
    }
    return lstNames;
}

} // namespace preview
