/*
 * Prepares parameters and contours for slice planning. The parameter functions return checked
 * copies with unit slice directions, and the rotation helpers carry points and whole layer maps
 * into another frame. For layer profiles, contours are flattened to clean XY polygons, gathered
 * over a window of neighbouring slices, united and lifted back to the height of their own layer.
 */
#include "internal/SliceFrame.h"

#include "../internal/ParallelItems.h"
#include "../layers/internal/PlaneFrame.h"
#include "../radial/internal/PlanningFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace fouraxis::layerplanner {

std::array<float, 9> rotationBetween(const Vec3f &from, const Vec3f &to)
{
    return radial::rotationToAxis(from, to);
}

Vec3f applyRotation(const std::array<float, 9> &rotation, const Vec3f &p)
{
    return radial::rotate(rotation, p);
}

namespace {

// Refuses infinities as well as NaN; the name ends up in the message so that the caller can tell
// which parameter was bad.
void requireFinite(float value, const char *name)
{
    if (!std::isfinite(value))
        throw std::invalid_argument(std::string(name) + " must be a finite number");
}

} // namespace

// Bad tool shapes, non-finite numbers, a non-positive accessibility length and a zero direction
// throw, while other values out of range are quietly raised to their minimum. The caller's
// parameters stay unchanged, so later code has to use the returned copy.
SlicePlannerParams validateSliceDirection(const SlicePlannerParams &params)
{
    SlicePlannerParams p = params; // the collision mesh handle is shared, not copied
    if (p.isFinish()) {
        tridexel::validateToolShape(p.tool);
        tridexel::validateToolShape(p.collision_tool);
    }
    // A NaN passes every clamp below unchanged and later makes the sample counts undefined.
    const std::pair<float, const char *> numbers[] = {
        {p.layer_height_mm, "layer_height_mm"},
        {p.atomic_spacing_mm, "atomic_spacing_mm"},
        {p.tool_tip_radius_mm, "tool_tip_radius_mm"},
        {p.tool_shank_radius_mm, "tool_shank_radius_mm"},
        {p.min_tool_length_mm, "min_tool_length_mm"},
        {p.tool_length_mm, "tool_length_mm"},
        {p.accessibility_length_mm, "accessibility_length_mm"},
        {p.retract_distance_mm, "retract_distance_mm"},
        {p.contact_tolerance_mm, "contact_tolerance_mm"},
        {p.min_mds_segment_length_mm, "min_mds_segment_length_mm"},
        {p.short_run_max_length_mm, "short_run_max_length_mm"},
        {p.requested_slice_direction[0], "SliceDirection"},
        {p.requested_slice_direction[1], "SliceDirection"},
        {p.requested_slice_direction[2], "SliceDirection"},
    };
    for (const auto &[value, name] : numbers)
        requireFinite(value, name);
    // Zero would empty every reach test and a negative length reverse it.
    if (!(p.accessibility_length_mm > 0.0f))
        throw std::invalid_argument("accessibility_length_mm must be greater than 0");

    p.layer_height_mm = std::max(0.001f, p.layer_height_mm);
    p.atomic_spacing_mm = std::max(0.001f, p.atomic_spacing_mm);
    // Fixed at 5 degrees whatever the caller asked for.
    p.direction_step_deg = 5.0f;
    p.tool_tip_radius_mm = std::max(0.001f, p.tool_tip_radius_mm);
    // Relies on the tip radius having been clamped just before: a tip of 3 with a shank of 2 gives
    // a shank of 3. The tool length below depends on its minimum in the same way.
    p.tool_shank_radius_mm = std::max(p.tool_tip_radius_mm, p.tool_shank_radius_mm);
    p.min_tool_length_mm = std::max(0.001f, p.min_tool_length_mm);
    p.tool_length_mm = std::max(p.min_tool_length_mm, p.tool_length_mm);
    p.retract_distance_mm = std::max(1.0f, p.retract_distance_mm);
    p.orientation_samples = std::max(1, p.orientation_samples);
    p.min_mds_segment_length_mm = std::max(0.0f, p.min_mds_segment_length_mm);
    p.short_run_max_length_mm = std::max(0.0f, p.short_run_max_length_mm);

    const Vec3f &d = p.requested_slice_direction;
    // This is the squared length. For a direction of (0, 3, 4) it is 25, so the length is 5 and
    // the result (0, 0.6, 0.8).
    const float s = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (s <= 1e-12f)
        throw std::invalid_argument("SliceDirection cannot be the zero vector");
    const float l = std::sqrt(s);
    p.requested_slice_direction = {d[0] / l, d[1] / l, d[2] / l};
    return p;
}

// The variant has to be set before validation, because validation branches on isFinish.
SlicePlannerParams normalizeResidualPlannerParameters(const SlicePlannerParams &params)
{
    SlicePlannerParams p = params;
    p.variant = PlannerVariant::Middle;
    return validateSliceDirection(p);
}

// Layers and contours without points keep their place in the result, so both maps have the same
// indices and nesting.
SliceLayerMap rotateLayerMap(const std::array<float, 9> &rotation, const SliceLayerMap &map)
{
    SliceLayerMap out;
    for (const auto &[index, contours] : map) {
        auto &dst = out[index];
        dst.reserve(contours.size());
        for (const auto &contour : contours) {
            std::vector<Vec3f> c;
            c.reserve(contour.size());
            for (const Vec3f &p : contour)
                c.push_back(applyRotation(rotation, p));
            dst.push_back(std::move(c));
        }
    }
    return out;
}

// Drops Z and returns open rings of at least three points, each with a non-negative signed area.
// Contours that collapse below three points disappear, so the result can be shorter than the input
// and positions do not correspond.
Clip::PathsD toPlanarPaths(const std::vector<std::vector<Vec3f>> &contours)
{
    constexpr double kSame = 1e-16;
    const auto d2 = [](const Clip::PointD &a, const Clip::PointD &b) {
        const double dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    };
    Clip::PathsD out;
    for (const auto &contour : contours) {
        Clip::PathD path;
        path.reserve(contour.size());
        for (const Vec3f &p : contour) {
            const Clip::PointD q{double(p[0]), double(p[1])};
            // Compares with the last point kept, not the last one read, so a run of points closer
            // than 1e-8 shrinks to its first.
            if (!path.empty() && d2(path.back(), q) <= kSame)
                continue;
            path.push_back(q);
        }
        // Input rings may repeat their first point at the end, as those from buildLayerProfiles
        // do. A square given as five points is left with four.
        if (path.size() >= 2 && d2(path.back(), path.front()) <= kSame)
            path.pop_back();
        if (path.size() < 3)
            continue;
        // Every ring ends up winding the same way, so the direction that might have marked a hole
        // is lost.
        if (layerclip::signedArea(path) < 0.0)
            std::reverse(path.begin(), path.end());
        out.push_back(std::move(path));
    }
    return out;
}

// Appends to the accumulator without clearing it, so one call per layer gathers a whole window. A
// contraction of zero, below zero or NaN adds the polygons unshrunk.
void collectLayerPaths(Clip::PathsD &accumulator, const std::vector<std::vector<Vec3f>> &contours,
                       double contraction)
{
    Clip::PathsD paths = toPlanarPaths(contours);
    if (!(contraction > 1e-12)) {
        accumulator.insert(accumulator.end(), paths.begin(), paths.end());
        return;
    }
    for (const Clip::PathD &path : paths) {
        // Each polygon is shrunk on its own, so neighbours do not influence each other; the number
        // of resulting paths may differ from one.
        const Clip::PathsD shrunk = layerclip::inflateRegions({path}, -contraction);
        accumulator.insert(accumulator.end(), shrunk.begin(), shrunk.end());
    }
}

// Takes the Z of the first point of the first contour as the height of the whole layer. Otherwise
// the index decides: layer 12 at a height of 0.2 gives 2.4.
float layerHeightOf(const SliceLayerMap::value_type &layer, float layerHeight)
{
    const auto &contours = layer.second;
    if (!contours.empty() && !contours.front().empty())
        return contours.front().front()[2];
    // The real layer height: a zero or fixed fallback would put the profile at the wrong Z.
    return float(layer.first) * layerHeight;
}

// Gives each layer the outer outline of all layers within window indices of it: with a window of
// 2, layer 10 unites layers 8 to 12 as far as they exist. A negative window counts as 0. Indices
// missing from the input are not created.
SliceLayerMap buildLayerProfiles(const SliceLayerMap &map, std::int32_t window, float layerHeight,
                                 JobContext *job)
{
    const std::int32_t w = std::max(window, 0);
    std::vector<SliceLayerMap::const_iterator> layers;
    layers.reserve(map.size());
    for (auto it = map.begin(); it != map.end(); ++it)
        layers.push_back(it);
    // An empty optional means that the layer is left out of the result, which differs from a layer
    // stored with no contours.
    std::vector<std::optional<std::vector<std::vector<Vec3f>>>> results(layers.size());

    detail::parallelItems(layers.size(), job, 1, [&](std::size_t k) {
        const auto &layer = *layers[k];
        const std::int32_t l = layer.first;
        const float z = layerHeightOf(layer, layerHeight);
        // The window limits are computed in 64 bits, since adding the window to an index near the
        // 32-bit limits would overflow.
        Clip::PathsD collected;
        // Every window reads the input map alone, never another layer's result.
        for (auto it = map.lower_bound(std::int32_t(std::max<std::int64_t>(
                 std::int64_t(l) - w, std::numeric_limits<std::int32_t>::min())));
             it != map.end() && std::int64_t(it->first) <= std::int64_t(l) + w; ++it)
            collectLayerPaths(collected, it->second, 0.0);
        if (collected.empty())
            return;
        const Clip::PathsD kept = layerclip::outerBoundaries(layerclip::unionPolygons(collected));
        // If the union leaves no outline, the layer keeps its own contours rather than vanishing.
        if (kept.empty()) {
            results[k] = layer.second;
            return;
        }
        std::vector<std::vector<Vec3f>> contours;
        contours.reserve(kept.size());
        for (const Clip::PathD &path : kept) {
            std::vector<Vec3f> c;
            c.reserve(path.size() + 1);
            for (const Clip::PointD &p : path)
                c.push_back({float(p.x), float(p.y), z});
            // Repeats the first point to close the ring explicitly.
            c.push_back(c.front());
            contours.push_back(std::move(c));
        }
        results[k] = std::move(contours);
    });

    // The map is filled on one thread after the parallel loop, because inserting from several
    // workers at once would be a data race.
    SliceLayerMap out;
    for (std::size_t k = 0; k < layers.size(); ++k)
        if (results[k])
            out.emplace(layers[k]->first, std::move(*results[k]));
    return out;
}

} // namespace fouraxis::layerplanner
