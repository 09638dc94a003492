#include "StepOuterShell.h"

MeshData buildStepOuterShell(const std::vector<SliceMesh> &meshes)
{
    (void)meshes;
    return {};
}
