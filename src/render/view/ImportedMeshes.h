#pragma once

#include <import/ImportResult.h>

#include <string>
#include <vector>

class ImageEditState;
class Mesh;

// The view's meshes of what a file imported: one mesh tree per top-level
// node, in order (a node the view does not draw by itself, traced outlines,
// gives none). Every mesh is new and belongs to the caller; the nodes' values
// are moved into them. Picture planes keep the picture as their source and,
// given images, show it grey through it. GUI thread; no GL context is needed.
std::vector<Mesh *> buildImportedMeshes(ImportResult &result, ImageEditState *images);

// The mesh tree of one node; path is the file a picture's texture names.
// Null for a node the view does not draw by itself.
Mesh *buildImportedMesh(ImportedNode &node, const std::string &path, ImageEditState *images);
