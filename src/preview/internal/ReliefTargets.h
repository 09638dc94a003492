#pragma once

// What the relief builders share about a vector-bounded run: which targets bound and which are
// cut, and a shape's contour as the generator's boundary.

#include <vector>

class Mesh;
struct FlaggedContour;

namespace fbvh {
class FBVH;
}

namespace preview {

class ToolpathBuilder;

// Splits the targets into the shapes that bound (vectors) and the models that are cut, with
// face meshes too where withFaceMeshes; both lists are emptied first, other kinds go to neither.
void splitVectorBoundedTargets(const std::vector<Mesh *> &targets, std::vector<Mesh *> &vectors,
                               std::vector<Mesh *> &models, bool withFaceMeshes = false);

// The contour, moved half the generator's tool to its side (0 in, 1 out, 2 on), becomes its
// boundary. False, boundary unchanged, for an empty contour or offset or an unknown side.
bool setBoundaryFromContour(fbvh::FBVH &generator, ToolpathBuilder &paths, FlaggedContour contour);

} // namespace preview
