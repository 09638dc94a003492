/*
 * Turns face and edge records into one importer node, then builds its mesh tree.
 */
#include "StepModel.h"

#include "ImportedMeshes.h"

#include <import/step/StepImport.h>

Mesh *buildStepModel(const std::string &name, StepMeshData &faces, StepMeshData &edges)
{
    ImportedNode solid = stepSolidNode(name, faces, edges);
    return buildImportedMesh(solid, std::string(), nullptr);
}
