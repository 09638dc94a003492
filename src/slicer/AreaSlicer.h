#pragma once

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/MachiningTime.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Mesh;
class Scene;

// The engine of the 3D pocket operation: splits the chosen model objects into machining
// regions at depth levels and keeps the preview meshes that belong to the operation.
//
// Positions and heights are in the work frame, the frame of the scene's current coordinate
// node (the scene frame when there is none); lengths in mm, heights upward (a depth d is the
// height -d). The scene and the objects are not owned. GUI thread.
class AreaSlicer
{
public:
    // Preview mesh uuids of an operation by group key, the operation's stored
    // "gcodemeshuuidmap".
    using MeshUuidMap = std::map<std::int32_t, std::vector<std::string>>;

    explicit AreaSlicer(Scene *scene);
    AreaSlicer(const AreaSlicer &) = delete;
    AreaSlicer &operator=(const AreaSlicer &) = delete;

    // Inputs the job builder sets before a run.
    void setObjects(std::vector<Mesh *> meshes);
    void setOtherToolParams(std::vector<toolpath::PathGenParams> params);
    // Replaces the stored map by a copy of the given one.
    void setGcodeMeshUuidMap(const MeshUuidMap &map);
    void setNameList(std::vector<std::string> names);

    MeshUuidMap meshUuidMap() const { return gcodeMeshUuidMap; }
    // Seconds of the last pass preview built.
    double processingTime() const { return lastProcessingTime; }
    const std::vector<Mesh *> &objectList() const { return objects; }
    const std::vector<toolpath::PathGenParams> &otherToolParamList() const
    {
        return otherToolParams;
    }

    // The model meshes (kind bit 1 or 1024, with a geometry) of the "Coordinate" layer and
    // their subtrees, in traversal order. Creates the layer, empty, when the scene has none.
    std::vector<Mesh *> collectModelMeshes();
    // Ascending slice heights from the floor up: the work-frame top and bottom of each mesh's
    // world box (empty boxes skipped), one level every step-down below the start height, and
    // the floor itself; heights below the floor are dropped. Throws ToolpathError for a
    // step-down that is not a finite value above 0 or that would give more than a million
    // levels.
    std::vector<float> depthLevels(std::vector<Mesh *> meshes, toolpath::PathGenParams params,
                                   float floorHeight);
    // The box of the vertices of the model meshes in the subtree (work frame when transform
    // is set, stored positions otherwise). A face-selectable mesh with a face selection
    // contributes only the vertices of the selected faces.
    Box3 workBox(Mesh *mesh, bool transform);
    // Shows a pass list (work frame) as a "gcode_polyline" mesh under the current coordinate
    // node: segments into flagged points red, the others blue. Files its uuid under the group
    // key, keeps a copy of the record and makes the list's machining time the processing
    // time. An empty list changes nothing; without a current node nothing is added and the
    // answer is false. Throws ToolpathError as estimateMachiningTime.
    bool addPassPreview(const std::vector<toolpath::PassPoint> &passList,
                        toolpath::PathGenParams params);
    // Takes the meshes of the stored uuid map out of the scene (uuids no longer in the scene
    // are skipped) and empties the map and the preview records.
    void removeOperationPreviews();
    const std::vector<toolpath::PathGenParams> &previewParamList() const { return previewParams; }

    // Unites region contours as outer rings; the slicer is left unchanged.
    std::vector<FlaggedContour> mergeRegionContours(std::vector<FlaggedContour> contours) const;

private:
    Scene *scene = nullptr;
    std::vector<Mesh *> objects;
    std::vector<toolpath::PathGenParams> otherToolParams;
    std::vector<std::string> nameList;
    MeshUuidMap gcodeMeshUuidMap;
    // New previews are filed under this key; every run uses 0.
    std::int32_t groupKey = 0;
    std::vector<toolpath::PathGenParams> previewParams;
    // Until the first preview is built, a value no estimate gives, so a stale read shows.
    double lastProcessingTime = 3210.0;
};
