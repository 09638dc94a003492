/*
 * Turns selected meshes, faces or linked mesh groups into 3D pocket toolpaths. The driver setting
 * decides how the selection splits into regions; each region is sectioned into closed rings,
 * nested into groups, sliced into flat passes and handed to the height-map generator, which emits
 * the final pass list. One run object carries the state between these steps: the scene with its
 * current face selection, the heights of the region last sectioned, the generator settings and the
 * pass buffer. Set-up must come before the first region, and regions are cut one after another
 * because each overwrites that shared state. A stop leaves the run as an exception, while other
 * failures come back as a code beside the passes already made.
 */
#include "Pocket3DGenerator.h"

#include "PocketSections.h"
#include "ShapeGroups.h"
#include "SlicePasses.h"
#include "internal/Log.h"

#include <platform/Job.h>
#include <compute/opencl/ClRuntime.h>
#include <toolpath/Toolpath.h>
#include <toolpath/core/OutlineNesting.h>
#include <toolpath/fitting/ToolHeights.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace cam {

namespace {

using toolpath::PathGenParams;
using Driver = Pocket3DInput::Driver;

// Steps counted per region, the start being the first. A first region adds three for the part, the
// tool map and the ordering: 1 + 3 + 4 ring steps + 3 for slicing and emitting = 11, against 8
// later. The Objects driver skips the two containment steps, giving 9 and 6. A stepRegionProgress
// call added or removed needs these changed with it.
constexpr std::int32_t kFirstRegionSteps = 11;
constexpr std::int32_t kLaterRegionSteps = 8;
constexpr std::int32_t kObjectFirstSteps = 9;
constexpr std::int32_t kObjectLaterSteps = 6;
constexpr std::int32_t kFlatEndTool = 1;

bool pocketValuesFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Whether levels and passes can be built from the request: finite values, a step-down, a
// step-over and a tool radius above 0.
bool pocketRequestUsable(const PathGenParams &p)
{
    // The finite test is needed beside the comparisons because infinity passes "above 0". Only the
    // first tool's request comes through here, so setUpGenerator tests the radii of further tools
    // itself.
    return pocketValuesFinite({p.stepDown, p.stepOver, p.toolRadius, p.tipRadius,
                               p.cornerRadius, p.toolAngle, p.toolHalfAngle, p.startDepth,
                               p.endDepth, p.safeZ, p.startX, p.startY, p.startZ,
                               p.axialAllowance, p.radialAllowance, p.offset, p.boundOffset,
                               p.rampDistance, p.rampAngle, p.rampEntryAngle, p.rampZ,
                               p.fluteLength}) &&
           p.stepDown > 0.0f && p.stepOver > 0.0 && p.toolRadius > 0.0f;
}

// What a failure in one region does: ends a single-region run with the code, skips the
// region otherwise (0 goes on).
std::int32_t regionFailure(std::size_t regionCount, std::int32_t code)
{
    // Callers return a nonzero result and otherwise continue with the next region. With one region
    // kPocketNoSection ends the run; with three it becomes 0 and the loop moves on. A code of 0
    // could never end a run here.
    return regionCount == 1 ? code : 0;
}

using RingGroups = std::vector<std::vector<const SectionRing *>>;

// Groups of rings that form one region each (an outer ring then its holes), compared as the
// rings lie; empty when two cross.
RingGroups groupRingsByNesting(const std::vector<const SectionRing *> &rings)
{
    // One outline per ring, in the same order, since the indices that come back from the nesting
    // are used directly on rings.
    std::vector<toolpath::NestingOutline> outlines;
    outlines.reserve(rings.size());
    for (const SectionRing *ring : rings) {
        // A ring of two points or fewer encloses nothing, but it still gets an empty outline:
        // leaving it out would shift every later index onto the wrong ring.
        if (ring->positions.size() <= 2)
            outlines.push_back(toolpath::lineSegmentOutline(nullptr, 0, glm::mat4(1.0f), Box3()));
        else
            outlines.push_back(toolpath::lineSegmentOutline(
                ring->positions.data(), ring->positions.size(), glm::mat4(1.0f), ring->box));
    }
    RingGroups groups;
    for (const std::vector<std::size_t> &indices : groupOutlinesByNesting(outlines)) {
        // The groups hold pointers into the caller's rings, so those must stay alive and unmoved
        // for as long as the groups are used.
        std::vector<const SectionRing *> group;
        for (std::size_t i : indices)
            group.push_back(rings[i]);
        groups.push_back(std::move(group));
    }
    return groups;
}

// The state of a single run. It keeps references to the input and the job and does not own the
// generator or the hooks, so all of them must outlive it. Either pointer may be null: without
// hooks nothing is reported to them, without a generator the passes are sliced but not finished.
class PocketRun
{
public:
    PocketRun(const Pocket3DInput &input, JobContext &job, PocketHeightMap *generator,
              Pocket3DRunHooks *hooks)
        : in(input), job(job), generator(generator), hooks(hooks), scene(input.scene),
          sections(scene, &job), objects(input.objects)
    {
    }

    // Returns the result code alone; generatePocket3D joins it with what has gathered in made, so
    // passes cut before a failure are kept.
    std::int32_t run();

    OperationResult made;

private:
    struct DriverRegion
    {
        // Read only by the MeshGroups driver, which sections the whole group; the others work from
        // record.mesh.
        MeshIndices meshes;
        PocketRegion record;
    };

    void setUpGenerator(const PathGenParams &p);
    void startRegionProgress(std::int32_t k, std::size_t n, std::int32_t total);
    void stepRegionProgress();
    MeshIndices objectsByTop(MeshIndices meshes) const;
    std::vector<PocketRegion> pocketRegions() const;
    std::vector<std::vector<std::size_t>> linkedGroups() const;
    std::int32_t runRegions(const PathGenParams &p, const std::vector<DriverRegion> &regions);
    bool emitRegionPasses(const PathGenParams &q);
    // The contours of the rings in the work frame, as the slice rules read them.
    std::vector<FlaggedContour> ringContours(const std::vector<const SectionRing *> &rings) const;
    void orderGroups(RingGroups &groups, const PathGenParams &p) const;

    const Pocket3DInput &in;
    JobContext &job;
    PocketHeightMap *generator;
    Pocket3DRunHooks *hooks;
    // Must stay declared before sections, which is constructed from it: members are initialised in
    // declaration order, whatever the constructor's list says.
    PocketScene scene;
    PocketSections sections;
    // A copy, because run() sorts it by height while the input stays as the caller gave it.
    MeshIndices objects;
    // Lives across regions: setUpGenerator fills it once, then emitRegionPasses changes only
    // heights, tolerance and step-down, so the ramp values and the tool-map diameter carry over.
    HeightMapSettings settings;
    // Carries the sliced passes of one group or region from slicePasses to emitRegionPasses.
    std::vector<toolpath::PathMove> passes;
    bool containOutside = false;
    std::int32_t progressStep = 0;
    std::int32_t progressTotal = 1;
    std::int32_t regionNumber = 1;
    // Held at 1 or more because both progress functions divide by it.
    std::size_t regionCount = 1;
    // Counts refused emitRegionPasses calls, so a face region with several groups can add more
    // than one.
    std::int32_t unfinishedRegions = 0;
};

// Opens region k of n with its first step already done. Each region takes an equal share of the
// job's bar: region 2 of 4 with 8 steps starts at (1 + 1/8) / 4, about 0.28.
void PocketRun::startRegionProgress(std::int32_t k, std::size_t n, std::int32_t total)
{
    regionNumber = k;
    regionCount = std::max<std::size_t>(n, 1);
    progressTotal = std::max(total, 1);
    progressStep = 1;
    const std::string label = std::to_string(k) + "/" + std::to_string(n);
    if (hooks && hooks->regionStarted)
        hooks->regionStarted(label, total);
    if (hooks && hooks->stepped)
        hooks->stepped(progressStep);
    job.progress((k - 1 + double(progressStep) / progressTotal) / double(regionCount),
                 QString::fromStdString(label));
}

// The hook and the job hear of the step before the stop check, which comes last because it may
// throw.
void PocketRun::stepRegionProgress()
{
    ++progressStep;
    if (hooks && hooks->stepped)
        hooks->stepped(progressStep);
    // A face region repeats three steps for each group, so a later region with two groups reaches
    // step 11 of 8. The clamp keeps it from running into the next region's share of the bar.
    const double within = std::min(1.0, double(progressStep) / progressTotal);
    job.progress((regionNumber - 1 + within) / double(regionCount),
                 QStringLiteral("%1/%2").arg(regionNumber).arg(regionCount));
    job.throwIfCancelled();
}

// Prepares what all regions share; the part and the tool map are built once per run. Progress must
// already be started, since two steps are counted here, and only when there is a generator.
void PocketRun::setUpGenerator(const PathGenParams &p)
{
    settings = HeightMapSettings{};
    settings.safeHeight = p.safeZ;
    settings.stepDown = p.stepDown;
    settings.stepOverPercent = static_cast<float>(p.stepOver);
    settings.boundaryOffset = p.boundOffset;
    settings.useRamping = p.useRamping;
    settings.rampDistance = p.rampDistance;
    settings.rampAngle = p.rampAngle;
    settings.rampEntryAngle = p.rampEntryAngle;
    settings.rampHeight = p.rampZ;
    // Depths count downwards and heights upwards, so a start depth of 2 gives a top height of -2.
    settings.topHeight = -static_cast<double>(p.startDepth);
    // The widest finishing tool of the operation sizes the tool map, so no later finish cuts
    // where this one left material it cannot reach. It spaces no pass: the rows are the 2D
    // slices' at this tool's own diameter, dropped with this tool's own shape.
    float radius = p.toolRadius;
    // With a first tool of radius 3 and a finishing tool of radius 5 the diameter becomes 10; a
    // further tool that is not a finishing one changes nothing.
    for (const PathGenParams &other : in.furtherTools) {
        if (other.finishing && std::isfinite(other.toolRadius))
            radius = std::max(radius, other.toolRadius);
    }
    settings.toolDiameter = 2.0 * static_cast<double>(radius);
    if (hooks)
        hooks->lastSettings = settings;
    if (!generator)
        return;
    // The settings go in before the tool map is built, because their diameter sizes that map.
    generator->setSettings(settings);
    // The process's first OpenCL query searches the devices for about a second: waited for
    // with Stop before the part goes onto a device.
    simulation::openClAvailable(&job);
    generator->setPart(scene, scene.models);
    stepRegionProgress();
    generator->buildToolHeightMap(pocketToolShape(p));
    stepRegionProgress();
}

// Highest first. Indices without a mesh in the scene are dropped, and the stable sort keeps the
// given order among equal tops.
MeshIndices PocketRun::objectsByTop(MeshIndices meshes) const
{
    std::vector<std::pair<float, std::size_t>> byTop;
    for (std::size_t mesh : meshes) {
        if (scene.at(mesh))
            byTop.emplace_back(scene.workTop(mesh), mesh);
    }
    std::stable_sort(byTop.begin(), byTop.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    meshes.clear();
    for (const auto &entry : byTop)
        meshes.push_back(entry.second);
    return meshes;
}

// Splits each object in one of three ways: an object without selected faces becomes a region with
// no height range, given regions are taken as they are, and otherwise all selected faces form one
// region.
std::vector<PocketRegion> PocketRun::pocketRegions() const
{
    std::vector<PocketRegion> regions;
    for (std::size_t object : objects) {
        const PocketMesh *mesh = scene.at(object);
        if (!mesh)
            continue;
        if (!scene.isFace(object) || mesh->selectedFaces.empty()) {
            regions.push_back({object, {}, false, 0.0, 0.0});
            continue;
        }
        const auto given = in.givenRegions.find(object);
        if (given != in.givenRegions.end()) {
            regions.insert(regions.end(), given->second.begin(), given->second.end());
            continue;
        }
        PocketRegion whole{object, mesh->selectedFaces, false, 0.0, 0.0};
        // An empty box leaves hasRange false, and runRegions then keeps the heights found by the
        // sectioning instead of this record's zeros.
        const Box3 box = scene.workBox(object, true);
        if (!box.isEmpty()) {
            whole.hasRange = true;
            whole.lowestZ = box.min.z;
            whole.highestZ = box.max.z;
        }
        regions.push_back(std::move(whole));
    }
    // Regions with a height range first, highest top first; the rest keep their order.
    std::stable_sort(regions.begin(), regions.end(),
                     [](const PocketRegion &a, const PocketRegion &b) {
                         // A height that is not finite counts as no range. This also keeps NaN out
                         // of the comparison below, where it would break the ordering
                         // std::stable_sort relies on.
                         const bool ra = a.hasRange && std::isfinite(a.highestZ);
                         const bool rb = b.hasRange && std::isfinite(b.highestZ);
                         if (ra != rb)
                             return ra;
                         return ra && a.highestZ > b.highestZ;
                     });
    return regions;
}

// Finds the connected groups of the link graph. If A lists B and B lists C, the links are A:[B],
// B:[A, C] and C:[B], and the walk from A returns one group A, B, C. A mesh without links forms a
// group of its own.
std::vector<std::vector<std::size_t>> PocketRun::linkedGroups() const
{
    std::vector<std::vector<std::size_t>> groups;
    const MeshIndices &meshes = objects;
    // Positions by uuid, so each mesh finds the later meshes it links without a pass over
    // every pair.
    std::unordered_map<std::string, std::vector<std::size_t>> positionsById;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (scene.at(meshes[i]))
            positionsById[scene.meshes[meshes[i]].id].push_back(i);
    }
    std::unordered_map<std::string, std::vector<std::size_t>> links;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        const PocketMesh *mesh = scene.at(meshes[i]);
        if (!mesh)
            continue;
        std::vector<std::size_t> partners;
        // The set removes ids listed twice, which would otherwise link the same pair twice.
        const std::unordered_set<std::string> listed(mesh->linkedMeshIds.begin(),
                                                     mesh->linkedMeshIds.end());
        for (const std::string &uuid : listed) {
            const auto found = positionsById.find(uuid);
            if (found == positionsById.end())
                continue;
            for (std::size_t j : found->second) {
                // Taking only later positions links a pair once even when both meshes name each
                // other, and keeps a mesh from linking to itself.
                if (j > i)
                    partners.push_back(j);
            }
        }
        // The set above iterates in no defined order; sorting makes the order of meshes in a group
        // repeatable from run to run.
        std::sort(partners.begin(), partners.end());
        for (std::size_t j : partners) {
            // Stored in both directions, so the walk can reach the whole group from whichever
            // member it starts at.
            links[mesh->id].push_back(meshes[j]);
            links[scene.meshes[meshes[j]].id].push_back(meshes[i]);
        }
    }
    std::unordered_set<std::size_t> visited;
    for (std::size_t start : meshes) {
        if (!scene.at(start) || visited.count(start) != 0)
            continue;
        std::vector<std::size_t> group;
        // Depth first without recursion: long link chains must not exhaust the stack.
        std::vector<std::pair<std::size_t, std::size_t>> stack{{start, 0}};
        visited.insert(start);
        group.push_back(start);
        while (!stack.empty()) {
            // Both names refer into the stack's top entry, and emplace_back below may move the
            // stack's storage. The index is therefore advanced before the push, and neither name
            // is used after it.
            auto &[mesh, next] = stack.back();
            const auto entry = links.find(scene.meshes[mesh].id);
            if (entry == links.end() || next >= entry->second.size()) {
                stack.pop_back();
                continue;
            }
            const std::size_t linked = entry->second[next++];
            if (visited.insert(linked).second) {
                group.push_back(linked);
                stack.emplace_back(linked, 0);
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// Keeps only X and Y, as the cutting depths come from the request and not from the rings. Empty
// rings are left out, so the result can be shorter than the input.
std::vector<FlaggedContour>
PocketRun::ringContours(const std::vector<const SectionRing *> &rings) const
{
    // The rings stand in the coordinate node's frame, as the scene shows them; their contours
    // come back into the work frame.
    const glm::mat4 toWork = scene.toWork * scene.nodeWorld;
    std::vector<FlaggedContour> contours;
    for (const SectionRing *ring : rings) {
        if (ring->positions.empty())
            continue;
        std::vector<glm::dvec2> points;
        points.reserve(ring->positions.size());
        for (const glm::vec3 &v : ring->positions) {
            const glm::vec3 p(toWork * glm::vec4(v, 1.0f));
            points.emplace_back(p.x, p.y);
        }
        contours.emplace_back(points);
    }
    return contours;
}

// Sorts the groups by the first point of their first ring, taken into the work frame. Order 0
// chains them from the request's start position and 2 and 3 go by distance from the selection
// centre; other values keep the nesting order.
void PocketRun::orderGroups(RingGroups &groups, const PathGenParams &p) const
{
    if (groups.size() < 2)
        return;
    const auto start = [this](const std::vector<const SectionRing *> &group) {
        // A group without a point has no place in any order. Groups made by groupRingsByNesting
        // are expected to start with a ring that has positions.
        if (group.empty() || group.front()->positions.empty())
            throw std::out_of_range("group order: a group without a first position");
        const glm::vec4 work =
            scene.toWork * (scene.nodeWorld * glm::vec4(group.front()->positions.front(), 1.0f));
        return glm::vec2(work.x, work.y);
    };
    if (p.pathOrder == 0) {
        std::vector<glm::dvec2> starts;
        starts.reserve(groups.size());
        for (const auto &group : groups)
            starts.emplace_back(start(group));
        applyOrder(groups, chainOrderFrom(glm::dvec2(p.startX, p.startY), starts, starts));
    } else if (p.pathOrder == 2 || p.pathOrder == 3) {
        std::vector<glm::vec2> starts;
        starts.reserve(groups.size());
        for (const auto &group : groups)
            starts.push_back(start(group));
        applyOrder(groups, distanceOrder(starts, in.selectionCentre, p.pathOrder == 3));
    }
}

// Finishes the sliced passes as one toolpath, using the heights sections holds for the current
// region, so it must run before the next region is sectioned. False means there is no generator;
// the caller counts that and goes on.
bool PocketRun::emitRegionPasses(const PathGenParams &q)
{
    if (!generator)
        return false;
    settings.heightTolerance = 0.0;
    // The allowance is left standing on the floor: a region bottom of -5 with an allowance of 0.2
    // gives a floor at -4.8.
    settings.floorHeight = static_cast<double>(q.axialAllowance) + sections.regionBottom;
    settings.topHeight = -static_cast<double>(q.startDepth);
    settings.stepDown = q.stepDown;
    // The request's safe height is a lower limit: a region whose clearance lies higher raises it,
    // and none lowers it.
    settings.safeHeight =
        std::max(toolpath::clearanceHeight(q, sections.regionTop), static_cast<double>(q.safeZ));
    if (hooks)
        hooks->lastSettings = settings;
    // Only a flat end leaves a flat region's floor flat in one pass.
    const bool flat = sections.flatRegion && q.toolType == kFlatEndTool;
    generator->setSettings(settings);
    generator->emitLayerPaths(passes, q.finishing, flat);
    stepRegionProgress();
    const std::vector<toolpath::PassPoint> points = generator->passList();
    // An empty list adds nothing to the result but still counts as finished, so the function
    // returns true.
    if (!points.empty()) {
        made.processingTime = toolpath::estimateMachiningTime(points, q);
        made.passes[0].push_back(pocketPassToolpath(points));
        // Pushed together with the toolpath above, so entry i of passParams describes toolpath i
        // of passes[0].
        made.passParams.push_back(q);
        if (hooks && hooks->passListMade)
            hooks->passListMade(points, q);
    }
    stepRegionProgress();
    return true;
}

std::int32_t PocketRun::run()
{
    const PathGenParams &p = in.primary;
    if (!pocketRequestUsable(p))
        return toolpath::kInvalidRequest;
    // The check refers to this run object and is valid only while the run exists.
    if (generator)
        generator->setStopCheck([this] { job.throwIfCancelled(); });
    std::vector<DriverRegion> regions;
    if (in.driver == Driver::MeshGroups) {
        std::vector<std::vector<std::size_t>> linked = linkedGroups();
        // Comes before setUpGenerator because it resets the step counter that the set-up then
        // advances.
        startRegionProgress(1, linked.size(), kFirstRegionSteps);
        setUpGenerator(p);
        // Highest group first, by the highest top of its meshes.
        std::vector<std::pair<float, std::vector<std::size_t>>> byTop;
        for (std::vector<std::size_t> &group : linked) {
            // Starts at the lowest float and not at 0, since tops in the work frame may be
            // negative.
            float top = -std::numeric_limits<float>::max();
            for (std::size_t mesh : group)
                top = std::max(top, scene.workTop(mesh));
            byTop.emplace_back(top, std::move(group));
        }
        std::stable_sort(byTop.begin(), byTop.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        stepRegionProgress();
        for (auto &entry : byTop) {
            // Read before the next line moves the mesh list away. It is the mesh the group's walk
            // started from and stands for the group in its record.
            const std::size_t first = entry.second.empty() ? kNoMesh : entry.second.front();
            regions.push_back({std::move(entry.second), PocketRegion{first, {}, false, 0.0, 0.0}});
        }
    } else {
        const bool perObject = in.driver == Driver::Objects;
        startRegionProgress(1, objects.size(), perObject ? kObjectFirstSteps : kFirstRegionSteps);
        setUpGenerator(p);
        // Sorted before the regions are made, so regions of equal height, and those without a
        // range, still follow the height order of their objects.
        objects = objectsByTop(objects);
        if (hooks)
            hooks->objectOrder = objects;
        stepRegionProgress();
        if (perObject) {
            for (std::size_t object : objects)
                regions.push_back({{object}, PocketRegion{object, {}, false, 0.0, 0.0}});
        } else {
            for (const PocketRegion &record : pocketRegions())
                regions.push_back({{record.mesh}, record});
        }
    }
    // The regions' selections change as they are cut; the caller's copy stays as it was, and so
    // does this one's after each region's upward look.
    return runRegions(p, regions);
}

// Takes every region through sectioning, checks, nesting, containment, ordering, slicing and
// emitting. A region that cannot be cut is normally skipped, or ends the run when it is the only
// one, as regionFailure decides. The Objects driver is stricter: open rings, no groups or no
// passes end the run whatever the number of regions.
std::int32_t PocketRun::runRegions(const PathGenParams &p, const std::vector<DriverRegion> &regions)
{
    const Driver driver = in.driver;
    const bool faceRegions = driver == Driver::FaceRegions;
    const std::size_t n = regions.size();
    // Counts regions that gave sliced passes, whether or not a generator could finish them; the
    // two cases are told apart after the loop.
    std::int32_t machined = 0;
    unfinishedRegions = 0;
    const MeshIndices &models = scene.models;
    for (std::size_t i = 0; i < n; ++i) {
        const PocketRegion &r = regions[i].record;
        const MeshIndices &targets = regions[i].meshes;
        const std::int32_t k = static_cast<std::int32_t>(i + 1);
        // Narrows the scene's own selection to this region's faces, so the sectioning below sees
        // those and not the object's whole selection.
        if (faceRegions && scene.isFace(r.mesh) && !r.faceIds.empty())
            scene.selectFaces(r.mesh, r.faceIds);
        // 0 takes the rings themselves as boundaries and 1 the contours made by the slice rules. 2
        // acts like 1 for face regions; for the other drivers it leaves the initial false.
        if (p.toolContainment == 0)
            containOutside = false;
        else if (p.toolContainment == 1 || (faceRegions && p.toolContainment == 2))
            containOutside = true;
        if (k > 1)
            startRegionProgress(k, n,
                                driver == Driver::Objects ? kObjectLaterSteps : kLaterRegionSteps);

        std::vector<FlaggedContour> contours;
        std::vector<SectionRing> rings;
        if (driver == Driver::Objects)
            rings = sections.regionRings(models, contours, r.mesh);
        else if (driver == Driver::MeshGroups)
            rings = sections.groupInnerOutlineRings(models, contours, targets);
        else if (p.finishing)
            rings = sections.outlineRingsOnly(models, contours, r.mesh);
        else
            rings = sections.regionRingsInsideOutline(models, contours, r.mesh);
        // A recorded range replaces the heights left by the sectioning, so it has to be applied
        // after the rings are made. A bottom of -5 and a top of -4.995 differ by less than 0.01
        // and count as flat.
        if (r.hasRange) {
            sections.regionBottom = static_cast<float>(r.lowestZ);
            sections.regionTop = static_cast<float>(r.highestZ);
            sections.flatRegion = std::fabs(sections.regionTop - sections.regionBottom) < 0.01f;
        }
        qCDebug(lcCamPocket3D) << "region" << k << "of" << n << "from" << sections.regionBottom
                               << "to" << sections.regionTop << "sections" << rings.size();
        // Without a section the outline box is empty and its bottom means nothing.
        if (rings.empty()) {
            if (const std::int32_t code = regionFailure(n, kPocketNoSection))
                return code;
            continue;
        }
        // With a start depth of 2 cutting begins at -2, so a region whose bottom is at -1.5 has
        // nothing below the start, while one at -5 goes on. Objects keep the request's own depths
        // and are not tested.
        if (driver != Driver::Objects && sections.regionBottom > -p.startDepth) {
            if (const std::int32_t code = regionFailure(n, kPocketRegionAboveStart))
                return code;
            continue;
        }
        stepRegionProgress();
        // An open section cannot bound a pocket: the region is not machined.
        const bool allClosed = std::all_of(rings.begin(), rings.end(),
                                           [](const SectionRing &ring) { return ring.closed(); });
        if (!allClosed) {
            qCWarning(lcCamPocket3D) << "region" << k << "has an open section ring; skipped";
            if (driver == Driver::Objects)
                return kPocketOpenSection;
            if (const std::int32_t code = regionFailure(n, kPocketOpenSection))
                return code;
            continue;
        }

        // Pointers into rings, which must not grow or be reassigned for the rest of this pass
        // through the loop.
        std::vector<const SectionRing *> ringList;
        for (const SectionRing &ring : rings)
            ringList.push_back(&ring);
        RingGroups groups = groupRingsByNesting(ringList);
        // The containment boundaries belong to the region, as the sections do.
        std::vector<SectionRing> boundaryRings;
        if (driver == Driver::Objects) {
            if (groups.empty())
                return kPocketNothingToMachine;
        } else {
            // Crossing rings give no groups; the first ring then stands alone, so the region can
            // still be tried.
            if (groups.empty())
                groups.push_back({&rings.front()});
            stepRegionProgress();
            std::vector<const SectionRing *> boundaries;
            if (containOutside) {
                // A copy, so the depths of this region do not reach the next one through p.
                PathGenParams outside = p;
                outside.setDepthsFromHeights(sections.regionBottom, sections.regionTop,
                                             r.hasRange);
                std::vector<std::vector<FlaggedContour>> madeRegions;
                for (const auto &group : groups)
                    madeRegions.push_back(sliceRegionContours(ringContours(group), contours,
                                                              outside, true,
                                                              sections.flatRegion));
                for (const std::vector<FlaggedContour> &regionContours : madeRegions)
                    for (const FlaggedContour &contour : regionContours)
                        if (!contour.points.empty())
                            boundaryRings.push_back(sectionRing(contour.points, 0.0f));
                // Pointers are taken only once boundaryRings is complete, because a later
                // push_back could move its elements and leave them dangling.
                for (const SectionRing &ring : boundaryRings)
                    boundaries.push_back(&ring);
            } else {
                for (const auto &group : groups)
                    boundaries.insert(boundaries.end(), group.begin(), group.end());
            }
            stepRegionProgress();
            if (boundaries.empty()) {
                if (const std::int32_t code = regionFailure(n, kPocketNothingToMachine))
                    return code;
                continue;
            }
            // The boundaries of all groups are nested afresh, since offset contours need not nest
            // as the rings they came from did.
            groups = groupRingsByNesting(boundaries);
            if (groups.empty()) {
                if (n == 1 || static_cast<std::size_t>(k) == n)
                    return kPocketNothingToMachine;
                continue;
            }
        }
        orderGroups(groups, p);
        stepRegionProgress();

        // Each region starts from the unchanged request. Except with the Objects driver, the
        // depths then come from the region's heights.
        PathGenParams q = p;
        if (driver != Driver::Objects)
            q.setDepthsFromHeights(sections.regionBottom, sections.regionTop, r.hasRange);
        bool produced = false;
        if (faceRegions) {
            // Every group of a face region is emitted separately and becomes a toolpath of its
            // own; a group without passes is passed over without failing the region.
            for (const auto &group : groups) {
                passes = slicePasses(ringContours(group), q, 0);
                if (hooks)
                    hooks->lastPasses = passes;
                if (passes.empty())
                    continue;
                produced = true;
                stepRegionProgress();
                if (!emitRegionPasses(q))
                    ++unfinishedRegions;
            }
        } else {
            // The other drivers finish all groups of a region together.
            passes.clear();
            for (const auto &group : groups) {
                const std::vector<toolpath::PathMove> more = slicePasses(ringContours(group), q, 0);
                passes.insert(passes.end(), more.begin(), more.end());
            }
            if (hooks)
                hooks->lastPasses = passes;
            produced = !passes.empty();
            if (produced) {
                stepRegionProgress();
                if (!emitRegionPasses(q))
                    ++unfinishedRegions;
            }
        }
        if (!produced) {
            if (driver == Driver::Objects)
                return kPocketNoPasses;
            if (const std::int32_t code = regionFailure(n, kPocketNoPasses))
                return code;
            continue;
        }
        ++machined;
    }
    if (machined == 0)
        return kPocketEveryRegionSkipped;
    // Tested only here, after all regions were sliced, so the hooks still receive the passes when
    // there is no generator.
    if (!generator) {
        qCWarning(lcCamPocket3D) << unfinishedRegions
                                 << "groups of passes left unfinished: no height-map generator";
        return kPocketNoHeightMap;
    }
    return kPocketDone;
}

} // namespace

// Translates the request's tool type into the shape code, base radius and angle the tool map is
// built from. The diameter is this tool's own, unlike the one in the settings, which may come from
// a wider finishing tool.
ToolShape pocketToolShape(const PathGenParams &p)
{
    ToolShape shape;
    shape.diameter = 2.0 * static_cast<double>(p.toolRadius);
    shape.axialAllowance = p.axialAllowance;
    // Stands for every type except the tapered ball nose, which replaces it with its flute length.
    shape.length = 10.0;
    switch (p.toolType) {
    case 0: // ball nose
        shape.shapeCode = 2;
        shape.baseRadius = p.tipRadius;
        shape.angle = p.toolHalfAngle;
        break;
    case 3: // engraving
        shape.shapeCode = 1;
        shape.baseRadius = p.tipRadius;
        shape.angle = p.toolHalfAngle;
        break;
    case 7: // tapered ball nose
        shape.shapeCode = 3;
        // The base radius comes from the corner radius here, where the ball nose and engraving
        // cases read the tip radius.
        shape.baseRadius = p.cornerRadius;
        shape.angle = p.toolHalfAngle;
        shape.length = p.fluteLength;
        break;
    // All remaining types, the flat end among them, have no base radius and use the full tool
    // angle instead of the half angle.
    default:
        shape.shapeCode = 0;
        shape.baseRadius = 0.0;
        shape.angle = p.toolAngle;
        break;
    }
    return shape;
}

// Converts the generator's points into moves. A w above 0.5 flags a point as part of a link, and
// the first unflagged point after flagged ones is where the link ends.
std::shared_ptr<toolpath::Toolpath>
pocketPassToolpath(const std::vector<toolpath::PassPoint> &passList)
{
    // The writers take a rapid to a point at depth at the start height, so the first point is
    // plunged into and a link's end is a rapid and then a plunge, or the next pass would be fed
    // into from above.
    auto path = std::make_shared<toolpath::Toolpath>();
    // Flags 0, 0, 1, 1, 0 give a plunge, three cuts, then a rapid and a plunge to the same last
    // point: six moves from five points.
    for (std::size_t i = 0; i < passList.size(); ++i) {
        const glm::vec3 p(passList[i]);
        if (i == 0) {
            path->append(p, toolpath::MoveKind::Plunge);
        } else if (passList[i - 1].w > 0.5f && !(passList[i].w > 0.5f)) {
            path->append(p, toolpath::MoveKind::Rapid);
            path->append(p, toolpath::MoveKind::Plunge);
        } else {
            path->append(p, toolpath::MoveKind::Cut);
        }
    }
    // Sized from the path and not from passList, since each link end adds one move more than there
    // are points.
    path->retractBefore.assign(path->size(), 0);
    return path;
}

// The result is taken from the run whatever the code, so a refusal in a later region still returns
// the toolpaths of the earlier ones.
OperationResult generatePocket3D(const Pocket3DInput &input, JobContext &job,
                                 PocketHeightMap *generator, Pocket3DRunHooks *hooks)
{
    PocketRun run(input, job, generator, hooks);
    const std::int32_t code = run.run();
    OperationResult made = std::move(run.made);
    made.code = code;
    if (code == kPocketEveryRegionSkipped)
        made.processingTime = 0.0;
    return made;
}

// Makes and owns the height-map generator for the length of the call. If none can be made the run
// receives null, and one that gets through its regions then ends with kPocketNoHeightMap.
OperationResult generatePocket3D(const Pocket3DInput &input, JobContext &job)
{
    const std::unique_ptr<PocketHeightMap> generator = makePocketHeightMap();
    return generatePocket3D(input, job, generator.get());
}

} // namespace cam
