#pragma once

// The two kinds of circles a board's registration pins stand as in the view. Preview pins show
// the pins on the Top alignment page; the left one is the handle a pin placement drags.
// Machining pins are hidden circles at each pin's machining place, which each pin's geometry
// reference names: the drilling of the dowel holes reads them. Both live in the scene's
// unsaved layer and are known by their ids only, so a scene torn down first leaves nothing to
// free twice. GUI thread only.

#include <project/PcbProjectState.h>

#include <string>
#include <vector>

class Mesh;
class ProjectData;
class ProjectManager;
class Scene;

namespace pcbpins {

// Ids of the preview meshes made so far, left pin first.
const std::vector<std::string> &previewIds();
// The preview mesh of the index when it is in the scene, else null.
Mesh *previewPin(Scene *scene, std::size_t index);
// Whether every preview mesh made is still in the scene.
bool previewPinsInScene(Scene *scene);

// Makes, sizes, places and shows the preview pins of the positions at height topZ, hides the
// spare ones, and names them in the Top face's derived pins layer. Hides them all when the
// pins are off, not on the Top side, without positions or with no usable size. The layer is
// the one of `project`, whose pins `pins` are.
void syncPreviewPins(ProjectManager &project, Scene *scene, const PcbRegistrationPins &pins,
                     double topZ);
// Hides the preview pins (and, unless the pins are the user's geometry, the derived layer).
void hidePreviewPins(const ProjectData &project, Scene *scene);
// Takes the preview pins out of the scene and forgets them.
void deletePreviewPins(Scene *scene);

// Ids of the machining meshes, in position order (a position without a finite place has none).
const std::vector<std::string> &machiningIds();
// Makes the machining pins, or keeps them when nothing about them changed, and points each
// position's geometry reference at its mesh; a mesh takes the id the position named before
// when that id is free, so a reopened board's references hold. Pins that are off give no
// meshes and fresh references.
void syncMachiningPins(ProjectManager &project, Scene *scene, PcbRegistrationPins &pins,
                       double topZ);
void deleteMachiningPins(Scene *scene);
// The machining meshes were taken over by the pins made the user's geometry: forgotten here
// without being removed.
void forgetMachiningPins();

} // namespace pcbpins
