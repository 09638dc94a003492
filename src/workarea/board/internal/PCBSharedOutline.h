#pragma once

// The board outline of a two-sided board is kept once, as a Top layer, with a Bottom copy:
// clones of its meshes under the Bottom coordinate that the Bottom set-up is cut and aligned
// by. The copy is made when first needed, made again when it no longer matches, and released
// once the file stops being a shared outline. Also the switch of the machined side, which
// brings the copy in step first. GUI thread only.

#include <project/PcbProjectState.h>

#include <QList>
#include <QString>

class AxisNodeMesh;
class PcbSceneHost;
class DesignItem;
class Graphics;
class ProjectData;
class ProjectManager;
class Scene;

// A Ready outline of the shared mechanical side of a two-sided board with its objects set.
bool isSharedPcbOutlineSource(PcbBoardMode mode, const PcbSource &source);
// Makes, releases or repairs the Bottom copies; false with the reason when a copy is needed
// and cannot be had. True and nothing done for a read-only document.
bool syncSharedPcbOutline(ProjectManager &manager, PcbSceneHost *controller, QString *error);
// Clones the outline's meshes under the Bottom node as new entries of the Bottom face, named
// by the source's sharedBottomObjectReference.
bool copySharedOutlineToBottom(ProjectData &project, PcbSource &source, DesignItem *bottom,
                               AxisNodeMesh *bottomNode, Scene *scene, QString *error);
// Takes the referenced entries out of every face, their meshes out of the scene (when a
// controller is given) and deletes them; resets the reference. False for an unset one.
bool releaseReferenceGraphics(ProjectData &project, PcbGraphicsReference &reference,
                              PcbSceneHost *controller);
// Makes side 1 (Top) or 2 (Bottom) the machined one: its face active and its node current.
bool activatePcbSide(ProjectManager &manager, int side, PcbSceneHost *controller);
