#pragma once

// The scene side of the laser path generator: takes the selected image and outline meshes out of
// the scene, runs the laser image or vector run (inline or as a job) and lays the results into
// the scene as previews under the current axis node: a textured plane per image object, a
// "gcode_polyline" per engraved outline group.

#include "ToolpathBuilder.h"

#include <cam/LaserImageGenerator.h>

#include <toolpath/laser/LaserEngravingSettings.h>
#include <toolpath/laser/LaserPathGenerator.h>
#include <toolpath/laser/LaserVectorRun.h>

#include <platform/Job.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Mesh;
class Scene;

namespace preview {

// The snapshots of a laser run (GUI thread): the image meshes' (kind 32) pictures, world-box
// extents, centres and turns; the meshes as outlines, their contours in the scene's current
// axis node's frame (the world's without one).
std::vector<cam::LaserImageSource> laserImageSourcesOf(const std::vector<Mesh *> &meshes);
std::vector<toolpath::LaserOutlineData> laserOutlinesOf(const std::vector<Mesh *> &meshes,
                                                        Scene *scene);

} // namespace preview

namespace toolpath {

// Owned by the render application beside the toolpath builder. GUI thread only; the runs' work
// runs on the caller's thread (buildImagePreview, buildVectorPaths) or on a Job
// (startImagePreview, startVectorPaths), whose results are placed back on the GUI thread.
class LaserPreviewBuilder
{
public:
    // The scene is not owned and may be null (runs then change nothing and return 0).
    explicit LaserPreviewBuilder(Scene *scene);
    ~LaserPreviewBuilder();
    LaserPreviewBuilder(const LaserPreviewBuilder &) = delete;
    LaserPreviewBuilder &operator=(const LaserPreviewBuilder &) = delete;

    // The image meshes (kind 32) or outline line meshes (kind 2) of the operation; not owned,
    // alive until the run's results are placed.
    void setSelectedMeshes(std::vector<Mesh *> meshes) { m_selected = std::move(meshes); }
    // The previews of the operation's last run, which the next run removes.
    void setPreviewMeshIds(const MeshNameMap &ids) { m_core.setPreviewMeshIds(ids); }
    MeshNameMap previewMeshIds() const { return m_core.previewMeshIds(); }
    std::vector<PathGenParams> generatedParams() const { return m_core.generatedParams(); }
    // Seconds of the last preview made; 3210 before the first.
    double processingTime() const { return m_core.processingTime(); }
    // The value core: image extent and origin, the image-engraving command program.
    LaserPathGenerator &core() { return m_core; }

    // The image run: removes the previous previews, then lays one textured plane per image
    // object. result: 0, or a cam::LaserImageCode (planes made before a failing object stay).
    // Returns the preview ids (empty on failure).
    MeshNameMap buildImagePreview(const ImageEngravingSettings &settings, std::int32_t &result);
    // The vector run with progress over the signal hub (progressStarted "1/1" and the group
    // count, progressStep 1 and after each group, progressVisible true, and false at the end)
    // and the hub's Stop. result: a LaserVectorCode, or kGenerationStopped (the previous
    // previews then stay) or kGenerationFailed.
    MeshNameMap buildVectorPaths(const VectorEngravingSettings &settings, std::int32_t &result);

    // The job forms: the snapshot is taken now and the run goes on the job; done receives its
    // value on this thread, where the owner makes the view's context current and places it
    // (placeImages, placeVector) unless it was cancelled or failed, which leaves the previous
    // previews. False while the job is busy.
    bool startImagePreview(Job &job, const ImageEngravingSettings &settings,
                           std::function<void(JobResult<cam::LaserImageResult>)> done);
    bool startVectorPaths(Job &job, const VectorEngravingSettings &settings,
                          std::function<void(JobResult<LaserVectorResult>)> done);

    // The snapshots (GUI thread): the selected image meshes' pictures, boxes, centres and
    // turns; the selected meshes as outlines, contours in the current axis node's frame.
    std::vector<cam::LaserImageSource> imageSources() const;
    std::vector<LaserOutlineData> outlineSources() const;
    // Removes the previous previews and places the run's results (GUI thread, the view's
    // context current: the materials build their programs). Returns the run's result code.
    std::int32_t placeImages(const cam::LaserImageResult &result);
    std::int32_t placeVector(const LaserVectorResult &result);

private:
    void removePreviousPreviews();
    void addPreview(Mesh *mesh, const PathGenParams &params);

    Scene *m_scene = nullptr;
    std::vector<Mesh *> m_selected;
    LaserPathGenerator m_core;
};

} // namespace toolpath
