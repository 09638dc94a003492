#pragma once

#include <glm/vec3.hpp>

#include <QString>

#include <vector>

// Triangles of a binary STL fixture with their facet normals, three
// vertices each; empty when the file is missing or malformed.
struct StlTriangles
{
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
};
StlTriangles readBinaryStl(const QString &path);

class Geometry;
// The stepped block fixture (tests/data/render/step_block.stl) as an indexed
// geometry with facet normals: a slab whose top meets a wall in a concave
// corner along x = 0, z = 10.
Geometry *stepBlockGeometry();
