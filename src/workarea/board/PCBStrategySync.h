#pragma once

// The strategy pages' synchronisation against the work area: the tool library as the
// recommendations read it, the scene's hole meshes for the duplicate test, and the run that
// marks the project modified only when the document really changed. GUI thread only.

#include <pcb/PcbHoleGroups.h>
#include <pcb/PcbStrategySync.h>
#include <pcb/PcbToolRules.h>

class ProjectData;
class ProjectManager;
class Scene;

// The installed library's groups, empty without one.
PcbToolLibrary pcbToolLibrarySnapshot();
// A drill mesh id's line meshes in the scene: the mesh itself, or a subtree of nothing but
// line meshes; false for an id the side's drill layers lack or a subtree holding anything
// else. The scene is walked once, when the resolver is made.
PcbHoleMeshResolver sceneHoleMeshResolver(const ProjectData &project, Scene *scene, int side);
// Synchronises the side's strategies (1 Top, 2 Bottom) and marks the project modified when
// they changed; invalidate hears of the operations whose holes changed group.
PcbStrategySyncResult synchronizePcbStrategies(ProjectManager &project, Scene *scene, int side,
                                               const PcbDrillInvalidation &invalidate = {});
