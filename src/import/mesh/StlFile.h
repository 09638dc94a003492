#pragma once

#include "StlReader.h"

#include <geometry/mesh/MeshData.h>

#include <QString>

// STL files of a triangle mesh on their own, for tools that keep meshes as
// files rather than as scene models: no centring and no progress. Any
// thread.

// Reads the file at path, binary or text (told by its size as readStl
// does), into mesh, replacing what it held. A text file without a facet,
// an empty file and one that cannot be opened or is larger than a model
// give a failure and leave mesh empty; a binary file that counts 0
// facets is a valid empty mesh.
StlReadFailure loadStl(const QString &path, MeshData &mesh);

// Writes the triangles of mesh as a text STL, "solid" ... "endsolid", six decimals per number
// in every locale; facet normals come from the corner order, stored normals are not used. The
// text replaces the file only once it is all on disk, so a failed write keeps the old file; the
// file is readable by its owner alone. False, with the reason in error, for a line mesh, a last
// triangle short of corners, an index past the positions, a coordinate that is not a finite
// number or a failed write.
bool writeAsciiStl(const MeshData &mesh, const QString &path, QString *error = nullptr);
