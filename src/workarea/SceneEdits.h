#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <string>
#include <vector>

class DesignAreaController;
class Graphics;
class ProjectManager;

// The edits of the work area's selection: moving, placing and mirroring it, turning it, the
// clipboard and the undo history, and arrays of copies, each an undoable step of the scene's
// history where the scene's commands allow. GUI thread.
class SceneEdits
{
public:
    // Both outlive the edits; the controller's scene, selection and view are read at each call.
    SceneEdits(ProjectManager &project, DesignAreaController &controller);

    // By the gizmo's operation: the offsets (translate), the first selected mesh's target
    // rotation in degrees (only the first axis off by more than 0.01 degree turns) or the
    // scale changes (the selection grows by 1 + change about its centre). Flat meshes move in
    // x and y, turn about z and scale in x and y.
    void transformSelection(float tx, float ty, float tz, float rx, float ry, float rz, float sx,
                            float sy, float sz);
    // Moves the gizmo's pivot onto the stock point of the origin code (0 to 14).
    void placeSelectionAtOrigin(int code);
    // The same for the current design item's origin point; nothing when already there.
    void placeSelectionAtItemOrigin();
    // Mirrors the selection in x (horizontal) or y about the centre of its box (objectCenter)
    // or of the stock, as one undoable step; createCopy mirrors copies.
    void mirrorSelection(bool horizontal, bool objectCenter, bool createCopy);
    // Moves the selection onto the stock by the design item's origin point (alignXY) and its
    // top to -depth (alignZ).
    void centerSelectionOnStock(bool alignXY, bool alignZ, float depth);
    void cutSelection();
    void copySelection();
    // Deletes the selection with the model groups of its solids; true.
    bool deleteSelection();
    // Copies of the target entry's meshes under the current node become the target's meshes,
    // in its colour. Not undoable.
    void cloneModelMeshes(const Graphics &source, Graphics &target);
    // Hidden copies of the meshes (with their subtrees): source uuid to copy uuid for every
    // copied node. A uuid whose ancestor is listed too comes along in that ancestor's copy.
    std::map<std::string, std::string> cloneMeshesByUuid(const std::vector<std::string> &uuids);
    void paste();
    // The history's step, then the selection pruned of what left the scene.
    void undo();
    void redo();
    // Copies of the selection on a grid of rows (y) and columns (x), gaps between
    // neighbours, as one undoable step; fillStock: as many as fit on the stock.
    void arrayModels(float gapX, float gapY, int rows, int columns, bool fillStock);
    // The most copies one array makes.
    static constexpr int kMaxArrayCopies = 10000;
    // Each selected mesh turned back to the axes about the centre of its box.
    void resetOrientation();

private:
    ProjectManager &m_project;
    DesignAreaController &m_controller;
};
