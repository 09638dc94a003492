#pragma once

// The automatic alignment's datum pair from the board in the scene: what each side's layers
// show is gathered here (world matrices refreshed, nothing else changed) and decided by the
// pcb area's computePcbAutoAlignment. GUI thread only.

#include <pcb/PcbAutoAlignmentFacts.h>

class ProjectData;
class Scene;

// What the scene shows of the board for the road the board's sources take: the outline
// loops of both sides with a mapped outline, else each side's layer placement.
PcbAutoAlignmentFacts gatherPcbAutoAlignmentFacts(const ProjectData &project, Scene *scene);

// usedPlacement is set true when no outline is mapped and the placement road was taken.
PcbAutoAlignmentResult computePcbAutoAlignment(const ProjectData &project, Scene *scene,
                                               bool *usedPlacement);
