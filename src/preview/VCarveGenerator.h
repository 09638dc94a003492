#pragma once

// The V-carve run of one operation on the GUI thread: closed outline meshes in, one
// "gcode_polyline" preview mesh per tool out, placed under the scene's current axis node, with
// a machining time estimate. The carving itself is the headless one (cam/VCarveGenerator.h);
// this serves the window's events while each group is carved.

#include "ToolpathBuilder.h"

#include <cam/VCarveGenerator.h>

#include <geometry/ClipTypes.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/vcarve/VCarveLayers.h>
#include <toolpath/vcarve/VCarveOptions.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class Mesh;
class Scene;

namespace toolpath {

// The carving's engine calls and their default (cam/VCarveGenerator.h).
using VCarveEngine = cam::VCarveEngine;
using cam::defaultVCarveEngine;

// Thrown inside a V-carve run when Stop was pressed; run turns it into kGenerationStopped.
struct VCarveStopped
{
};

// Owned by the render application beside its toolpath builder. GUI thread only, one run at a
// time. Progress of a run goes over the signal hub (progressStarted "1/1" with the group count
// + 4 steps, progressStep per group, progressVisible true, then false when run returns). Each
// group is carved on a worker thread while the caller's thread serves its events, so the
// hub's calculationStopRequested, cleared when a run starts, stops a run between groups and
// inside one.
class VCarveGenerator
{
public:
    // The scene is not owned and may be null (every run then ends with -1).
    explicit VCarveGenerator(Scene *scene);
    // Waits for carving workers a stopped run left behind.
    ~VCarveGenerator();
    VCarveGenerator(const VCarveGenerator &) = delete;
    VCarveGenerator &operator=(const VCarveGenerator &) = delete;

    // The meshes whose closed line meshes (kind 2) are carved; not owned, alive during run.
    void setTargetMeshes(std::vector<Mesh *> meshes);
    // The preview ids a run appends to, by tool index.
    void setMeshIdMap(const MeshNameMap &map);
    // One record per tool in the operation's tool order; the last V-bit (tool type 2) sets the
    // angle, depths and step.
    void setParams(const std::vector<PathGenParams> &params);
    // 0 uses the segment Voronoi medial axis, 1 the OpenCASCADE one.
    void setMedialAxisMethod(std::uint32_t method);
    // Replaces the engine calls (tests, other engines).
    void setEngine(VCarveEngine engine);

    // Carves the target meshes and returns the id map. result: kGenerationDone (previews built,
    // maybe none), kNoMachinableRegion (no scene or axis node, no closed outline, no V-bit),
    // kInvalidRequest (the engine refused the tool or step values), kGenerationFailed (the
    // engine failed), kGenerationStopped (Stop pressed). Only kGenerationDone changes the
    // scene, the map and the total time; the reason of a failure is in lastError().
    MeshNameMap run(std::int32_t &result);
    MeshNameMap meshIdMap() const { return m_meshIds; }
    // Seconds of the last built preview; 0 before the first.
    double totalTime() const { return m_totalTime; }
    // English text of the last run's failure, empty after a success.
    const std::string &lastError() const { return m_lastError; }
    // Where the V-bit's flat tip fitted into the groups of the last run's outlines: everywhere,
    // nowhere (every group narrower than the tip), or not everywhere.
    TipFit tipFit() const { return m_tipFit; }

    // The closed outlines of the target meshes in the axis node's frame, every path of each
    // outline's union kept. Empty without a scene or axis node.
    Clip::PathsD extractOutlines() const;
    // The outlines as the engine carves them (cam::simplifiedOutlines).
    static Clip::PathsD simplifiedOutlines(const Clip::PathsD &outlines,
                                           std::uint32_t medialMethod = 0)
    {
        return cam::simplifiedOutlines(outlines, medialMethod);
    }
    // cam::carvingTime and cam::carvingPath.
    static double estimateTime(const std::vector<VCarvePolyline> &polylines,
                               const PathGenParams &record)
    {
        return cam::carvingTime(polylines, record);
    }
    static Toolpath previewPath(const std::vector<VCarvePolyline> &polylines)
    {
        return cam::carvingPath(polylines);
    }

private:
    // Carves and places the previews; kGenerationDone or the plan's refusal. Throws what the
    // engine throws, and VCarveStopped.
    std::int32_t carveAndPlace(const Clip::PathsD &outlines);
    // One group carved on a worker while this thread serves its events (when it is the
    // application's thread) and watches for Stop; a stopped carve's worker is kept to be
    // joined later. Throws what the engine throws, and VCarveStopped.
    cam::CarvedGroup carveWhileServing(const cam::VCarvePlan &plan, std::size_t group);
    void reapWorkers();
    void checkStop() const;

    Scene *m_scene = nullptr;
    std::vector<Mesh *> m_targets;
    MeshNameMap m_meshIds;
    std::vector<PathGenParams> m_params;
    double m_totalTime = 0.0;
    std::uint32_t m_medialMethod = 0;
    VCarveEngine m_engine;
    std::string m_lastError;
    TipFit m_tipFit = TipFit::Everywhere;
    std::vector<std::thread> m_abandoned;
};

} // namespace toolpath
