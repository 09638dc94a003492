#pragma once

// A contour picked on one board side placed on the other side in the scene: through the two
// placements of a shared outline when the board has one, else moved between the sides' datum
// or content centres (turned over in X while the Bottom stands mirrored). GUI thread only.

#include <pcb/PcbOutlinePlacement.h>

#include <QList>

#include <vector>

class Graphics;
class Mesh;
class ProjectData;
class Scene;
struct PcbGraphicsReference;

// Moves the points (picked on sourceSide at height) onto targetSide; never fails, the worst is
// a move by nothing. Sides are 1 Top, 2 Bottom.
PcbSidePlacement placeContourOnSide(const ProjectData &project, const std::vector<Mesh *> &selected,
                                    int sourceSide, int targetSide, double height,
                                    std::vector<PcbContourPoint> &points, Scene *scene);

// The transform from the source to the target placement of a shared outline: exact from
// matching meshes, else the mirror between the placements' boxes.
bool sharedOutlineSideTransform(const ProjectData &project, const std::vector<Mesh *> &selected,
                                int sourceSide, int targetSide, Scene *scene,
                                PcbPlacementMatrix &matrix);

// world(target) x inverse(world(source)) of the meshes the references name index for index,
// the same for every pair that holds a selected mesh, and every selected mesh held.
bool placementTransformFromReferences(const PcbGraphicsReference &source,
                                      const PcbGraphicsReference &target,
                                      const std::vector<Mesh *> &selected, Scene *scene,
                                      PcbPlacementMatrix &matrix);

// The counterpart of each selected mesh among the line leaves of the shared outline's other
// placement, index for index; false with an empty list unless every one has its own.
bool mapSelectionToOtherPlacement(const ProjectData &project, const std::vector<Mesh *> &selected,
                                  int sourceSide, int targetSide, Scene *scene,
                                  std::vector<Mesh *> &mapped);

// The centre of the side's layers but silkscreen and ignored ones.
bool sideContentCentre(const ProjectData &project, int side, Scene *scene, PcbPoint3 &centre);

// The datum box centres of the sides when the automatic alignment matched.
bool alignmentDatumCentres(const ProjectData &project, int sideA, int sideB, Scene *scene,
                           PcbPoint3 &centreA, PcbPoint3 &centreB);

// Nothing selected, or a mesh of the graphics is a selected one or above one.
bool referencesContainSelection(const QList<Graphics *> &graphics,
                                const std::vector<Mesh *> &selected, Scene *scene);
