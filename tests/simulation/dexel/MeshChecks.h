#pragma once

#include <simulation/dexel/DexelVoxelResult.h>

#include <string>

// Independent checks of a surface mesh, on vertex positions alone (never on the indices the
// builder chose): every directed triangle edge meets the same edge the other way round, each
// edge belongs to exactly two triangles, and no triangle is degenerate. Empty text when the mesh is closed, else the first fault.
std::string closedMeshFault(const SurfaceMesh &mesh);
// The volume the triangles enclose (divergence theorem), mm^3.
double enclosedVolume(const SurfaceMesh &mesh);
// The material of the volume's columns, mm^3.
double columnVolume(const stocksim::CompressVolume &volume);
