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

// How a text STL names its solid and where its facet normals come from.
enum class StlTextStyle
{
    // "Solid start" ... "EndSolid"; the mesh's normal at the first corner when it has one per
    // position and it is not zero, otherwise the normal of the corner order.
    Legacy,
    // "solid" ... "endsolid", the keywords other readers look for; every facet normal from the
    // corner order, so stored vertex normals never tilt a facet.
    Standard,
};

// Writes the triangles of mesh as a text STL in the given style, six decimals per number in
// every locale. The text replaces the file only once it is all on disk,
// so a failed write keeps the old file; the file is readable by its owner
// alone. False, with the reason in error, for a line mesh, a last triangle
// short of corners, an index past the positions, a coordinate that is not a
// finite number or a failed write.
bool writeAsciiStl(const MeshData &mesh, const QString &path, QString *error = nullptr,
                   StlTextStyle style = StlTextStyle::Legacy);
