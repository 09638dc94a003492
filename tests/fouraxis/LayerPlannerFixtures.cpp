/*
 * Supplies planner tests with layers and judges planned motions against a separate collision
 * reference. Layers come either from an installed part, cut and segmented by the planner's own
 * steps, or from synthetic circles whose reachable directions are set by hand. For judging,
 * atomStrips turns a layer's atoms into triangles from which a reference can be built.
 * plannedMovesInContact then picks the moves to test, firstReferenceContact samples each one, and
 * referenceHits tests a slightly shrunken tool at each sample.
 */
#include "LayerPlannerFixtures.h"

#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomAccessibility.h>
#include <fouraxis/layer_planner/internal/MdsDecomposition.h>
#include <fouraxis/research/internal/PlanningLayers.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>

#include <algorithm>
#include <cmath>

namespace fouraxistest {

namespace lp = fouraxis::layerplanner;

// Corners are copied triangle by triangle without merging, so a point shared by several triangles
// appears once for each of them.
fouraxis::PlannerMesh plannerMeshOf(const std::vector<fouraxis::MeshTriangle> &triangles)
{
    fouraxis::PlannerMesh mesh;
    mesh.triangles = triangles;
    for (const auto &t : triangles)
        for (const auto &c : t.corners)
            mesh.vertices.push_back(c);
    return mesh;
}

std::optional<std::vector<lp::AtomLayer>>
packagedPlanningLayers(const std::string &path, const lp::SlicePlannerParams &params,
                       std::size_t maxLayers)
{
    const auto triangles = packagedPart(path);
    if (!triangles)
        return std::nullopt;
    lp::Vec3f translation{};
    // Turns the part's X axis onto Z, so that the layers are stacked along the rotary axis.
    const fouraxis::PlannerMesh frameMesh = lp::transformMeshToPlanningFrame(
        plannerMeshOf(*triangles), lp::rotationBetween({1, 0, 0}, {0, 0, 1}), translation);
    std::vector<lp::AtomLayer> all =
        lp::buildPlanningLayers(frameMesh, lp::validateSliceDirection(params));
    if (all.size() <= maxLayers)
        return all;
    std::vector<lp::AtomLayer> picked;
    // Takes the middle of each of maxLayers equal shares: 10 layers with a limit of 4 give indices
    // 1, 3, 6 and 8. As there are more layers than picks here, the indices never repeat, which
    // matters because each layer is moved out.
    for (std::size_t i = 0; i < maxLayers; ++i)
        picked.push_back(std::move(all[(2 * i + 1) * all.size() / (2 * maxLayers)]));
    return picked;
}


// A contact segment has no area, so it is widened along Z into a thin upright rectangle made of
// two triangles sharing a diagonal.
fouraxis::MeshCollisionGeometry atomStrips(const lp::AtomLayer &layer)
{
    std::vector<fouraxis::MeshTriangle> triangles;
    for (const auto &contour : layer.contours)
        for (const lp::ContourAtom &a : contour) {
            const auto lo = [](lp::Vec3f p) {
                return std::array<float, 3>{p[0], p[1], p[2] - 0.001f};
            };
            const auto hi = [](lp::Vec3f p) {
                return std::array<float, 3>{p[0], p[1], p[2] + 0.001f};
            };
            triangles.push_back({{{lo(a.contact_start), lo(a.contact_end), hi(a.contact_end)}}});
            triangles.push_back({{{lo(a.contact_start), hi(a.contact_end), hi(a.contact_start)}}});
        }
    // The atoms are already in the planning frame, so no transform is applied and tool poses can
    // be compared with the strips directly.
    return fouraxis::buildMeshCollisionGeometry(triangles, fouraxis::identityPlanningTransform());
}

bool referenceHits(const FclReference &reference, const tridexel::CutterShape &tool,
                   const lp::ToolPose &p, double margin)
{
    // Taking twice the margin off a diameter takes it once off the radius: with a margin of
    // 0.5025, a diameter of 2 becomes 0.995. The margin must stay below the tool's radii, or
    // nothing is left of it.
    tridexel::CutterShape inner = tool;
    inner.tipDiameter -= 2 * margin;
    inner.shankDiameter -= 2 * margin;
    inner.overallLength -= 2 * margin;
    // Keeps the cutting part from being longer than the shortened tool.
    inner.cuttingLength = std::min(inner.cuttingLength, inner.overallLength);
    fouraxis::PlanningToolPose pose;
    for (int i = 0; i < 3; ++i) {
        // Moves the tip up the axis by one margin. The length lost two, so the far end also draws
        // in by one. This relies on dir having unit length.
        pose.tip[i] = double(p.cl[std::size_t(i)]) + margin * double(p.dir[std::size_t(i)]);
        pose.axis[i] = p.dir[std::size_t(i)];
    }
    return reference.collides(fouraxis::ToolBody(inner), pose);
}


// The tip and the unwrapped angle move linearly between the poses, as every planned leg does.
long firstReferenceContact(const FclReference &reference, const tridexel::CutterShape &tool,
                           const lp::Path4d &motion, double margin)
{
    // Runs on across the legs, so the result is an index into the samples of the whole motion, not
    // of one leg.
    long sample = 0;
    for (std::size_t k = 0; k + 1 < motion.size(); ++k) {
        const lp::ToolPose &a = motion[k], &b = motion[k + 1];
        const double d = std::hypot(double(b.cl[0] - a.cl[0]), double(b.cl[1] - a.cl[1]),
                                    double(b.cl[2] - a.cl[2]));
        const double turn = std::fabs(double(b.angle_unwrapped - a.angle_unwrapped));
        // The stricter of the two limits sets the step count: 1 mm of travel needs 20 steps and a
        // turn of 20 degrees needs 40, so 40 are used. The minimum of 1 avoids dividing by zero
        // when two poses coincide.
        const int n = std::max(1, int(std::ceil(std::max(d / 0.05, turn / (0.5 * M_PI / 180)))));
        // The start of a later leg is the end of the one before, so it is neither tested nor
        // counted twice.
        for (int i = k == 0 ? 0 : 1; i <= n; ++i, ++sample) {
            const float t = float(i) / float(n);
            lp::ToolPose p = a;
            for (std::size_t c = 0; c < 3; ++c)
                p.cl[c] = (1 - t) * a.cl[c] + t * b.cl[c];
            p.angle_unwrapped = (1 - t) * a.angle_unwrapped + t * b.angle_unwrapped;
            // referenceHits reads the direction and not the angle, so the interpolated angle has
            // to be applied to the pose first.
            lp::setPoseAngle(p, p.angle_unwrapped);
            if (referenceHits(reference, tool, p, margin))
                return sample;
        }
    }
    return -1;
}

// The same cutter serves for cutting and for collision, and fields not set here keep their
// defaults for the caller to adjust.
lp::SlicePlannerParams finishPlannerParams(const tridexel::CutterShape &tool)
{
    lp::SlicePlannerParams p;
    p.variant = lp::PlannerVariant::Finish;
    p.tool = p.collision_tool = tool;
    p.tool_tip_radius_mm = float(tool.tipDiameter / 2);
    p.tool_shank_radius_mm = float(tool.shankDiameter / 2);
    p.tool_length_mm = p.accessibility_length_mm = float(tool.overallLength);
    return p;
}

std::optional<std::vector<SegmentedLayer>>
packagedSegmentedLayers(const std::string &path, const lp::SlicePlannerParams &params,
                        std::size_t maxLayers)
{
    auto layers = packagedPlanningLayers(path, params, maxLayers);
    if (!layers)
        return std::nullopt;
    std::vector<SegmentedLayer> out;
    for (lp::AtomLayer &layer : *layers) {
        // Accessibility has to be filled in before the segments are built from the layer.
        lp::computeAtomAccessibility(layer, params);
        SegmentedLayer s;
        std::uint64_t unmachinable = 0;
        s.segments = lp::buildLayerMdsSegments(layer, unmachinable);
        // The layer is moved away after its last use. Segments refer to contours and atoms by
        // index, so they remain valid for the moved layer.
        s.layer = std::move(layer);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<lp::ContourAtom> ringContour(float cx, float cy, float radius, int atoms, int spread)
{
    std::vector<lp::ContourAtom> out;
    for (int k = 0; k < atoms; ++k) {
        // Each atom ends at the angle where the next one starts. The middle angle puts contact_mid
        // on the circle itself, not on the chord between the ends.
        const float a0 = 6.2831855f * float(k) / float(atoms),
                    a1 = 6.2831855f * float(k + 1) / float(atoms), am = (a0 + a1) / 2;
        lp::ContourAtom a;
        a.contact_start = {cx + radius * std::cos(a0), cy + radius * std::sin(a0), 0};
        a.contact_end = {cx + radius * std::cos(a1), cy + radius * std::sin(a1), 0};
        a.contact_mid = {cx + radius * std::cos(am), cy + radius * std::sin(am), 0};
        a.offset_mid = {cx + (radius + 1.002f) * std::cos(am), cy + (radius + 1.002f) * std::sin(am), 0};
        a.normal = {std::cos(am), std::sin(am), 0};
        std::array<bool, 72> flags{};
        // Directions are 5 degrees apart, 72 to a turn. The first of 36 atoms has its middle at 5
        // degrees, so j is 1; a spread of 4 then flags 69 to 71 and 0 to 5. Adding 72 before the
        // modulo keeps the index from going negative.
        const int j = int(std::lround(am / 0.08726647f)) % 72;
        for (int d = -spread; d <= spread; ++d)
            flags[std::size_t((j + d + 72) % 72)] = true;
        a.accessibility = lp::intervalsFromMask(flags);
        out.push_back(a);
    }
    return out;
}

lp::MdsSegment segmentOfAtoms(const lp::AtomLayer &layer, int contour, int first, int count)
{
    lp::MdsSegment s;
    s.layer = layer.slice_index;
    s.contour = contour;
    const auto &c = layer.contours[std::size_t(contour)];
    for (int i = 0; i < count; ++i) {
        // Wraps past the end of the contour: six atoms from 33 on a contour of 36 are 33, 34, 35,
        // 0, 1, 2.
        const int k = (first + i) % int(c.size());
        s.atoms.push_back(k);
        // Takes the atom's first interval, so every atom covered must have at least one.
        s.directions.push_back(c[std::size_t(k)].accessibility[0]);
    }
    return s;
}

int plannedMovesInContact(const FclReference &reference, const tridexel::CutterShape &tool,
                          const lp::Path4d &path, double margin, int &checked)
{
    int touching = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i].motion == lp::PoseMotion::Cut && !path[i].direct_link)
            continue; // along a segment: its poses were chosen reachable
        if (firstReferenceContact(reference, tool, {path[i - 1]}, margin) >= 0 ||
            firstReferenceContact(reference, tool, {path[i]}, margin) >= 0)
            continue;
        ++checked;
        // Adds one per move in contact, however many of its samples touch. checked is added to and
        // never reset, so a caller can total it over several layers but must initialise it.
        touching += firstReferenceContact(reference, tool, {path[i - 1], path[i]}, margin) >= 0;
    }
    return touching;
}

} // namespace fouraxistest
