#pragma once

// Hangs the scene objects of every mapped board file under the machining coordinate of the
// side it is machined from: the Top and Bottom faces (design items 0 and 1) with their axis
// nodes, made on first need. The Bottom layers are mirrored once about the line the Bottom
// frame is turned about from the Top frame, so that what was drawn as seen from the Top is cut
// from below where the turned-over board has it, wherever the board lies on the stock; the
// Bottom face's manualMirrorApplied flag tells that they stand mirrored. GUI thread only.

#include <QList>
#include <QString>

#include <vector>

struct Box3;
class PcbSceneHost;
class DesignItem;
class Graphics;
class Mesh;
class ProjectData;
class ProjectManager;
class Scene;

// True when the layers are placed (or nothing had to be done); false with the reason.
// Repeating it with an unchanged mapping moves nothing.
bool placeMappedPcbLayers(ProjectManager &manager, PcbSceneHost *controller, QString *error);

// The face of the side (1 Top, 2 Bottom), made with its axis node on the stock when missing
// and a controller is given; null when it cannot be had.
DesignItem *ensurePcbMachiningCoordinate(ProjectData &project, int side, PcbSceneHost *controller);
// The side's origin code (Top 0..4, Bottom 5..9) for the project's origin code.
int pcbSideOriginCode(int side, int projectCode);

// The meshes of the entries (derived ones left out) none of whose ancestors is among them.
std::vector<Mesh *> collectGraphicsRootMeshes(const QList<Graphics *> &graphics, Scene *scene);
// The world box of those meshes; false when it is empty.
bool graphicsWorldBounds(const QList<Graphics *> &graphics, Scene *scene, Box3 &box);
// Mirrors the Bottom face's entries in x about the turn line below (ignored layers and the
// outline's Bottom copy along); its own inverse while the frames stay. True when a mesh moved.
bool mirrorBottomPcbGraphics(ProjectData &project, const QList<Graphics *> &graphics, Scene *scene);
// The world x of the line the Bottom frame is the Top frame turned half a turn about: halfway
// between the two frames' origins, the stock's middle (0) while either is missing. Mirrored
// about it, a Bottom layer lies in the world where it was drawn over the Top layers, and the
// Bottom program holds it where the board turned over that way brings it.
float pcbTurnLineX(const ProjectData &project, Scene *scene);
