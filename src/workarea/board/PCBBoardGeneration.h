#pragma once

// A board's operations made against the work-area scene: the scene geometry the pcb area's
// checks and creators ask for (the layers' line meshes, the outline objects built from the
// manual outline, the outline segments taken out of copper), and the run itself over the open
// project and the installed tool library. GUI thread only.

#include <pcb/PcbDrillToolEntries.h>
#include <pcb/PcbGenerationDriver.h>

class PcbSceneHost;
class Mesh;
class ProjectData;
class ProjectManager;
class Scene;
struct PcbOutlineContour;

class PcbSceneGeometry : public PcbGeometrySource
{
public:
    PcbSceneGeometry(ProjectManager &project, Scene *scene);
    bool copperMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                       QString *message) override;
    bool silkscreenMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                           QString *message) override;
    bool solderMaskMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                           QString *message) override;
    QStringList featureMeshIds(const QList<PcbGraphicsReference> &references,
                               int *unresolved) override;
    QStringList outlineFallbackMeshIds(const PcbOutlineFallback &fallback, int side,
                                       QString *message) override;
    QStringList outlineSourceMeshIds(const PcbLayerStrategy &strategy, int side) override;
    QStringList outlineMeshIdsForSide(int side) override;
    bool filterCopperMeshesForSide(int side, const QStringList &ids, QStringList &kept,
                                   QString *message) override;
    PcbOutlineSideStatus outlineStatusForSide(int side) override;
    void slotCentreLineMeshIds(const QStringList &ids, double width, QStringList &centres,
                               QStringList &rest) override;
    // Copper loops the board edge cut, and loops left out wholly beyond it.
    int copperCut() const { return m_copperCut; }
    int copperLeftOut() const { return m_copperLeftOut; }

private:
    ProjectManager &m_project;
    Scene *m_scene;
    int m_copperCut = 0;
    int m_copperLeftOut = 0;
};

// What the copper pocket left of copper crossing the board edge, for the user.
QString pcbCopperClippedText(int pieces, int dropped);

// The engines cut inside or along one closed line per object, while a board layer's mesh holds
// many loops as separate segments: each loop of the meshes as a hidden closed line mesh of its
// own (made once per mesh, again when the mesh or its placement changed). Meshes whose
// segments do not close into loops are left out.
QStringList closedLoopMeshIds(const QStringList &ids, bool copper, Scene *scene);

// The hidden meshes a board's operations and outline layers name are not saved: after the
// project is opened each is made again, with its id, from the layers and outline settings it
// was made of (the caches of the scene it replaced forgotten). The count of ids that could
// not be made again. An outline's tab markers, which hang under its loops, are made again too.
// The operations lose any rotary angle they were saved with: a board is machined on three axes.
// `project` is the data of the controller's project, in which the meshes are made.
int restorePcbDerivedMeshes(ProjectData &project, PcbSceneHost *controller);

// What bounds the side's copper pocket: the closed loops of the board's edge alone (of the
// manual outline when the side has one, else of its outline layers); of a drawn edge line,
// its outer side.
QStringList boardEdgeMeshIds(ProjectManager &project, int side, Scene *scene);
// The contour of one of those loop meshes, read as the ring it was made from. The contour
// readers weld its ends within 0.01 mm: a drawn line's round turns, chords shorter than that,
// would leave the loop open. False when the mesh holds no ring.
bool boardLoopContour(const Mesh *mesh, PcbOutlineContour &contour);

// The side's manual outline objects (the outline side's enabled fallbacks, resolved for the
// side); empty when there is none or it cannot be built.
QStringList manualOutlineMeshIds(ProjectManager &project, int side, Scene *scene);

// The board's operations with the library (the installed one when not given), or none with the
// reason in message; with operations, message tells of copper the board edge cut off.
QList<Paths *> buildBoardOperations(ProjectManager &project, Scene *scene,
                                    PcbGenerationTables &tables, QString *message,
                                    const PcbToolLibrary *library = nullptr);

// The drill tool list's invalidation against the scene: every operation of the side's
// coordinate that machines a hole of the groups' ordinary features (a hole's mesh, or a mesh
// inside it) is to be generated again, its toolpaths hidden.
void invalidateDrillOperations(ProjectData &project, int side, const QList<PcbDrillGroup> &groups,
                               PcbSceneHost *controller);
PcbDrillInvalidation sceneDrillInvalidation(ProjectData &project, PcbSceneHost *controller);
