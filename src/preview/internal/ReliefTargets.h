#pragma once

// What the relief builders share about a vector-bounded run: which targets bound and which are
// cut.

#include <vector>

class Mesh;

namespace preview {

// Splits the targets into the shapes that bound (vectors) and the models that are cut, with
// face meshes too where withFaceMeshes; both lists are emptied first, other kinds go to neither.
void splitVectorBoundedTargets(const std::vector<Mesh *> &targets, std::vector<Mesh *> &vectors,
                               std::vector<Mesh *> &models, bool withFaceMeshes = false);

} // namespace preview
