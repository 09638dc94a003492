#pragma once

#include "../ImportResult.h"

#include <string>

class JobContext;

// Mesh files through assimp. Both read with the file's node transforms
// applied and answer one node, or none and the reason. Any thread; a cancel
// of the context ends them with JobCancelled.

// A Model node named after the path (UTF-8) with every mesh of the file in
// one triangle list. Normals are generated when the file has none that are
// non-zero; the colour is the diffuse colour of the root node's first mesh,
// unset when the root node has no mesh. centre moves the box centre to the
// origin.
ImportResult readMergedModel(const std::wstring &path, bool centre, JobContext &context,
                             const ImportStages &stages = {});

// A Group node named after the path with one Model child per mesh of the
// file, named like it, with flat normals (one per index) and its material's
// diffuse colour (black when it has none). centre moves the box centre of
// the whole file to the origin.
ImportResult readModelTree(const std::wstring &path, bool centre, JobContext &context,
                           const ImportStages &stages = {});
