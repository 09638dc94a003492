#pragma once

#include <simulation/meshkernels/KernelRecords.h>

#include <geometry/mesh/MeshData.h>

#include <QString>

#include <vector>

namespace fenrik::test {

// A closed UV sphere (counter-clockwise seen from outside).
MeshData sphereMesh(float radius, int slices, int stacks, glm::vec3 centre = glm::vec3(0.0f));

// A closed box, triangles counter-clockwise seen from outside.
MeshData boxMesh(glm::vec3 lo, glm::vec3 hi);

// Two meshes' triangles as one mesh.
MeshData joined(const MeshData &a, const MeshData &b);

// An STL file of a Debian package (/usr/share/...), or an empty mesh when the package is not
// installed; tests skip then.
MeshData systemStl(const QString &path);

// The first of the usual real meshes that is installed, with its name; empty when none is.
struct NamedMesh
{
    QString name;
    MeshData mesh;
};
std::vector<NamedMesh> realMeshes();

// Points of a grid over the x/y box of the triangles, grown by margin, count x count.
std::vector<simulation::Point_CL> gridOver(const std::vector<simulation::Triangle_CL> &triangles,
                                           int count, float margin = 0.5f);

} // namespace fenrik::test
