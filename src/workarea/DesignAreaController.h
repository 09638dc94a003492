#pragma once

#include "ChoiceCandidates.h"
#include "board/PcbSceneHost.h"
#include "ContourPreviews.h"
#include "ImageTracing.h"
#include "ObjectMeasures.h"
#include "OperationJobs.h"
#include "OperationAnswers.h"
#include "OperationRequests.h"
#include "OperationTabs.h"
#include "ProgramExport.h"
#include "SceneEdits.h"
#include "ShapePlacement.h"
#include "StockFit.h"

#include <cam/OperationResult.h>
#include <cam/RecordRequests.h>
#include <cam/ToolpathStore.h>
#include <gcode/export/ExportSnapshot.h>
#include <geometry/Box3.h>
#include <platform/Job.h>
#include <project/SceneStore.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <QColor>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class Application;
namespace preview {
class ToolpathBuilder;
}
class AxisNodeMesh;
class CommandStack;
class DesignItem;
class GizmoController;
class Graphics;
class Mesh;
class ProjectManager;
class Paths;
class Scene;
struct SupportTabInfo;

// The process-wide controller of the work area's 3D scene: the project
// archive and auto-save reach the scene through it. The work area's 3D view
// shows this scene and draws the thumbnail through thumbnailWriter. GUI
// thread only.
class DesignAreaController : public SceneStore, public OperationAnswers, public PcbSceneHost
{
public:
    // The process's controller, never destroyed before the program ends. The first call makes
    // it on `project`, which must outlive it (the program's start gives the project its main
    // window works on); later calls return that one and leave their argument alone.
    static DesignAreaController *instance(ProjectManager &project);
    // The controller instance(project) made; using it before is a programming error.
    static DesignAreaController *instance();
    ~DesignAreaController() override;

    // Writes the scene file (version 3) of the scene. The file is replaced
    // only once completely written, so a failed write leaves it missing
    // rather than short; `error` then says why.
    bool saveScene(const QString &path, QString &error) override;
    bool saveScene(const QString &path);
    // Reads the scene file at `path` into the scene and clears the undo
    // history. False for a missing, unknown or damaged file, which leaves
    // both as they were; `error` then says why.
    bool loadScene(const QString &path, QString &error) override;
    bool loadScene(const QString &path);
    // Reads the scene file into meshes of no scene on the calling thread (the project's
    // model files as they are now decide which face models are read again); adoptScene
    // then does the rest of loadScene.
    std::shared_ptr<PreparedScene> prepareScene(const QString &path, JobContext &job,
                                                QString &error) override;
    bool adoptScene(PreparedScene &scene, QString &error) override;
    // Through thumbnailWriter; without a view it returns at once.
    void renderThumbnail(const QString &path) override;
    std::function<void(const QString &)> thumbnailWriter;

    // True when the last loadScene() read a well-formed scene file.
    bool lastLoadAccepted() const { return bLastLoadAccepted; }

    // The project whose scene this is; the project manager outlives the controller.
    ProjectManager &project() const override { return m_project; }

    // -- the collaborators, each on its own part of the work area; all live as long as this --

    // The generation requests of the project's operation records.
    const OperationRequests &requests() const { return m_requests; }
    // The operation jobs that generate the records' toolpaths into the store.
    OperationJobs &jobs() { return m_jobs; }
    const OperationJobs &jobs() const { return m_jobs; }
    // The G-code export of the project's operations, from the toolpath store.
    ProgramExport &programExport() { return m_export; }
    const ProgramExport &programExport() const { return m_export; }
    // The holding tabs of contour operations.
    OperationTabs &tabs() { return m_tabs; }
    // Moving, placing, mirroring, turning and the clipboard and history of the selection.
    SceneEdits &edits() { return m_edits; }
    // The models fitted to the stock, and the stock in the scene.
    StockFit &stock() { return m_stock; }
    const StockFit &stock() const { return m_stock; }
    // Shapes placed by a click of the view.
    ShapePlacement &placing() { return m_placing; }
    // The running choice's candidate groups of outlines alike.
    ChoiceCandidates &choice() { return m_choice; }
    const ChoiceCandidates &choice() const { return m_choice; }
    // Measures of chosen objects.
    ObjectMeasures &measures() { return m_measures; }
    const ObjectMeasures &measures() const { return m_measures; }
    // Pictures traced into outlines.
    ImageTracing &tracing() { return m_tracing; }
    // The generate-contour step's previews.
    ContourPreviews &contourPreviews() { return m_contourPreviews; }

    // The work area's scene; never null.
    Scene *scene() const override { return m_scene.get(); }
    // The scene's undo history: its own stack, else the shared one.
    CommandStack *commandStack() const;
    // A new, empty scene in place of the current one. The 3D view is told
    // while the old scene still exists, so it can let go of it first.
    void resetScene();
    std::function<void(Scene *)> sceneReplaced;
    // Called once a load has put a project's scene in place (the view frames and draws it).
    std::function<void()> sceneLoaded;
    // Model files imported into this project. Names of face models in a scene
    // file come from the file itself: only these are read again, any other
    // name has its faces rebuilt from the stored triangles.
    void addProjectModelFile(const QString &path);
    void clearProjectModelFiles();
    bool isProjectModelFile(const QString &path) const;

    // -- scene queries (DesignAreaControllerQueries.cpp) --

    // Drops from the selection what the scene no longer holds; the rest is selected again.
    void pruneSelection();
    std::vector<Mesh *> selectedMeshes() const;
    // World boxes taken into the current coordinate node's frame (both corners moved): of the
    // selection, and of the stock grid. Empty without a node, a selection or a grid.
    Box3 selectionBoxInOrigin() const;
    Box3 gridBoxInOrigin() const;
    // The selection stands more than 0.001 mm out of the stock in x or y.
    bool selectionExceedsGridXY() const override;
    // An empty group mesh (kind 256) named after the entry under the current node, its uuid
    // the entry's only mesh; false without a node.
    bool createGraphicsGroupMesh(Graphics &entry);
    // A coordinate node at origin with those Y and Z axes; an empty name lets the scene name it.
    AxisNodeMesh *addCoordinateNode(const glm::vec3 &origin, const glm::vec3 &yAxis,
                                    const glm::vec3 &zAxis, const std::string &name) override;
    // Makes the node of that name (or uuid) current; an empty name changes nothing.
    void setCurrentCoordinate(const std::string &name) override;
    // The meshes of the uuids, in order, that allowed names and that have the kind.
    std::vector<Mesh *> meshesByUuidOfKindIn(const std::vector<std::string> &uuids, int kind,
                                             const std::vector<std::string> &allowed) const;

    // -- meshes of the scene by uuid (DesignAreaControllerJobs.cpp) --

    // The record's chosen objects the scene holds, each once; kNoObjectChosen into refusal
    // when there is none.
    std::vector<Mesh *> chosenObjects(const Paths &record, std::int32_t &refusal) const;
    // The scene's meshes of these uuids in order, missing ones skipped: every occurrence, of
    // one kind, or each uuid once.
    std::vector<Mesh *> findMeshesByUuid(const std::vector<std::string> &uuids) const;
    std::vector<Mesh *> meshesOfKindByUuid(const std::vector<std::string> &uuids, int kind) const;
    std::vector<Mesh *> uniqueMeshesByUuid(const std::vector<std::string> &uuids) const;
    // showAll false: the toolpath preview of that uuid shows its cutting (blue) moves only.
    void setPathMeshShowAllMoves(const std::string &uuid, bool showAll);
    // The previews, just placed in the scene, show their cutting moves only (a board's tens of
    // thousands, so they are not looked for again).
    void showOnlyCuttingMoves(const std::vector<Mesh *> &previews);
    // The builder of tab markers and contour previews, the controller's own on its scene (made
    // anew for a new scene); no operation generates on it.
    preview::ToolpathBuilder *pathBuilder();

    // -- taking meshes out of the scene (DesignAreaControllerScene.cpp) --

    // Detaches the meshes of these uuids from the scene and its groups; whoever else holds
    // one keeps it, the rest are freed. Missing uuids are skipped.
    void removeMeshesByUuid(const std::vector<std::string> &uuids);
    // The entry's meshes, after clearing the selection highlight.
    void removeModelMeshes(const Graphics &entry) override;
    // The previews of the record's pass map, key by key.
    void removePreviewMeshes(const Paths &record);
    // The record's contour and tab markers, then its previews; nothing for null.
    void removeOperationMeshes(const Paths *record) override;
    // Removes the meshes of pendingRemovalIds and empties it.
    void clearTemporaryMeshes();
    std::vector<std::string> pendingRemovalIds;

    // -- the toolpath store and warnings --

    // The toolpaths of the operations, by record: the export reads them here.
    const cam::ToolpathStore &toolpathStore() const { return m_toolpaths; }
    // The record's toolpaths as its generation stored them for its current previews; none
    // when the store holds none for them (the scene's previews are never read back).
    const cam::StoredLayers &toolpathsOf(const Paths &record) const;
    // Shows a warning (translated title and text); unset: only logged.
    std::function<void(const QString &title, const QString &text)> warn;

    // -- selection, gizmo and view state (DesignAreaControllerSelection.cpp) --

    // The work area's 3D view's render application; unset or null: no view (headless), and
    // what lives only there (the gizmo, the interaction mode) is left alone.
    std::function<Application *()> viewApplication;
    Application *application() const;
    // The view's transform gizmo, or null.
    GizmoController *gizmo() const override;
    // Adds the entry's meshes (their subtrees' meshes with a geometry, markers left out) to
    // the selection and frames them with the gizmo.
    void selectGraphicsMeshes(const Graphics &entry);
    // The visible meshes of the uuids become the whole selection.
    void selectMeshesByUuid(std::vector<std::string> uuids) override;
    // The point of the targets' box (0 to 14) that carries the gizmo's pivot.
    void setGizmoAnchor(int code);
    // 0 normal picking (the anchor, all-layers and pick mode reset), 1 anchor picking.
    void setInteractionMode(int mode) override;
    // Clicks pick whole solid models (true) or single faces; second is the scene's second
    // pick flag.
    void setSceneViewFlags(bool wholeObjects, bool second);
    // While on, clicks select nothing: the view hands its picks to the running choice.
    void setChooseObjectMode(bool on);
    // The view's choosing option, 1 while an operation's objects are chosen and 0 otherwise:
    // while on, a click adds the picked objects to the selection, or takes them out again,
    // as with Shift; the selection stays what the choice reads. No view: nothing happens.
    void setRenderOption(int option);
    // Shows the gizmo with one operation (rotate before scale before translate), or hides it
    // when none is asked for.
    void setGizmoOperation(bool translate, bool rotate, bool scale) override;
    // The gizmo's operation (7, 56, 896; 3, 32, 384 for flat targets); without a gizmo the
    // translation that suits the first selected mesh.
    int gizmoOperation() const;
    // Shows or hides the mesh and its subtree; pickMode 1 makes it unpickable, 2 pickable.
    // A hidden mesh leaves the selection.
    void setMeshDisplayMode(const std::string &uuid, bool visible, int pickMode) override;
    // setMeshDisplayMode for each of them, in one walk of the scene.
    void setMeshesDisplayMode(const std::vector<std::string> &uuids, bool visible,
                              int pickMode) override;
    // One mesh's part of a mixed batch.
    struct MeshDisplayMode
    {
        std::string uuid;
        bool visible = false;
        int pickMode = 0;
    };
    // setMeshDisplayMode of each in their order (a later one of a uuid wins), in one walk of the
    // scene: a board's thousands of previews took a walk each, minutes on entering a preview.
    void setMeshesDisplayModes(const std::vector<MeshDisplayMode> &modes);
    // Only for a vector outline (kind 2).
    void setVectorMeshVisible(const std::string &uuid, bool visible);
    void clearSelectionHighlight() override;
    // The found meshes of the uuids as a new mesh group: its index, or -1 when none is found.
    int addMeshGroup(const std::vector<std::string> &uuids);

    // -- model entries in step with the scene's commands (DesignAreaControllerModels.cpp) --

    // The scene's commands report created, pasted, mirrored, cut and deleted models to the
    // project's entries (done for every new scene).
    void installProjectModels();
    // The meshes of the uuids and their subtrees, markers left out, take the colour.
    void colorMeshesByUuid(const std::vector<std::string> &uuids, const QColor &colour) override;
    // Every layer and model entry of the project colours its meshes, as an import did: an
    // opened project is drawn as its list says, whatever colours the scene file kept.
    void colorMeshesByEntries();

    // -- model import (DesignAreaControllerImport.cpp) --

    enum class ImportKind
    {
        None,
        Vector, // dxf, svg: an entry per mesh
        Model,  // stl, step, stp, obj: one 3D model entry
        Image,  // png, jpg, jpeg, bmp: one entry
        Pcb,    // board fabrication files: an entry per layer mesh
    };
    // By the file's suffix, in any case.
    static ImportKind importKindOf(const QString &path);
    // The file name part of text, with "(1)", "(2)" ... until no entry of the design item
    // (inDesignItem) or of the 3D models has it.
    QString uniqueGraphicsName(const QString &text, bool inDesignItem) const;
    // The meshes the loader has just attached under the current node with these names (its
    // answer), or none when they are not the node's last children.
    std::vector<Mesh *> meshesJustImported(const std::vector<std::string> &names) const;
    // The file's meshes become numbered, named, coloured entries of the current design item
    // or 3D models of the project; 3D models are then placed onto the stock. Nothing without
    // a design item or for an unknown suffix.
    void enterImportedFile(const QString &path, const std::vector<Mesh *> &meshes);
    // Loads the file through the 3D view and enters it.
    void importModel(const QString &path) override;
    // Reads a board file into its layer previews under the current node and enters them as
    // layer entries of the current design item, on the calling (GUI) thread and without the
    // view; false with the reader's reason when it gave nothing. `notes` gets what the reader
    // left out of what it gave.
    bool importBoardFile(const QString &path, QString *reason = nullptr,
                         QStringList *notes = nullptr) override;
    // Only the meshes of the project's 3D models count as bodies.
    void markModelMeshes();

    // -- object checks and clean-ups (DesignAreaControllerChecks.cpp) --

    // Over the meshes the uuids name (missing ones skipped; none found: false): no outline or
    // image; an outline and a model (solid or face model) but no image; only images; only
    // solid faces; only models, outlines or solid parts; no model or image.
    bool namedHaveNoFlatObjects(std::vector<std::string> uuids) const;
    bool namedHaveOutlineAndModel(std::vector<std::string> uuids) const;
    bool namedAreImages(std::vector<std::string> uuids) const;
    bool namedAreSolidFaces(std::vector<std::string> uuids) const;
    bool namedAreModelsOrOutlines(std::vector<std::string> uuids) const;
    bool namedHaveNoModelOrImage(std::vector<std::string> uuids) const;
    // Over the selection (empty: false).
    bool selectedAreModels() const;
    bool selectedAreImages() const;
    bool selectedAreSolidParts() const;
    bool selectionHasToolpath() const;
    // Something is selected in the 3D view.
    bool hasSelection() const;
    // The selection holds an outline or a picture, with or without a view.
    bool selectionHasFlatMeshes() const;
    // Takes the meshes of the uuids out of the scene, except those kept: whether any went.
    bool removeMeshesExcept(std::vector<std::string> uuids, std::vector<std::string> kept);
    void hideAndRemoveMeshes(const std::vector<std::string> &uuids);
    // The view's tab placement handlers go.
    void clearViewClickHandlers();

    // -- whole models and layer order (DesignAreaControllerLayers.cpp) --

    // The entry's meshes (markers left out) leave the selection.
    void deselectModelEntry(const Graphics *entry);
    // Selected parts of a face model become all of its parts, once.
    void expandSelectionToModels();
    // The work frame's objects are drawn in the order of the design item's layers.
    void applyLayerOrder();

    // -- choosing objects and user coordinates (DesignAreaControllerChoice.cpp) --

    // The node of that uuid gets its origin at the point and becomes the current work frame.
    void activateUserCoordinate(const std::string &uuid, const glm::vec3 &point);
    void removeUserCoordinate(const std::string &uuid);

    // -- active and dimmed models (DesignAreaControllerActive.cpp) --

    // Active: opaque and pickable; dimmed: see-through, unpickable and out of the selection
    // (unless it is all the selection). The subtree follows; toolpath previews are never
    // pickable.
    void setMeshActive(Mesh *mesh, bool active);
    void setMeshActiveByUuid(const std::string &uuid, bool active);
    // The models of a 3D contour or 3D chamfer record, by the mode its faces are being chosen
    // in (0 none).
    void applyPathInfo(const Paths *record, bool active, int chooseMode = 0);

private:
    explicit DesignAreaController(ProjectManager &project);
    QSet<QString> modelFilesSnapshot() const;

    ProjectManager &m_project;
    OperationRequests m_requests;
    ProgramExport m_export;
    OperationTabs m_tabs;
    ChoiceCandidates m_choice;
    ObjectMeasures m_measures;
    ImageTracing m_tracing;
    StockFit m_stock;
    ShapePlacement m_placing;
    ContourPreviews m_contourPreviews;
    SceneEdits m_edits;

    std::unique_ptr<Scene> m_scene;
    // The headless builder, bound to m_scene (made again with it).
    std::unique_ptr<preview::ToolpathBuilder> m_ownBuilder;
    // Filled as the operations generate; mutable because reading a record made by a generator
    // that leaves its values in the scene stores them on first use.
    mutable cam::ToolpathStore m_toolpaths;
    // Destroyed before the scene and the store its jobs' ends reach.
    OperationJobs m_jobs;
    // Read by prepareScene on the worker of a project open while an import may add to it.
    mutable QMutex m_modelFilesLock;
    QSet<QString> m_projectModelFiles;
    bool bLastLoadAccepted = false;

public:
    // -- small forwarders of the work area (DesignAreaControllerQueries.cpp) --

    // The scene points at the first mesh of the item's graphics of that id, in the colour;
    // nothing changes when the item holds no graphics of the id.
    void setGraphicsHighlight(const DesignItem &item, int graphicsId, const QColor &colour);
    // A user coordinate node on a face (see Scene::createUserCoordinate); null when none made.
    AxisNodeMesh *createUserCoordinateFromNormal(const glm::vec3 &origin, const glm::vec3 &normal,
                                                 float angle, bool flip);
    // Pushes the undoable making of a cone (kind 2) at the world point: height c, top diameter
    // b, bottom diameter a; horizontal lays it on its side. False, nothing pushed, without a
    // node or for another kind, which these sizes do not describe.
    bool createModelAt(int kind, const glm::vec3 &worldPoint, double a, double b, double c,
                       int horizontal);
    // The objects selected. Whole-object picking: count grows by the selected outlines and
    // pictures and by the models (groups: the selected meshes of each model, a solid's parts
    // under its root); otherwise count is the number of selected meshes and groups stay empty.
    void selectedObjectCount(std::map<const Mesh *, std::vector<Mesh *>> &groups, int &count) const;
    // Where the gizmo holds the selection, in the current node's frame: gizmoAnchor's world
    // point when it gives one, else the centre of the selection's world box. Zero without a
    // node or a selection.
    glm::vec3 selectionPositionInOrigin() const;
    std::function<bool(glm::vec3 &world)> gizmoAnchor;
    // Picks answer only meshes of that kind (0 any); the work area chooses faces of solid
    // models with 1024.
    void setSceneViewMode(int mode);
    // The view's next frame picks at the last click (true); set by the work area's 3D view.
    void requestPick(bool pick);
    std::function<void(bool)> pickRequester;

public:
    // -- faces of solid models (DesignAreaControllerFaces.cpp) --

    // The meshes of the uuids, in order, that are visible, added to the scene's selection.
    std::vector<Mesh *> selectVisibleMeshes(const std::vector<std::string> &uuids);
    // The world matrix of the current coordinate node; identity without one.
    glm::mat4 userOriginMatrix() const;
    // One point list and box per distinct positive face id of faceIds, in order of first
    // appearance: the corners of that face's triangles moved by transform (a corner shared by
    // two triangles counted twice). Both lists are emptied first; empty for a mesh without
    // positions, indices or face ids.
    static void faceVertexSets(const Mesh *mesh, const std::vector<int> &faceIds,
                               const glm::mat4 &transform,
                               std::vector<std::vector<glm::vec3>> &points,
                               std::vector<Box3> &boxes);
    // The common depth of the faces (mesh uuid to face ids): below the current coordinate
    // node, the negated lowest z of each face. Faces whose depths differ by more than
    // 0.001 mm give Mixed; no face at all gives None.
    struct FaceDepth
    {
        enum Status
        {
            None,
            Mixed,
            Found
        } status = None;
        double depth = 0.0; // mm, with Found only
    };
    FaceDepth faceSetDepth(const std::map<std::string, std::vector<int>> &faces) const;

    // -- tab markers of the board generation, and the selection by kind --

    // The board generation's markers (see OperationTabs).
    Mesh *attachTabMarker(Mesh *path, const glm::vec3 &at, float halfSize) override
    {
        return m_tabs.attachTabMarker(path, at, halfSize);
    }
    void setTabMarkersVisible(const std::vector<SupportTabInfo> &tabs, bool visible) override
    {
        m_tabs.setTabMarkersVisible(tabs, visible);
    }
    // Only the selected meshes of the kind stay selected, in their order.
    void keepSelectedOfKind(int kind);

    // -- stock test of a mesh (DesignAreaControllerContourJobs.cpp) --

    // The mesh's world box lies within the stock grid's on every axis (touching counts), both
    // taken into the current coordinate node's frame as gridBoxInOrigin does. False for null,
    // a mesh without extent, or a scene without a node or a grid.
    bool isMeshInsideGrid(Mesh *mesh) const;

    // -- previews without an operation (DesignAreaControllerOrphanPaths.cpp) --

    // When the work area shows its scheme and no design item holds an operation, every
    // toolpath preview leaves the scene.
    void removeOrphanPathMeshes();

    // -- picture adjustment (DesignAreaControllerImageAdjust.cpp) --

    // The first selected mesh, when a picture (kind 32), takes the brightness (grey levels),
    // contrast (percent) and gamma as one undoable step.
    void adjustSelectedImage(double brightness, double contrast, double gamma);
    // The meshes with these ids become the selection (the highlight cleared first); true when
    // something is selected and all of it are pictures.
    bool selectOnlyImages(const std::vector<std::string> &uuids);

    // -- work-area lookups (DesignAreaControllerLookups.cpp) --

    // The meshes of the uuids, each once and missing ones skipped; ordered: only the outer
    // outline of each region the outlines form, regions by their first outline (none when two
    // outlines cross).
    std::vector<Mesh *> meshesInMachiningOrder(std::vector<std::string> uuids, bool ordered) const;
    // The gizmo's pivot anchor (0 to 14) that setGizmoAnchor set; 0 without a view.
    int gizmoAnchorCode() const;

    // -- dimmed and restored models --

    // The models a contour record's contours were made from drawn dimmed (false) or back to
    // their normal look (true), as the record's choice mode names them.
    void setContourModelsActive(const Paths *record, bool active, int chooseMode = 0)
    {
        applyPathInfo(record, active, chooseMode);
    }
    // Dims (false) or restores (true) the meshes of these uuids; missing ones are skipped.
    void setMeshesActive(const std::vector<std::string> &uuids, bool active)
    {
        for (const std::string &uuid : uuids)
            setMeshActiveByUuid(uuid, active);
    }
};

// The node's children in the order of the uuids, when these name each child exactly once.
bool reorderChildrenByUuid(Mesh &node, const std::vector<std::string> &uuids);
