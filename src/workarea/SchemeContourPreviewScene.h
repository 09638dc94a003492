#pragma once

// The scheme contour preview in the scene: the rings a 3D contour record's chosen models show,
// styled, named in the record, shown and selected on the next passes of the event loop, and
// taken down again when the user leaves a scheme page or ends a choice. GUI thread only;
// meshes belong to the scene.

#include <functional>
#include <string>
#include <vector>

class Contour3DPath;
class DesignAreaController;
class Mesh;
class Paths;
class QWidget;

namespace SchemeContourPreview {

// The outline rings, made in the scene, of the large holes (small false) or the small holes
// (small true) of the chosen meshes. The hole analysis sits above the work area and installs
// it; unset, the inner-contour option shows no rings.
using HoleRingSource =
    std::function<std::vector<Mesh *>(const std::vector<Mesh *> &chosen, bool small)>;
HoleRingSource &holeRingSource();

// The scene's meshes of the ids, in order; ids that do not resolve are skipped.
std::vector<Mesh *> findMeshesByUuid(const std::vector<std::string> &ids);
// The meshes of the ids and their subtrees lose state, selection, companions and picked faces.
void resetMeshSelectionState(const std::vector<std::string> &ids);
// The rings shown, selected and drawn dashed (state 2); no rings clears the hub's selection.
void showContourPreviewSelection(const std::vector<std::string> &models,
                                 const std::vector<std::string> &contours);
void scheduleContourPreviewSelection(const std::vector<std::string> &models,
                                     const std::vector<std::string> &contours);
// The outer rings of one body: rings at odd nesting depth (holes) leave the scene; when the
// nesting cannot be decided, every ring leaves and the largest one alone is made again.
std::vector<Mesh *> buildOuterContoursForBody(DesignAreaController *controller,
                                              const std::vector<Mesh *> &body);
// Makes the rings of the chosen meshes by the record's options, appends their uuids to
// `uuids` and stores them in the record; true when at least one ring was made. The inner
// option shows the holes' rings; the outer one the largest ring of each body by its faces
// when a model holds several bodies, else the outer rings of each body group.
bool generateContourPreview(Contour3DPath *record, DesignAreaController *controller,
                            const std::vector<Mesh *> &chosen, std::vector<std::string> &uuids);
// Hides the rings of a 3D contour or 3D chamfer record; other records are left alone.
void hidePathContourPreview(Paths *record, DesignAreaController *controller);
// Takes every preview of the pages down: pending selections are dropped, rings of every record
// a chooser on the pages holds are hidden, the models lose their selection state and the
// controller leaves choose mode. `pageStack` may be null (only the generation then moves on).
void clearSchemeContourPreviews(QWidget *pageStack, DesignAreaController *controller,
                                std::vector<std::string> &savedSelection, bool &choosing,
                                bool &secondChoose);

} // namespace SchemeContourPreview
