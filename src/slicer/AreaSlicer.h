#pragma once

#include "WorkFace.h"

#include <cam/Pocket3DGenerator.h>

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>
#include <geometry/mesh/SlicePolygon.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/MachiningTime.h>
#include <toolpath/path/PathMove.h>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Mesh;
class Scene;

// Section line list of a ring at one height: the pairs (p[i], p[i+1 mod n]) narrowed to float,
// so the last vertex repeats the first; empty for no points.
std::vector<glm::vec3> sectionLineList(const std::vector<glm::dvec2> &ring, float z);
// Puts one line mesh of the closed polylines (two points or more, closing segment
// included) at the height under the scene's coordinate node; nothing without a scene, a node
// or a vertex. The scene owns the mesh; null when none was made.
Mesh *addPolylineMesh(Scene *scene, const std::vector<std::vector<glm::dvec2>> &polylines,
                      const glm::vec3 &colour, const std::string &name, float height);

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

    // The face records of a face-selectable mesh in the work frame (toWork maps scene to work
    // coordinates); empty when the mesh has none. Null sets the default source back.
    using FaceRecordSource =
        std::function<std::vector<WorkFace>(const Mesh &mesh, const glm::mat4 &toWork)>;
    void setFaceRecordSource(FaceRecordSource source);
    // Face records from the triangles of each face id: a face is a plane when every triangle
    // normal lies within about 0.5 degree of their area-weighted mean.
    static std::vector<WorkFace> facesFromTriangles(const Mesh &mesh, const glm::mat4 &toWork);
    // Face records from the mesh's recognised faces (kinds, plane heights and the holes along
    // the work frame's z); from its triangles when it has none. The default source.
    static std::vector<WorkFace> facesFromRecords(const Mesh &mesh, const glm::mat4 &toWork);

    // -- face selection tests and triangle footprints --
    // The mesh tree's triangles projected onto the work XY plane, three points each, depth
    // first in index order; a face-selectable mesh with a selection gives only the triangles
    // whose three vertex faces are selected. box grows by every corner taken.
    std::vector<glm::dvec2> collectFootprintTriangles(Mesh *mesh, Box3 &box, bool transform);
    // Whether a selected face of the mesh belongs to a recognised hole.
    bool selectionHasHoleFace(Mesh *mesh);
    // Whether a triangle of the mesh (its selected faces when it has a selection) lies wholly
    // above the work height; the mesh alone, not its children.
    bool risesAbove(Mesh *mesh, float height);
    // Whether the area-weighted normal of the selected faces lies within about 5.7 degrees
    // of the horizontal plane.
    bool selectionIsVerticalWall(Mesh *mesh);

    // -- outline contours --
    // Outlines of the meshes' footprints, united and cleaned, largest first; box grows by the
    // footprints' boxes. A mesh with a selected hole face (unless ignoreHoleFaces) gives the
    // convex hull of its own footprint, so the hole is filled but the others keep their
    // notches. Throws GeometryError on coordinates the clipper cannot take.
    std::vector<FlaggedContour> outlineContours(std::vector<Mesh *> meshes, Box3 &box,
                                                bool ignoreHoleFaces);
    // Plain union of the footprints (no cleaning, no hull, hole faces ignored) without rings
    // of 0.005 mm² or less, largest first.
    std::vector<FlaggedContour> mergedOutlineContours(std::vector<Mesh *> meshes, Box3 &box);
    // Outlines of the meshes standing on or above the region bottom strictly inside it in XY.
    std::vector<FlaggedContour> innerMeshOutlines(std::vector<Mesh *> meshes,
                                                  const Box3 &region);
    // Outlines of the meshes (the excluded ones left out) that rise above the region bottom:
    // those strictly inside it in XY are returned, the ones that cross its border go to
    // crossing.
    std::vector<FlaggedContour> innerAndCrossingOutlines(std::vector<Mesh *> meshes,
                                                         const std::vector<Mesh *> &excluded,
                                                         std::vector<FlaggedContour> &crossing,
                                                         const Box3 &region);
    // The open contour of the mesh's distinct vertices at the bottom of its world box (work
    // frame, storage order); box becomes the mesh's world box when a vertex is found.
    FlaggedContour faceContour(Mesh *mesh, Box3 &box);

    // -- up-facing face detection --
    // What rises above the bottom of the region box: outlines of the raised areas inside the
    // region (the target's up faces that are not walls, and the listed meshes inside it) are
    // returned; those that reach across the region border replace crossing. The target's
    // face selection is changed while this runs and put back before it returns, also when
    // something throws. Throws GeometryError as outlineContours.
    std::vector<FlaggedContour> upFacingRegions(std::vector<Mesh *> meshes, Mesh *target,
                                                std::vector<FlaggedContour> &crossing,
                                                const Box3 &region, bool ignoreHoleFaces);

    // -- section and preview meshes --
    // Region-mesh builders: closed "tempmesh" line meshes (caller owns them, not in the scene)
    // of the target's outline and of the regions found on it, at the outline's bottom, placed
    // in the coordinate node's frame. Each writes regionBottomZ (and some regionTopZ and
    // flatRegion) from the outline box; region contours that are not drawn go to contours.
    // No outline gives no meshes and leaves contours alone. Throws GeometryError as
    // outlineContours.
    using MeshList = std::vector<std::unique_ptr<Mesh>>;
    // The first outline and every region of upFacingRegions.
    MeshList regionMeshes(std::vector<Mesh *> meshes, std::vector<FlaggedContour> &contours,
                          Mesh *target);
    // The first outline (green, hole faces ignored) and the merged regions inside it (red).
    MeshList regionMeshesInsideOutline(std::vector<Mesh *> meshes,
                                       std::vector<FlaggedContour> &contours, Mesh *target);
    // Every outline of the targets and the merged regions of the first target inside all of
    // them.
    MeshList groupRegionMeshes(std::vector<Mesh *> meshes, std::vector<FlaggedContour> &contours,
                               std::vector<Mesh *> targets);
    // The first outline and the outlines of the meshes standing inside it.
    MeshList innerOutlineMeshes(std::vector<Mesh *> meshes, Mesh *target);
    // Every outline (hole faces ignored); the merged regions all go to contours, those not
    // inside the first outline first.
    MeshList outlineMeshesOnly(std::vector<Mesh *> meshes, std::vector<FlaggedContour> &contours,
                               Mesh *target);
    // Every outline of the targets and the merged outlines of the other meshes that lie inside
    // all of them.
    MeshList groupInnerOutlineMeshes(std::vector<Mesh *> meshes,
                                     std::vector<FlaggedContour> &contours,
                                     std::vector<Mesh *> targets);

    // Magenta "tempMeshFaceContour_<uuid>" previews of the target's outlines, attached under
    // the coordinate node (the scene owns them), and of the model meshes inside it (returned,
    // caller owns them). firstOnly draws the first outline alone.
    struct PreviewMeshes
    {
        std::vector<Mesh *> attached;
        MeshList inner;
    };
    PreviewMeshes previewContours(std::vector<Mesh *> modelMeshes, Mesh *target);
    PreviewMeshes previewFirstContours(std::vector<Mesh *> modelMeshes, Mesh *target);
    // The open magenta contour of the mesh's bottom vertices (caller owns it; not in the
    // scene).
    std::unique_ptr<Mesh> faceContourMesh(Mesh *faceMesh);

    // -- auxiliary operations --
    // Groups of meshes linked through their linked uuid lists (a link counts when the earlier
    // mesh of a pair lists the later one's uuid), each in depth-first order from its first
    // mesh.
    std::vector<std::vector<Mesh *>> groupLinkedMeshes(std::vector<Mesh *> meshes) const;
    // Plane sections of the model meshes of the "Coordinate" layer in the work frame at the
    // depth levels of the record down to the floor, by height. Throws as depthLevels.
    std::map<float, std::vector<SlicePolygon>> sliceLayers(toolpath::PathGenParams params,
                                                           float floorHeight);
    // Replaces contourList by one work-frame contour per mesh (a line mesh's points, or the
    // last line mesh below it; no points when there is none). An empty list changes nothing.
    void setContoursFromLineMeshes(std::vector<Mesh *> meshes);
    const std::vector<FlaggedContour> &contours() const { return contourList; }

    // -- 3D pocket run --
    // Result codes of a 3D pocket run (cam/Pocket3DGenerator.h) beside 0 and the toolpath
    // builder's kInvalidRequest. With one region a failure ends the run with its code; with
    // several the failing region is skipped.
    enum PocketResult : std::int32_t {
        kPocketDone = cam::kPocketDone,
        kNothingToMachine = cam::kPocketNothingToMachine,
        kOpenSection = cam::kPocketOpenSection,
        kNoSection = cam::kPocketNoSection,
        kNoPasses = cam::kPocketNoPasses,
        kRegionAboveStart = cam::kPocketRegionAboveStart,
        kEveryRegionSkipped = cam::kPocketEveryRegionSkipped,
        kNoHeightMapGenerator = cam::kPocketNoHeightMap,
        kPocketFailed = cam::kPocketFailed, // the previews made before stay listed
        kPocketStopped = cam::kPocketStopped,
    };
    // The 3D pocket run on this thread: removes the previews of the stored map, runs
    // slicePocketRegions and returns the new map. Progress goes over the hub and its busy state
    // always ends false. The record is not changed.
    MeshUuidMap generatePocket3D(const toolpath::PathGenParams &params, std::int32_t &result);
    // The region drivers over the scene's models and the objects as they are now, cut by the
    // headless run (cam::generatePocket3D); each pass list becomes a preview. One region per
    // group of selected faces of each object (the whole object without a selection), sorted
    // highest first; per object; per group of linked meshes. The objects end highest first.
    // The face selections of the scene are not changed. A stop over the hub throws
    // JobCancelled, as every failure of the run is let through.
    std::int32_t slicePocketRegions(const toolpath::PathGenParams &params);
    std::int32_t sliceObjects(const toolpath::PathGenParams &params);
    std::int32_t sliceMeshGroups(const toolpath::PathGenParams &params);

    // The generator that turns each region's passes into layered pass points; none until set.
    void setHeightMapGenerator(std::shared_ptr<cam::PocketHeightMap> generator);
    // One machining region: an object, the faces that make it (none: the object's selection
    // as it is) and, with hasRange, its lowest and highest work z.
    struct RegionRecord
    {
        Mesh *mesh = nullptr;
        std::vector<std::int32_t> faceIds;
        bool hasRange = false;
        double lowestZ = 0.0;
        double highestZ = 0.0;
    };
    // Splits a face-selectable object with a selection into regions; feature recognition
    // installs its own. The default gives one region of the selected faces with their range.
    using FaceRegionSource = std::function<std::vector<RegionRecord>(AreaSlicer &, Mesh *)>;
    void setFaceRegionSource(FaceRegionSource source);
    // The record the generator's tool height map is built from.
    static cam::ToolShape toolShape(const toolpath::PathGenParams &params);
    // What the last run left: the passes of the last group and the settings last given.
    const std::vector<toolpath::PathMove> &passRecords() const { return passes; }
    const cam::HeightMapSettings &heightMapSettings() const { return generatorSettings; }

    float regionBottom() const { return regionBottomZ; }
    float regionTop() const { return regionTopZ; }
    bool isFlatRegion() const { return flatRegion; }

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
    FaceRecordSource faceRecordSource;
    // The last region-mesh builder's outline box: its bottom, its top and whether the two lie
    // within 0.01 of each other.
    float regionBottomZ = 0.0f;
    float regionTopZ = 0.0f;
    bool flatRegion = false;
    std::vector<FlaggedContour> contourList;

    // -- 3D pocket run --
    std::shared_ptr<cam::PocketHeightMap> generator;
    cam::HeightMapSettings generatorSettings;
    FaceRegionSource faceRegionSource;
    std::vector<toolpath::PathMove> passes;
    std::int32_t progressStep = 0;
    bool running = false;
    std::int32_t runPocket(cam::Pocket3DInput::Driver driver,
                           const toolpath::PathGenParams &params);

    struct RegionMeshPlan;
    MeshList buildRegionMeshes(const RegionMeshPlan &plan, std::vector<Mesh *> meshes,
                               std::vector<FlaggedContour> *contours, std::vector<Mesh *> targets);
    // The group builders: every outline, regions inside all of them.
    MeshList buildGroupRegionMeshes(bool innerAndCrossing, std::vector<Mesh *> meshes,
                                    std::vector<FlaggedContour> &contours,
                                    std::vector<Mesh *> targets);
    PreviewMeshes buildPreviewContours(std::vector<Mesh *> modelMeshes, Mesh *target,
                                       bool firstOnly);
};
