#pragma once

#include "MeshRef.h"
#include "SceneFile.h"

#include <geometry/Box3.h>
#include <geometry/features/FaceChoice.h>
#include "../primitives/StockClip.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AxisNodeMesh;
class Camera;
class CommandStack;
class GbufferMaterial;
class LineRunCache;
struct Image_Attr;
class Material;
class Mesh;
class OutlineMaterial;
class PickMaterial;
class PredefinedModels;
class ProjectModels;
struct MessageTransform;

// Layer names with a fixed role.
namespace SceneLayer {
inline constexpr const char *Coordinate = "Coordinate";
inline constexpr const char *Unnamed = "_unnamed_";
inline constexpr const char *NoSave = "nosave";
inline constexpr const char *AxisSprite = "axis_sprite";
inline constexpr const char *Top = "top";
inline constexpr const char *AxisCircle = "axis_circle";
} // namespace SceneLayer

// The view's dynamic mesh under the current coordinate node: a helper, no model.
inline constexpr const char *kDynamicMeshName = "dgmesh";

// Ids of the asynchronous pick result.
struct PickReadback
{
    std::array<float, 9> depths{};
    std::array<int, 2> depthCentre{};
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    bool valid = false;
    bool fresh = false;
    // The pick would have drawn what the answer held was drawn from: it stands, nothing drawn.
    bool kept = false;
};

// The document of the 3D work area: top-level meshes in named layers, the
// coordinate nodes of the current layer, the selection, the clipboard, mesh
// groups, the stock clip and the state of the id-colour pick.
//
// Layers and the clipboard hold their meshes (MeshRef); a mesh that leaves
// the scene is handed to the remover, who keeps it alive with its own hold or
// lets it go. Selection, groups and hoverExcluded do not own. GL thread.
class Scene
{
public:
    Scene();
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Layer "_unnamed_". False, and nothing changes, for a null mesh or one
    // already in the scene.
    bool add(Mesh *mesh);
    // False, and nothing changes, for a mesh whose uuid is reachable; an
    // empty name becomes the decimal count of layers.
    bool addToLayer(std::string layer, Mesh *mesh);
    bool addUnsaved(Mesh *mesh);
    // addUnsaved of each mesh in order, with one walk of the scene for all of them (a board's
    // thousands of loop meshes): a null mesh, one whose uuid is reachable or one whose uuid an
    // earlier one of them has is not added. Whether each was added, in their order.
    std::vector<bool> addUnsavedAll(const std::vector<Mesh *> &meshes);
    // Adds the mesh under the current coordinate node; null without one.
    Mesh *attachToAxisNode(Mesh *mesh);
    Mesh *findMesh(const std::string &name) const;
    Mesh *findMeshRecursive(const std::string &uuid) const;
    // findMeshRecursive of each uuid, in their order (null where none is found), in one walk of
    // the scene however many there are.
    std::vector<Mesh *> findMeshesRecursive(const std::vector<std::string> &uuids) const;
    AxisNodeMesh *findAxisNodeMesh(const std::string &uuid);
    AxisNodeMesh *currentAxisNode();
    static AxisNodeMesh *findAxisNodeAncestor(Mesh *mesh);
    std::vector<AxisNodeMesh *> axisNodes();
    std::string layerOf(Mesh *mesh) const;
    // Detaches the mesh from its parent or its layer; the answer holds it
    // (dropping the answer frees a mesh no one else holds).
    MeshRef removeMesh(Mesh *mesh);
    std::vector<MeshRef> removeMeshesByUuid(const std::vector<std::string> &uuids);
    // all: every layer goes; otherwise the coordinate nodes lose their
    // models and toolpaths. Meshes no one else holds are freed.
    void clear(bool all);
    // The uuids found, a face or edge (kind 0x400, 0x800) standing for all its siblings; sorted,
    // each once. One walk of the scene.
    std::vector<std::string> expandToSelectableUuids(const std::vector<std::string> &uuids) const;
    std::vector<std::string> visibleModelUuids();
    Box3 selectionBoundingBox();
    // The world box of the visible models under the current coordinate node, the view's
    // dynamic mesh left out; empty without any.
    Box3 modelsBoundingBox();
    void unhighlightMesh(Mesh *mesh);
    void clearSelectionHighlight();

    // Drawing: the colour pass with the current layer on top, transparent
    // meshes back to front and the stock cut-away; the G-buffer pass, true when a mesh drew
    // into it. fromClear: the target holds nothing but its clear, so the line lists drawn first
    // may be copied from the last frame's (lineRuns) when they are the same.
    void draw(Camera *camera, bool fromClear = false);
    // With digest set the G-buffer pass sets its state but draws (and clears) nothing: what it
    // would draw, from where and with what state, goes into the digest, and the answer is
    // whether it would draw anything. The same digest twice: the same G-buffer.
    bool drawGbuffer(Camera *camera, Material *gbuffer, std::uint64_t *digest = nullptr);
    // 0 inside (or no clip, no mesh, empty box), 1 outside, 2 crossing.
    static int classifyAgainstStock(Mesh *mesh, const StockClip &clip);
    std::vector<Mesh *> clipCandidates();
    void setStockClip(int shape, const glm::vec3 &halfSize, float radius,
                      const glm::mat4 &worldToLocal, float outsideOpacity);

    // Coordinate nodes.
    bool setCurrentAxisNode(const std::string &uuid);
    // The work-origin arrows at the node's origin, along its axes, drawn to the view's scale;
    // the view itself stays as it is.
    void placeOriginMarker(const AxisNodeMesh &node);
    std::string addAxisNode(const glm::vec3 &origin, const glm::vec3 &d1, const glm::vec3 &d2,
                            const std::string &name);
    // Makes current every node whose pivot is exactly the point.
    bool pickOrigin(const glm::vec3 &point);
    std::string addUserCoordinate(const glm::vec3 &origin, const glm::vec3 &n, const glm::vec3 &u,
                                  const glm::vec3 &v);
    // n = the unit normal; u, v its in-plane frame turned by the angle.
    std::string createUserCoordinate(const glm::vec3 &origin, const glm::vec3 &normal, float angle,
                                     bool flip);
    std::string setAxisNodeOrigin(const std::string &uuid, const glm::vec3 &point);
    // The axis icon's z axis decides when it has one; else the current node's.
    bool isAxisFlipped();
    bool isAxisMirrored() { return isAxisFlipped(); }
    // Puts the current node where the axis icon stands, with its axes, and
    // makes it current again. Nothing without the icon, an icon never placed
    // or a current node.
    void snapCurrentAxisNodeToAxisHelper();
    // Meshes under the current node whose world-box corners pass the test
    // (all of them with wholeBox, any otherwise).
    std::vector<Mesh *> meshesInRegion(const std::function<bool(const glm::vec3 &)> &inRegion,
                                       bool wholeBox);

    // Primitives (the caller owns the answer until it adds it).
    Mesh *createCubeMesh(const glm::vec3 &position, float x, float y, float z);
    Mesh *createCylinderMesh(const glm::vec3 &position, float r1, float r2, float h, float segments,
                             float rings);
    Mesh *createSphereMesh(const glm::vec3 &position, float radius, int segments, int rings);
    // Attached to the current coordinate node (null without one: then the
    // caller owns it).
    Mesh *createPyramidMesh(const glm::vec3 &position, float a, float b, float c);
    Mesh *createGroupMesh(const std::string &name, const std::vector<Mesh *> &meshes,
                          const glm::mat4 &matrix);

    // Numeric transforms of the selection, each one undoable step.
    void moveSelection(float dx, float dy, float dz);
    // Each mesh by its own world transform (applied before its world matrix), all in one
    // undoable step, as the moves of the selection are. Nothing when the counts differ.
    void transformMeshes(const std::vector<Mesh *> &targets, const std::vector<glm::mat4> &deltas);
    void rotateSelectionAboutAxis(float angle, int axis);
    void rotateSelection(float angle);
    void scaleSelection(float dx, float dy, float dz);

    // Selection.
    void selectMesh(Mesh *mesh, bool clearFirst);
    void selectMeshes(std::vector<Mesh *> meshes, bool clearFirst);
    // The id-colour pick in window pixels (origin bottom left) into the bound
    // frame buffer; asynchronous when a read-back record is given.
    std::vector<Mesh *> pick(Camera *camera, int x, int y, int w, int h, bool excludeCrossing,
                             bool hover, PickReadback *readback);
    // The innermost closed outline (a line shape whose ends meet) of the meshes the pick draws
    // that holds the window pixel (origin bottom left) as the camera shows it, kept by the
    // pick's filters; null when none does. A click inside an outline picks it this way.
    Mesh *closedShapeAt(const Camera &camera, const glm::vec2 &pixel);

    // Structure edits.
    bool reparent(const std::string &meshUuid, const std::string &parentUuid, bool move);
    void removeLayer(const std::string &name);
    bool removeAxisNode(const std::string &uuid);
    // Appends the meshes as a new group: its index.
    int addGroup(std::vector<Mesh *> meshes, int index);

    // The scene file of the current layer and the groups (SceneFile.cpp).
    // Saving replaces the file only once it is completely written. Loading
    // checks the whole file first: a missing, unknown or damaged file leaves
    // the scene as it was. Both false, with an English reason, on failure.
    bool saveSceneFile(const std::string &path, std::string *error = nullptr);
    bool loadSceneFile(const std::string &path, std::string *error = nullptr);
    // The GUI thread's part of a load: the meshes read by readLoadedScene replace the current
    // layer's, and the groups are restored. `loaded` is emptied.
    void adoptLoadedScene(LoadedScene &loaded);
    FaceFeatureSources faceFeatureSources;
    // The face choice running on this scene's models with the matching settings it switches:
    // what feature picks and recognition queries of these models read.
    features::FeatureCache featureCache;

    std::map<std::string, std::vector<MeshRef>> layers;
    std::unique_ptr<PickMaterial> pickMaterial;
    std::unique_ptr<OutlineMaterial> outlineMaterial;
    std::unique_ptr<GbufferMaterial> gbufferMaterial;
    bool pickAllLayers = false;
    bool pickWholeMeshes = true;
    // Off: the mouse picks nothing, neither by click nor by region.
    bool pickingEnabled = true;
    std::int32_t pickFilterMode = 0;
    Mesh *pickExcludedMesh = nullptr;
    // The work area's second pick flag, set beside the whole-object flag; stored for the
    // selection count, picking does not read it.
    bool secondPickFlag = false;
    std::string currentLayer = SceneLayer::Coordinate;
    std::string currentAxisNodeUuid;
    std::string contourGroupUuid;
    glm::vec3 contourGroupColor{1.0f};
    std::string shapeGroupUuid;
    glm::vec3 shapeGroupColor{1.0f};
    // The mesh a list of the work area points at, and the colour it is shown in (0..1); an
    // empty uuid points at none.
    std::string emphasisMeshUuid;
    glm::vec3 emphasisColor{1.0f};
    // Non-zero: picks answer only meshes of this kind (1024 while faces of solid models are
    // chosen); 0 any kind.
    std::int32_t viewMode = 0;
    std::vector<Mesh *> hoverExcluded;
    std::vector<Mesh *> selection;
    std::vector<MeshRef> clipboard;
    // The parents the clipboard's meshes had when they were cut.
    std::vector<MeshRef> clipboardParents;
    std::map<std::int32_t, std::string> clipboardModelNames;
    std::map<std::int32_t, std::string> clipboardModelUuids;
    std::vector<glm::vec3> clipboardColors;
    bool clipboardFromCut = false;
    std::vector<std::vector<Mesh *>> groups;
    StockClip stockClip;

    // What the scene reports outward; unset hooks are skipped.
    ProjectModels *projectModels = nullptr;
    // The view's markers and camera, followed by the node operations; null
    // ones are skipped.
    PredefinedModels *predefinedModels = nullptr;
    Camera *viewCamera = nullptr;
    // Where the numeric transforms push their step; null: the process-wide stack.
    CommandStack *commandStack = nullptr;
    std::function<void(const std::vector<Mesh *> &)> selectionChanged;
    std::function<void(const glm::vec3 &)> focusPointChanged;
    // What the commands and the gizmo announce; the view passes it on to its
    // signal hub. The transform commands on every undo and redo and on their
    // first application; the image adjustment likewise; the work-area size
    // change with the size it applied; the gizmo every frame it moves the
    // meshes (flag false).
    std::function<void(const MessageTransform &)> transformApplied;
    std::function<void(const Image_Attr &)> imageTransformed;
    std::function<void(const glm::vec3 &)> gridChanged;
    std::function<void(const std::vector<Mesh *> &, bool)> selectionModified;

    std::unique_ptr<LineRunCache> lineRuns;

private:
    struct PickState;
    std::unique_ptr<PickState> pickState;

    std::vector<MeshRef> &layerList(const std::string &name);
    // addToLayer past its check.
    void placeInLayer(std::string layer, Mesh *mesh);
    // Takes the mesh and everything below it out of the selection.
    void forgetSelected(Mesh *mesh);
    // Whether the pick's filter mode and view mode let a picked mesh through.
    bool keepsPicked(const Mesh *mesh) const;
    void transformTargets(const std::vector<Mesh *> &targets, const glm::mat4 &delta);
    std::vector<Mesh *> topMostSelected() const;
};

// Refreshes the world matrices of the mesh and everything below it.
void refreshWorldMatrices(Mesh *mesh);
