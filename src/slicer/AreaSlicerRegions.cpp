// The 3D pocket run of the area slicer: the scene's models and objects taken as plain values
// and cut by the headless pocket run (cam/Pocket3DGenerator.h) on this thread, its progress
// and Stop through the signal hub, and every pass list it makes shown as a preview.

#include "AreaSlicer.h"

#include "PocketSnapshot.h"
#include "internal/Log.h"

#include <platform/Job.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>

#include <QString>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// A stop asked for over the hub ends the run at its next step; progress goes over the hub's
// own signals instead.
class HubStop : public JobContext
{
public:
    bool cancelled() const override { return Sigs::instance()->calculationStopRequested; }
    void progress(double, const QString &) override {}
};

} // namespace

void AreaSlicer::setHeightMapGenerator(std::shared_ptr<cam::PocketHeightMap> gen)
{
    generator = std::move(gen);
}

void AreaSlicer::setFaceRegionSource(FaceRegionSource source)
{
    faceRegionSource = std::move(source);
}

cam::ToolShape AreaSlicer::toolShape(const toolpath::PathGenParams &params)
{
    return cam::pocketToolShape(params);
}

std::int32_t AreaSlicer::runPocket(cam::Pocket3DInput::Driver driver,
                                   const toolpath::PathGenParams &params)
{
    std::vector<Mesh *> given;
    for (Mesh *object : objects)
        if (object)
            given.push_back(object);
    cam::Pocket3DInput input = slicer::pocket3DInputOf(scene, given, params, otherToolParams);
    input.driver = driver;
    std::unordered_map<Mesh *, std::size_t> indexOf;
    for (std::size_t i = 0; i < given.size(); ++i)
        indexOf.emplace(given[i], input.objects[i]);
    if (faceRegionSource && driver == cam::Pocket3DInput::Driver::FaceRegions) {
        for (Mesh *object : given) {
            if (!(object->kind & MeshKind::FaceSelectable) || object->selectedFaces.empty())
                continue;
            std::vector<cam::PocketRegion> &split = input.givenRegions[indexOf.at(object)];
            for (const RegionRecord &r : faceRegionSource(*this, object)) {
                const auto found = indexOf.find(r.mesh);
                if (found != indexOf.end())
                    split.push_back({found->second, r.faceIds, r.hasRange, r.lowestZ, r.highestZ});
            }
        }
    }

    Sigs *hub = Sigs::instance();
    cam::Pocket3DRunHooks hooks;
    hooks.regionStarted = [hub](const std::string &label, std::int32_t total) {
        hub->progressStarted(QString::fromStdString(label), total);
    };
    hooks.stepped = [this, hub](std::int32_t step) {
        progressStep = step;
        // A slot of the step (the progress dialog) may let events through and so press Stop.
        hub->progressStep(step);
        if (step == 1)
            hub->progressVisible(true);
    };
    hooks.passListMade = [this](const std::vector<toolpath::PassPoint> &points,
                                const toolpath::PathGenParams &q) { addPassPreview(points, q); };
    HubStop job;
    const auto takeBack = [&] {
        passes = hooks.lastPasses;
        generatorSettings = hooks.lastSettings;
        if (!hooks.objectOrder.empty()) {
            std::unordered_map<std::size_t, Mesh *> meshOf;
            for (const auto &entry : indexOf)
                meshOf.emplace(entry.second, entry.first);
            objects.clear();
            for (std::size_t i : hooks.objectOrder)
                objects.push_back(meshOf.at(i));
        }
    };
    try {
        const cam::OperationResult made =
            cam::generatePocket3D(input, job, generator.get(), &hooks);
        takeBack();
        return made.code;
    } catch (...) {
        takeBack();
        throw;
    }
}

std::int32_t AreaSlicer::slicePocketRegions(const toolpath::PathGenParams &params)
{
    return runPocket(cam::Pocket3DInput::Driver::FaceRegions, params);
}

std::int32_t AreaSlicer::sliceObjects(const toolpath::PathGenParams &params)
{
    return runPocket(cam::Pocket3DInput::Driver::Objects, params);
}

std::int32_t AreaSlicer::sliceMeshGroups(const toolpath::PathGenParams &params)
{
    return runPocket(cam::Pocket3DInput::Driver::MeshGroups, params);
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
    } catch (const JobCancelled &) {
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
