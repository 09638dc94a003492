// The region drivers of the 3D pocket run: regions of the objects, their section polylines,
// the toolpath builder's passes per group of closed polylines, and the height-map generator's
// layered pass points of each group shown as a preview.

#include "AreaSlicer.h"

#include "internal/Log.h"
#include "internal/SlicerMeshes.h"

#include <preview/ToolpathBuilder.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/fitting/ToolHeights.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

using slicer::isFaceMesh;
using slicer::sceneToWork;

// Thrown at a progress step once a stop was asked for; the entry turns it into a code.
struct PocketStopped
{
};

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
bool pocketRequestUsable(const toolpath::PathGenParams &p)
{
    return pocketValuesFinite({p.stepDown, p.stepOver, p.toolRadius, p.tipRadius,
                               p.cornerRadius, p.toolAngle, p.toolHalfAngle, p.startDepth,
                               p.endDepth, p.safeZ, p.startX, p.startY, p.startZ,
                               p.axialAllowance, p.radialAllowance, p.offset, p.boundOffset,
                               p.rampDistance, p.rampAngle, p.rampEntryAngle, p.rampZ,
                               p.fluteLength}) &&
           p.stepDown > 0.0f && p.stepOver > 0.0 && p.toolRadius > 0.0f;
}

// The highest work z of the mesh's world box; lowest possible for an empty box.
float topOfMesh(Mesh *mesh, const glm::mat4 &toWork)
{
    mesh->updateBoundingBox();
    const Box3 box = mesh->worldBoundingBox();
    if (box.isEmpty())
        return -std::numeric_limits<float>::max();
    const glm::vec3 corners[2] = {box.min, box.max};
    float top = -std::numeric_limits<float>::max();
    for (const glm::vec3 &a : corners)
        for (const glm::vec3 &b : corners)
            for (const glm::vec3 &c : corners)
                top = std::max(top, (toWork * glm::vec4(a.x, b.y, c.z, 1.0f)).z);
    return top;
}

std::vector<Mesh *> rawMeshes(const AreaSlicer::MeshList &list)
{
    std::vector<Mesh *> raw;
    raw.reserve(list.size());
    for (const std::unique_ptr<Mesh> &mesh : list)
        raw.push_back(mesh.get());
    return raw;
}

// Every mesh of every group, in order.
std::vector<Mesh *> flattenGroups(const std::vector<std::vector<Mesh *>> &groups)
{
    std::vector<Mesh *> all;
    for (const std::vector<Mesh *> &group : groups)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

// What a failure in one region does: ends a single-region run with the code, skips the
// region otherwise (0 goes on).
std::int32_t regionFailure(std::size_t regionCount, std::int32_t code)
{
    return regionCount == 1 ? code : 0;
}

} // namespace

// The state one driver run keeps beside the slicer's fields: the face selections it changes,
// put back however the run ends.
struct AreaSlicer::PocketRun
{
    std::vector<std::unique_ptr<slicer::FaceSelectionGuard>> selections;
};

void AreaSlicer::setHeightMapGenerator(std::shared_ptr<slicer::HeightMapPathGenerator> gen)
{
    generator = std::move(gen);
}

void AreaSlicer::setFaceRegionSource(FaceRegionSource source)
{
    faceRegionSource = std::move(source);
}

slicer::ToolShape AreaSlicer::toolShape(const toolpath::PathGenParams &p)
{
    slicer::ToolShape shape;
    shape.diameter = 2.0 * static_cast<double>(p.toolRadius);
    shape.axialAllowance = p.axialAllowance;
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
        shape.baseRadius = p.cornerRadius;
        shape.angle = p.toolHalfAngle;
        shape.length = p.fluteLength;
        break;
    default:
        shape.shapeCode = 0;
        shape.baseRadius = 0.0;
        shape.angle = p.toolAngle;
        break;
    }
    return shape;
}

void AreaSlicer::startRegionProgress(std::int32_t k, std::size_t n, std::int32_t total)
{
    Sigs *hub = Sigs::instance();
    hub->progressStarted(QStringLiteral("%1/%2").arg(k).arg(n), total);
    progressStep = 1;
    hub->progressStep(progressStep);
    hub->progressVisible(true);
}

void AreaSlicer::stepRegionProgress()
{
    ++progressStep;
    // A slot of the step (the progress dialog) may let events through and so press Stop.
    Sigs *hub = Sigs::instance();
    hub->progressStep(progressStep);
    if (hub->calculationStopRequested)
        throw PocketStopped{};
}

void AreaSlicer::setUpGenerator(const toolpath::PathGenParams &p,
                                const std::vector<Mesh *> &models)
{
    generatorSettings = slicer::HeightMapSettings{};
    generatorSettings.safeHeight = p.safeZ;
    generatorSettings.stepDown = p.stepDown;
    generatorSettings.stepOverPercent = static_cast<float>(p.stepOver);
    generatorSettings.boundaryOffset = p.boundOffset;
    generatorSettings.useRamping = p.useRamping;
    generatorSettings.rampDistance = p.rampDistance;
    generatorSettings.rampAngle = p.rampAngle;
    generatorSettings.rampEntryAngle = p.rampEntryAngle;
    generatorSettings.rampHeight = p.rampZ;
    generatorSettings.topHeight = -static_cast<double>(p.startDepth);
    // The widest finishing tool of the operation sizes the tool map, so no later finish cuts
    // where this one left material it cannot reach.
    float radius = p.toolRadius;
    for (const toolpath::PathGenParams &other : otherToolParams) {
        if (other.finishing && std::isfinite(other.toolRadius))
            radius = std::max(radius, other.toolRadius);
    }
    generatorSettings.toolDiameter = 2.0 * static_cast<double>(radius);
    if (!generator)
        return;
    generator->setSettings(generatorSettings);
    generator->setPartMesh(scene, models);
    stepRegionProgress();
    generator->buildToolHeightMap(toolShape(p));
    stepRegionProgress();
}

std::vector<AreaSlicer::RegionRecord> AreaSlicer::pocketRegions()
{
    std::vector<RegionRecord> regions;
    for (Mesh *object : objects) {
        if (!object)
            continue;
        if (!isFaceMesh(object) || object->selectedFaces.empty()) {
            regions.push_back({object, {}, false, 0.0, 0.0});
            continue;
        }
        std::vector<RegionRecord> split;
        if (faceRegionSource) {
            split = faceRegionSource(*this, object);
        } else {
            RegionRecord whole{object, object->selectedFaces, false, 0.0, 0.0};
            const Box3 box = workBox(object, true);
            if (!box.isEmpty()) {
                whole.hasRange = true;
                whole.lowestZ = box.min.z;
                whole.highestZ = box.max.z;
            }
            split.push_back(std::move(whole));
        }
        regions.insert(regions.end(), split.begin(), split.end());
    }
    // Regions with a height range first, highest top first; the rest keep their order.
    std::stable_sort(regions.begin(), regions.end(),
                     [](const RegionRecord &a, const RegionRecord &b) {
                         const bool ra = a.hasRange && std::isfinite(a.highestZ);
                         const bool rb = b.hasRange && std::isfinite(b.highestZ);
                         if (ra != rb)
                             return ra;
                         return ra && a.highestZ > b.highestZ;
                     });
    return regions;
}

bool AreaSlicer::emitRegionPasses(std::vector<Mesh *> modelMeshes,
                                  const toolpath::PathGenParams &q)
{
    modelMeshes.clear(); // the part map holds what the generator needs of them
    if (!generator)
        return false;
    generatorSettings.heightTolerance = 0.0;
    generatorSettings.floorHeight = static_cast<double>(q.axialAllowance) + regionBottomZ;
    generatorSettings.topHeight = -static_cast<double>(q.startDepth);
    generatorSettings.stepDown = q.stepDown;
    generatorSettings.safeHeight =
        std::max(toolpath::clearanceHeight(q, regionTopZ), static_cast<double>(q.safeZ));
    // Only a flat end leaves a flat region's floor flat in one pass.
    const bool flat = flatRegion && q.toolType == kFlatEndTool;
    generator->setSettings(generatorSettings);
    generator->emitLayerPaths(passes, q.finishing, flat, 0);
    stepRegionProgress();
    addPassPreview(generator->passList(), q);
    stepRegionProgress();
    return true;
}

std::vector<Mesh *> AreaSlicer::objectsByTop(std::vector<Mesh *> meshes) const
{
    const glm::mat4 toWork = sceneToWork(scene);
    std::vector<std::pair<float, Mesh *>> byTop;
    for (Mesh *mesh : meshes) {
        if (mesh)
            byTop.emplace_back(topOfMesh(mesh, toWork), mesh);
    }
    std::stable_sort(byTop.begin(), byTop.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    meshes.clear();
    for (const auto &entry : byTop)
        meshes.push_back(entry.second);
    return meshes;
}

std::int32_t AreaSlicer::slicePocketRegions(const toolpath::PathGenParams &p)
{
    if (!pocketRequestUsable(p))
        return toolpath::kInvalidRequest;
    const std::vector<Mesh *> models = collectModelMeshes();
    startRegionProgress(1, objects.size(), kFirstRegionSteps);
    setUpGenerator(p, models);
    objects = objectsByTop(objects);
    stepRegionProgress();

    std::vector<DriverRegion> regions;
    for (const RegionRecord &record : pocketRegions())
        regions.push_back({{record.mesh}, record});
    PocketRun run;
    for (Mesh *object : objects) {
        if (isFaceMesh(object))
            run.selections.push_back(std::make_unique<slicer::FaceSelectionGuard>(object));
    }
    return runRegions(Driver::FaceRegions, p, regions, models);
}

std::int32_t AreaSlicer::sliceObjects(const toolpath::PathGenParams &p)
{
    if (!pocketRequestUsable(p))
        return toolpath::kInvalidRequest;
    const std::vector<Mesh *> models = collectModelMeshes();
    startRegionProgress(1, objects.size(), kObjectFirstSteps);
    setUpGenerator(p, models);
    objects = objectsByTop(objects);
    stepRegionProgress();
    std::vector<DriverRegion> regions;
    for (Mesh *object : objects)
        regions.push_back({{object}, RegionRecord{object, {}, false, 0.0, 0.0}});
    return runRegions(Driver::Objects, p, regions, models);
}

std::int32_t AreaSlicer::sliceMeshGroups(const toolpath::PathGenParams &p)
{
    if (!pocketRequestUsable(p))
        return toolpath::kInvalidRequest;
    const std::vector<Mesh *> models = collectModelMeshes();
    std::vector<std::vector<Mesh *>> linked = groupLinkedMeshes(objects);
    startRegionProgress(1, linked.size(), kFirstRegionSteps);
    setUpGenerator(p, models);
    // Highest group first, by the highest top of its meshes.
    const glm::mat4 toWork = sceneToWork(scene);
    std::vector<std::pair<float, std::vector<Mesh *>>> byTop;
    for (std::vector<Mesh *> &group : linked) {
        float top = -std::numeric_limits<float>::max();
        for (Mesh *mesh : group)
            top = std::max(top, topOfMesh(mesh, toWork));
        byTop.emplace_back(top, std::move(group));
    }
    std::stable_sort(byTop.begin(), byTop.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    stepRegionProgress();
    std::vector<DriverRegion> regions;
    for (auto &entry : byTop) {
        Mesh *first = entry.second.empty() ? nullptr : entry.second.front();
        regions.push_back({std::move(entry.second), RegionRecord{first, {}, false, 0.0, 0.0}});
    }
    return runRegions(Driver::MeshGroups, p, regions, models);
}

std::int32_t AreaSlicer::runRegions(Driver driver, const toolpath::PathGenParams &p,
                                    const std::vector<DriverRegion> &regions,
                                    const std::vector<Mesh *> &models)
{
    const bool faceRegions = driver == Driver::FaceRegions;
    const std::size_t n = regions.size();
    std::int32_t machined = 0;
    unfinishedRegions = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const RegionRecord &r = regions[i].record;
        const std::vector<Mesh *> &targets = regions[i].meshes;
        const std::int32_t k = static_cast<std::int32_t>(i + 1);
        if (faceRegions && isFaceMesh(r.mesh) && !r.faceIds.empty())
            slicer::selectFaces(*r.mesh, r.faceIds);
        if (p.toolContainment == 0)
            containOutside = false;
        else if (p.toolContainment == 1 || (faceRegions && p.toolContainment == 2))
            containOutside = true;
        if (k > 1)
            startRegionProgress(k, n,
                                driver == Driver::Objects ? kObjectLaterSteps : kLaterRegionSteps);

        std::vector<FlaggedContour> contours;
        MeshList sections;
        if (driver == Driver::Objects)
            sections = regionMeshes(models, contours, r.mesh);
        else if (driver == Driver::MeshGroups)
            sections = groupInnerOutlineMeshes(models, contours, targets);
        else if (p.finishing)
            sections = outlineMeshesOnly(models, contours, r.mesh);
        else
            sections = regionMeshesInsideOutline(models, contours, r.mesh);
        if (r.hasRange) {
            regionBottomZ = static_cast<float>(r.lowestZ);
            regionTopZ = static_cast<float>(r.highestZ);
            flatRegion = std::fabs(regionTopZ - regionBottomZ) < 0.01f;
        }
        qCDebug(lcSlicer) << "region" << k << "of" << n << "from" << regionBottomZ << "to"
                          << regionTopZ << "sections" << sections.size();
        // Without a section the outline box is empty and its bottom means nothing.
        if (sections.empty()) {
            if (const std::int32_t code = regionFailure(n, kNoSection))
                return code;
            continue;
        }
        if (driver != Driver::Objects && regionBottomZ > -p.startDepth) {
            if (const std::int32_t code = regionFailure(n, kRegionAboveStart))
                return code;
            continue;
        }
        stepRegionProgress();
        // An open section cannot bound a pocket: the region is not machined.
        const bool allClosed = std::all_of(sections.begin(), sections.end(),
                                           [](const std::unique_ptr<Mesh> &m) {
                                               return m->isClosedPolyline();
                                           });
        if (!allClosed) {
            qCWarning(lcSlicer) << "region" << k << "has an open section polyline; skipped";
            if (driver == Driver::Objects)
                return kOpenSection;
            if (const std::int32_t code = regionFailure(n, kOpenSection))
                return code;
            continue;
        }

        toolpath::ToolpathBuilder builder(scene);
        std::vector<std::vector<Mesh *>> groups =
            toolpath::groupContoursByNesting(rawMeshes(sections), false);
        // The containment boundaries belong to the region, as the sections do.
        MeshList boundaryMeshes;
        if (driver == Driver::Objects) {
            if (groups.empty())
                return kNothingToMachine;
        } else {
            if (groups.empty())
                groups.push_back({sections.front().get()});
            stepRegionProgress();
            std::vector<Mesh *> boundaries;
            if (containOutside) {
                toolpath::PathGenParams outside = p;
                outside.setDepthsFromHeights(regionBottomZ, regionTopZ, r.hasRange);
                for (const std::vector<Mesh *> &group : groups) {
                    MeshList made = builder.buildSliceRegionMeshes(group, contours, outside,
                                                                   true, flatRegion);
                    for (std::unique_ptr<Mesh> &mesh : made) {
                        boundaries.push_back(mesh.get());
                        boundaryMeshes.push_back(std::move(mesh));
                    }
                }
            } else {
                boundaries = flattenGroups(groups);
            }
            stepRegionProgress();
            if (boundaries.empty()) {
                if (const std::int32_t code = regionFailure(n, kNothingToMachine))
                    return code;
                continue;
            }
            groups = toolpath::groupContoursByNesting(boundaries, false);
            if (groups.empty()) {
                if (n == 1 || static_cast<std::size_t>(k) == n)
                    return kNothingToMachine;
                continue;
            }
        }
        builder.orderSupportGroups(groups, p);
        stepRegionProgress();

        toolpath::PathGenParams q = p;
        if (driver != Driver::Objects)
            q.setDepthsFromHeights(regionBottomZ, regionTopZ, r.hasRange);
        bool produced = false;
        if (faceRegions) {
            for (const std::vector<Mesh *> &group : groups) {
                passes = builder.generateSlicePasses(group, contours, q, 0);
                if (passes.empty())
                    continue;
                produced = true;
                stepRegionProgress();
                if (!emitRegionPasses(models, q))
                    ++unfinishedRegions;
            }
        } else {
            // The other drivers finish all groups of a region together.
            passes.clear();
            for (const std::vector<Mesh *> &group : groups) {
                const std::vector<toolpath::PathMove> more =
                    builder.generateSlicePasses(group, contours, q, 0);
                passes.insert(passes.end(), more.begin(), more.end());
            }
            produced = !passes.empty();
            if (produced) {
                stepRegionProgress();
                if (!emitRegionPasses(models, q))
                    ++unfinishedRegions;
            }
        }
        if (!produced) {
            if (driver == Driver::Objects)
                return kNoPasses;
            if (const std::int32_t code = regionFailure(n, kNoPasses))
                return code;
            continue;
        }
        ++machined;
    }
    if (machined == 0)
        return kEveryRegionSkipped;
    if (!generator) {
        qCWarning(lcSlicer) << unfinishedRegions
                            << "groups of passes left unfinished: no height-map generator";
        return kNoHeightMapGenerator;
    }
    return kPocketDone;
}

AreaSlicer::MeshUuidMap AreaSlicer::generatePocket3D(const toolpath::PathGenParams &params,
                                                     std::int32_t &result)
{
    Sigs *hub = Sigs::instance();
    // The progress slot lets events through: a second run must not start inside this one.
    if (running) {
        result = kPocketFailed;
        return gcodeMeshUuidMap;
    }
    running = true;
    hub->calculationStopRequested = false;
    result = kPocketFailed;
    try {
        removeOperationPreviews();
        passes.clear();
        result = slicePocketRegions(params);
    } catch (const PocketStopped &) {
        qCInfo(lcSlicer) << "3D pocket stopped by the user";
        result = kPocketStopped;
    } catch (const std::exception &e) {
        qCWarning(lcSlicer) << "3D pocket failed:" << e.what();
        result = kPocketFailed;
    } catch (...) {
        qCWarning(lcSlicer) << "3D pocket failed";
        result = kPocketFailed;
    }
    running = false;
    if (result == kEveryRegionSkipped)
        lastProcessingTime = 0.0; // the old previews are gone: so is their time
    hub->progressVisible(false);
    return gcodeMeshUuidMap;
}
