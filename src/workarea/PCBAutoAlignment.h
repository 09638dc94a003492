#pragma once

// The Top and Bottom datums of a two-sided board without a mapped outline, from where each
// side's imported layers lie in the scene. Changes nothing but refreshed world matrices.
// GUI thread only.

#include <pcb/PcbAutoAlignment.h>

class ProjectData;
class Scene;

// usedPlacement is set true when no outline is mapped and this road was taken; with an outline
// the sides are matched by their outline datums instead.
PcbAutoAlignmentResult computePcbAutoAlignment(const ProjectData &project, Scene *scene,
                                               bool *usedPlacement);
