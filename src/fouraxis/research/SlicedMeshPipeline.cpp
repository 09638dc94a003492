#include "internal/SlicedMeshPipeline.h"

#include "../layer_planner/internal/AtomAccessibility.h"
#include "internal/ContourSweep.h"
#include "internal/Figure9Circuit.h"
#include "internal/LayerTransfers.h"
#include "internal/MdsCombination.h"
#include "../layer_planner/internal/MdsDecomposition.h"
#include "internal/Path4dConnector.h"
#include "internal/PlanningLayers.h"
#include "../layer_planner/internal/PoseInterpolation.h"
#include "internal/ShortSegmentRuns.h"
#include "../layer_planner/internal/SliceFrame.h"

#include "../internal/ParallelItems.h"

#include <chrono>
#include <cmath>
#include <deque>
#include <iomanip>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>

#include <omp.h>

namespace fouraxis::layerplanner {

namespace {

using PipelineClock = std::chrono::steady_clock;

double pipelineSeconds(PipelineClock::time_point start)
{
    return std::chrono::duration<double>(PipelineClock::now() - start).count();
}

void pipelineLine(std::ostream *log, const std::string &text)
{
    if (log)
        *log << text << std::endl;
}

} // namespace

SlicedMeshPlan planSlicedMesh(const SlicePlannerParams &given, const PlannerMesh &mesh,
                              std::ostream *log, JobContext *job)
{
    const PipelineClock::time_point start = PipelineClock::now();
    const SlicePlannerParams params = validateSliceDirection(given);
    SlicedMeshPlan plan;
    plan.worker_count = omp_get_max_threads();
    plan.selected_rotation_axis = params.orientation_mode == OrientationMode::Optimized
                                      ? chooseSliceDirection(mesh, params.orientation_samples)
                                      : params.requested_slice_direction;
    plan.frame.rotation = rotationBetween(plan.selected_rotation_axis, {0.0f, 0.0f, 1.0f});
    const PlannerMesh frameMesh =
        transformMeshToPlanningFrame(mesh, plan.frame.rotation, plan.frame.translation);
    pipelineLine(log, "Slicing mesh...");
    std::optional<JobPart> slicing, planning;
    if (job) {
        slicing.emplace(*job, 0.0, 0.2);
        planning.emplace(*job, 0.2, 0.95);
    }
    // Sliced once: with a window wider than one, the transfers' material is built from the
    // same slices.
    const SliceLayerMap slices = slicePlanningMesh(frameMesh, params);
    plan.layers = buildPlanningLayers(slices, params, nullptr, slicing ? &*slicing : nullptr);
    if (plan.layers.empty())
        throw std::runtime_error("Mesh slicing produced no valid contours");
    const std::size_t count = plan.layers.size();
    plan.layer_statistics.assign(count, {});
    plan.layer_segments.assign(count, {});
    std::vector<Path4d> paths(count);
    {
        std::ostringstream line;
        line << "Processing " << count << " layers with " << plan.worker_count
             << " OpenMP workers...";
        pipelineLine(log, line.str());
    }
    std::mutex progressMutex;
    detail::parallelItems(count, planning ? &*planning : nullptr, 1, [&](std::size_t h) {
        const PipelineClock::time_point layerStart = PipelineClock::now();
        AtomLayer &layer = plan.layers[h];
        computeAtomAccessibility(layer, params);
        std::uint64_t unmachinable = 0;
        const std::vector<MdsSegment> raw = buildLayerMdsSegments(layer, unmachinable);
        plan.layer_segments[h] = raw;
        const ShortSegmentFilterResult filtered = filterShortSegmentRuns(layer, raw, params);
        const std::vector<MdsSegment> pieces = splitSegmentsBySweep(layer, filtered.kept, params);
        LayerStatistics row;
        row.layer = layer.slice_index;
        row.contours = layer.contours.size();
        for (const auto &c : layer.contours)
            row.atomic_segments += c.size();
        row.unmachinable = unmachinable;
        row.raw_path_segments = raw.size();
        row.filtered_short_segments = filtered.removed_count;
        row.filtered_short_cut_length_mm = filtered.removed_cut_length_mm;
        row.path_segments = pieces.size();
        UnjoinedCuts unjoined;
        paths[h] = replaceUnsafeCutMotions(connectLayer(layer, pieces, params, true, &unjoined),
                                           layer, params, &row.skipped_cut_length_mm);
        row.unjoined_components = unjoined.components;
        row.unjoined_cut_length_mm = unjoined.cut_length_mm;
        accumulatePoseStatistics(paths[h], row);
        row.layer_seconds = pipelineSeconds(layerStart);
        plan.layer_statistics[h] = row;
        if (log) {
            std::ostringstream line;
            line << "Layer " << (h + 1) << "/" << count << " (slice " << layer.slice_index
                 << ") completed in " << std::fixed << std::setprecision(3) << row.layer_seconds
                 << " s" << unjoinedNote(unjoined);
            const std::lock_guard<std::mutex> lock(progressMutex);
            pipelineLine(log, line.str());
        }
    });

    // One neighbour each way is the least union the layers take; with a wider one, the
    // slices' material is planned apart for the transfers between layers.
    std::vector<AtomLayer> materialLayers;
    if (planningLayerWindow(params) > 1)
        materialLayers = buildPlanningLayers(slices, params, nullptr, nullptr, 1);
    const std::vector<AtomLayer> &material = materialLayers.empty() ? plan.layers : materialLayers;
    // A transfer between two layers keeps to the heights between them, so only the material
    // within a tool's radius of those heights can meet it: the rest is left out of its lists,
    // which gives the same answers at a fraction of the cost. The atom farthest from the axis
    // stays in each list, as the safe cylinder's radius is taken from it.
    struct Heights
    {
        float low, high;
    };
    std::vector<Heights> heights;
    const ContourAtom *farthest = nullptr;
    float farthestRadius = -1.0f;
    for (const AtomLayer &layer : material) {
        Heights h{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
        for (const auto &contour : layer.contours)
            for (const ContourAtom &atom : contour) {
                h.low = std::fmin(h.low, std::fmin(atom.contact_start[2], atom.contact_end[2]));
                h.high = std::fmax(h.high, std::fmax(atom.contact_start[2], atom.contact_end[2]));
                const float r = std::hypot(atom.contact_mid[0], atom.contact_mid[1]);
                if (r > farthestRadius) {
                    farthestRadius = r;
                    farthest = &atom;
                }
            }
        heights.push_back(h);
    }
    const float slack = std::fmax(params.tool_tip_radius_mm, params.tool_shank_radius_mm) + 1.0f;
    const auto materialBetween = [&](float z0, float z1) {
        const float low = std::fmin(z0, z1) - slack, high = std::fmax(z0, z1) + slack;
        std::vector<const ContourAtom *> out;
        bool hasFarthest = false;
        for (std::size_t k = 0; k < material.size(); ++k) {
            // A NaN height fails both tests, so such a layer is taken.
            if (heights[k].high < low || heights[k].low > high)
                continue;
            for (const auto &contour : material[k].contours)
                for (const ContourAtom &atom : contour) {
                    out.push_back(&atom);
                    hasFarthest = hasFarthest || &atom == farthest;
                }
        }
        if (farthest && !hasFarthest)
            out.push_back(farthest);
        return out;
    };
    // Each joined layer, where its transfer begins in the plan and where its own poses begin,
    // so a layer can be taken back out.
    struct Joined
    {
        std::size_t layer;
        std::size_t begin;
        std::size_t path;
        bool backwards;
        std::size_t entry; // the pose of the layer's own path the tool came down onto
    };
    std::vector<Joined> joined;
    // A way into layer m: back along the plan's last layer to where the tool leaves it, the
    // transfer, and the layer entered one way or the other, unwrapped near where it is left.
    struct Join
    {
        Path4d back;
        TransferMotion transfer;
        Path4d layer;
        bool backwards = false;
        std::size_t entry = 0;
    };
    // The poses of a path before pose k back to pose to, each taking the labels of the move
    // that now reaches it: the path's own moves run backwards, its cuts as links over what is
    // already cut.
    const auto wayBack = [](const Path4d &path, std::size_t k, std::size_t to, Path4d &out) {
        for (; k > to; --k) {
            ToolPose p = path[k - 1];
            p.motion = path[k].motion;
            p.direct_link = p.motion == PoseMotion::Cut;
            out.push_back(p);
        }
    };
    // The material between two heights, kept for the last pair asked: a layer's poses stand at
    // its height, so most candidates of a join ask the same.
    struct Between
    {
        float z0 = 0.0f, z1 = 0.0f;
        bool made = false;
        std::vector<const ContourAtom *> atoms;
    } between;
    const auto sharedBetween = [&](float z0, float z1) -> const std::vector<const ContourAtom *> & {
        if (!between.made || between.z0 != z0 || between.z1 != z1) {
            between.atoms = materialBetween(z0, z1);
            between.z0 = z0;
            between.z1 = z1;
            between.made = true;
        }
        return between.atoms;
    };
    // The transfer from plan pose i into pose j of the entered layer, given the obstacles of
    // their own layers near each. The material between them is added to both: a lift out of a
    // layer must not clip the slices its tool reaches. That material is the slices united with
    // one neighbour each way, each at its own height, not the planning layers: those hold
    // every slice the shank reaches from them, so a tool standing clear a few layers off would
    // seem to stand in them, and the floor of a groove could never be left. Entered anywhere
    // but at its first pose, the layer goes back along itself to that pose first and is then
    // cut whole.
    using Atoms = std::vector<const ContourAtom *>;
    const auto transferFrom = [&](std::size_t i, const Atoms &startOwn, const Path4d &entered,
                                  std::size_t j, const Atoms &endOwn) {
        const ToolPose &last = plan.poses[i];
        const float shift =
            unwrapAngleNear(entered[j].angle, last.angle_unwrapped) - entered[j].angle_unwrapped;
        ToolPose target = entered[j];
        target.angle_unwrapped += shift;
        const Atoms &shared = sharedBetween(last.cl[2], target.cl[2]);
        Atoms start = startOwn, end = endOwn;
        start.insert(start.end(), shared.begin(), shared.end());
        end.insert(end.end(), shared.begin(), shared.end());
        std::optional<Join> join(std::in_place);
        join->transfer = planSafeTransfer(last, target, start, end, shared, params);
        if (!join->transfer.ok)
            return std::optional<Join>();
        Path4d shifted = entered;
        for (ToolPose &p : shifted)
            p.angle_unwrapped += shift;
        wayBack(plan.poses, plan.poses.size() - 1, i, join->back);
        if (j == 0) {
            join->layer = std::move(shifted);
        } else {
            join->layer.push_back(shifted[j]);
            join->layer.back().motion = PoseMotion::Transfer;
            join->layer.back().direct_link = false;
            wayBack(shifted, j, 0, join->layer);
            join->layer.insert(join->layer.end(), shifted.begin() + 1, shifted.end());
        }
        return join;
    };
    // Where the tool may leave or enter a path other than at its ends, nearest to the given end
    // first: where it came down onto the path (after a move that is not a cut), then cut poses
    // whose tool points out from the axis, at most kOutwardTries spread along the path; the
    // way out or in from these is the shortest. The count of landings comes with them.
    constexpr std::size_t kOutwardTries = 8;
    const auto placesOn = [](const Path4d &path, bool fromEnd) {
        std::vector<std::size_t> landings, outward;
        for (std::size_t n = 0; n < path.size(); ++n) {
            const std::size_t k = fromEnd ? path.size() - 1 - n : n;
            if (k == 0 || k + 1 == path.size())
                continue;
            const ToolPose &p = path[k];
            if (p.motion != PoseMotion::Cut)
                continue;
            if (path[k - 1].motion != PoseMotion::Cut) {
                landings.push_back(k);
                continue;
            }
            const float r = std::hypot(p.cl[0], p.cl[1]);
            if (r > 0.0f && p.cl[0] * p.dir[0] + p.cl[1] * p.dir[1] >= 0.9f * r)
                outward.push_back(k);
        }
        std::vector<std::size_t> out = landings;
        const std::size_t stride = std::max<std::size_t>(1, outward.size() / kOutwardTries);
        for (std::size_t n = 0; n < outward.size(); n += stride)
            out.push_back(outward[n]);
        return std::make_pair(out, landings.size());
    };
    // The layer's end may stand where no transfer leaves from: in a pocket whose shape lets
    // the tool in at one place only. Then the tool goes back along the layer to the latest
    // place it can leave from. In the same way a layer whose first pose no transfer reaches is
    // entered at the first place one reaches, and goes back along itself to its first pose.
    //
    // What a join reads is the last layer's poses, fixed by that layer, its way round, where
    // it was entered and that pose's unwrapped angle: a join that failed from them fails
    // again, and is not planned twice.
    //
    // For the same reason a join the look-ahead planned is kept until the plan gets there.
    using JoinKey = std::tuple<std::size_t, bool, std::size_t, float, std::size_t, bool>;
    std::set<JoinKey> failed;
    std::map<JoinKey, Join> ahead;
    const auto keyOf = [&](std::size_t m, bool backwards) {
        const Joined &last = joined.back();
        const float turn = plan.poses[last.path].angle_unwrapped;
        return JoinKey{last.layer, last.backwards, last.entry, turn, m, backwards};
    };
    const auto transferTo = [&](std::size_t m, bool backwards) {
        const Joined &last = joined.back();
        const JoinKey key = keyOf(m, backwards);
        std::optional<Join> join;
        if (failed.count(key))
            return join;
        if (const auto planned = ahead.find(key); planned != ahead.end()) {
            join = std::move(planned->second);
            ahead.erase(planned);
            return join;
        }
        const Path4d entered = backwards ? reversePath4d(paths[m]) : paths[m];
        // plan.poses[last.path .. end] is the last layer as cut, without its way in.
        const Path4d leaving(plan.poses.begin() + std::ptrdiff_t(last.path), plan.poses.end());
        auto [exits, exitLandings] = placesOn(leaving, true);
        auto [entries, entryLandings] = placesOn(entered, false);
        // The end and the first pose come first, and the first pose is a way out too.
        exits.insert(exits.begin(), leaving.size() - 1);
        ++exitLandings;
        if (leaving.size() > 1) {
            exits.insert(exits.begin() + std::ptrdiff_t(exitLandings), 0);
            ++exitLandings;
        }
        entries.insert(entries.begin(), 0);
        ++entryLandings;
        // Places where the tool merely points outward are tried only against the other
        // side's end, so a layer nothing reaches costs a bounded number of tries. The
        // obstacles near each place are gathered once, when it is first tried.
        std::vector<std::optional<Atoms>> entryOwn(entries.size());
        for (std::size_t x = 0; !join && x < exits.size(); ++x) {
            std::optional<Atoms> exitOwn;
            for (std::size_t y = 0; !join && y < entries.size(); ++y) {
                if ((x >= exitLandings && y > 0) || (y >= entryLandings && x > 0))
                    continue;
                const std::size_t i = last.path + exits[x];
                if (!exitOwn)
                    exitOwn = collectObstacleAtoms(plan.layers[last.layer], plan.poses[i], params);
                if (!entryOwn[y])
                    entryOwn[y] = collectObstacleAtoms(plan.layers[m], entered[entries[y]], params);
                join = transferFrom(i, *exitOwn, entered, entries[y], *entryOwn[y]);
                if (join)
                    join->entry = entries[y];
            }
        }
        if (join)
            join->backwards = backwards;
        else
            failed.insert(key);
        return join;
    };
    const auto append = [&](std::size_t m, const Join &join) {
        const std::size_t begin = plan.poses.size();
        plan.poses.insert(plan.poses.end(), join.back.begin(), join.back.end());
        plan.poses.insert(plan.poses.end(), join.transfer.poses.begin(), join.transfer.poses.end());
        joined.push_back({m, begin, plan.poses.size(), join.backwards, join.entry});
        plan.poses.insert(plan.poses.end(), join.layer.begin(), join.layer.end());
    };
    // Whether a join into layer m is there from the plan as it stands; one found waits in
    // `ahead` for the plan to take it.
    const auto lookAhead = [&](std::size_t m, bool backwards) {
        std::optional<Join> join = transferTo(m, backwards);
        if (join)
            ahead.emplace(keyOf(m, backwards), std::move(*join));
        return join.has_value();
    };
    // Joins layer m either way round; with a layer to go on to, the way whose end reaches it
    // comes first.
    const auto tryJoin = [&](std::size_t m, std::optional<std::size_t> next) {
        if (plan.poses.empty()) {
            joined.push_back({m, 0, 0, false, 0});
            plan.poses = paths[m];
            return true;
        }
        std::optional<Join> fallback;
        for (bool backwards : {false, true}) {
            std::optional<Join> join = transferTo(m, backwards);
            if (!join)
                continue;
            append(m, *join);
            if (!next)
                return true;
            if (lookAhead(*next, false) || lookAhead(*next, true))
                return true;
            plan.poses.resize(joined.back().begin);
            joined.pop_back();
            if (!fallback)
                fallback = std::move(join);
        }
        if (!fallback)
            return false;
        append(m, *fallback);
        return true;
    };
    const auto leaveOut = [&](std::size_t m, std::size_t from) {
        // Left out rather than failing the whole plan: the layers after it are still tried.
        const float cut = pathCutLength(paths[m]);
        LayerStatistics &row = plan.layer_statistics[m];
        row.layer_unjoined = true;
        ++row.unjoined_components;
        row.unjoined_cut_length_mm += cut;
        std::ostringstream line;
        line << "Slice " << plan.layers[m].slice_index
             << " left out: no collision-free transfer from slice "
             << plan.layers[from].slice_index << " reaches it (" << std::fixed
             << std::setprecision(3) << cut << " mm of cut)";
        pipelineLine(log, line.str());
    };
    // A layer whose end the tool cannot leave would cut off every layer after it. When one
    // fails to join, the layer before it is taken back out and the plan tried again without
    // it; that layer waits until the others are planned, where it is joined the way round
    // that leaves the tool a way on, and at the very end its end does no harm.
    std::deque<std::size_t> queue;
    for (std::size_t m = 0; m < count; ++m)
        if (!paths[m].empty())
            queue.push_back(m);
    std::vector<int> deferrals(count, 0);
    std::vector<std::size_t> stranded;
    while (!queue.empty()) {
        if (job && job->cancelled())
            throw JobCancelled();
        const std::size_t m = queue.front();
        queue.pop_front();
        std::optional<std::size_t> next;
        if (deferrals[m] > 0 && !queue.empty())
            next = queue.front();
        if (tryJoin(m, next))
            continue;
        const Joined dead = joined.back();
        if (deferrals[dead.layer] < 2) {
            Path4d tail(plan.poses.begin() + std::ptrdiff_t(dead.begin), plan.poses.end());
            plan.poses.resize(dead.begin);
            joined.pop_back();
            if (tryJoin(m, next)) {
                ++deferrals[dead.layer];
                queue.push_back(dead.layer);
                continue;
            }
            plan.poses.insert(plan.poses.end(), tail.begin(), tail.end());
            joined.push_back(dead);
        }
        stranded.push_back(m);
    }
    // A run of layers the plan could not enter from its side may still be entered from its
    // far end, once everything else is planned.
    for (auto it = stranded.rbegin(); it != stranded.rend(); ++it) {
        if (job && job->cancelled())
            throw JobCancelled();
        if (!tryJoin(*it, std::nullopt))
            leaveOut(*it, joined.back().layer);
    }
    plan.planning_seconds = pipelineSeconds(start);
    if (job)
        job->progress(1.0);
    return plan;
}

} // namespace fouraxis::layerplanner
