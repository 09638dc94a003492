#pragma once

// The scene line meshes a PCB operation machines, collected per process from the board's
// sources, layer graphics and references: copper, solder mask, silkscreen, board outline and
// hole features. Ordered and duplicate-free. GUI thread only.

#include <pcb/PcbOperationRecords.h>
#include <project/PcbProjectState.h>

#include <QString>
#include <QStringList>

class Graphics;
class Mesh;
class ProjectData;
class ProjectManager;
class Scene;

// A line mesh (kind 2 with vertices) adds itself; anything else its children, depth first.
void collectLineMeshIds(const Mesh *mesh, OrderedIdSet &set);
void collectMeshIdsByName(const QString &name, Scene *scene, OrderedIdSet &set);
void collectGraphicsMeshIds(const Graphics *graphics, Scene *scene, OrderedIdSet &set);
// The reference's meshes by id; its graphics id only when it names no meshes, so a hole whose
// meshes are gone never stands for the whole drill layer. False when named meshes resolve to
// nothing.
bool collectReferenceMeshIds(const ProjectData &project, const PcbGraphicsReference &reference,
                             Scene *scene, OrderedIdSet &set);
// unresolved, when given, counts the references that resolved to nothing.
QStringList collectFeatureMeshIds(const ProjectData &project,
                                  const QList<PcbGraphicsReference> &references, Scene *scene,
                                  int *unresolved = nullptr);

// The source's graphics (side 0: its primary ones, else those of the side) without "--pad"
// graphics, and only the "--basic" ones when it has any.
QStringList sourceGeometryMeshIds(const ProjectData &project, const PcbSource &source, int side,
                                  Scene *scene);
void padGraphicsMeshIds(const ProjectData &project, const PcbSource &source, Scene *scene,
                        OrderedIdSet &set);
const PcbSource *findSourceById(const PcbProjectState &state, const QString &id);

// Process collectors: false with the user's text in message (when given) for an empty list.
bool copperMeshIdsOfStrategy(const ProjectData &project, const PcbLayerStrategy &strategy,
                             Scene *scene, QStringList &ids, QString *message);
bool silkscreenMeshIds(ProjectManager &project, const PcbLayerStrategy &strategy, Scene *scene,
                       QStringList &ids, QString *message);
bool solderMaskMeshIds(ProjectManager &project, const PcbLayerStrategy &strategy, Scene *scene,
                       QStringList &ids, QString *message);

// Mapped Outline layers of the strategy, whatever their mapped side, for the side.
QStringList outlineSourceMeshIds(const ProjectData &project, const PcbLayerStrategy &strategy,
                                 int side, Scene *scene);
// Every ready Outline source's geometry for the side.
QStringList outlineLayerMeshIds(const ProjectData &project, int side, Scene *scene);
