#pragma once

#include <simulation/dexel/DexelVoxelResult.h>

#include <QString>

#include <cstddef>
#include <map>
#include <string>

// Independent checks of a surface mesh, on vertex positions alone (never on the indices the
// builder chose): every directed triangle edge meets the same edge the other way round, each
// edge belongs to exactly two triangles, and no triangle is degenerate. Empty text when the mesh is closed, else the first fault.
std::string closedMeshFault(const SurfaceMesh &mesh);
// Counts on vertex positions alone: distinct points, distinct undirected edges, triangles,
// and the most triangles meeting at one edge. A closed 2-manifold has 2 on every edge, 3F = 2E,
// and V - E + F = 2 for each piece without handles.
struct EdgeCounts
{
    std::size_t vertices = 0;
    std::size_t edges = 0;
    std::size_t faces = 0;
    std::size_t mostFacesOnAnEdge = 0;
    std::size_t edgesOfTwoFaces = 0;
};
EdgeCounts edgeCounts(const SurfaceMesh &mesh);
// The volume the triangles enclose (divergence theorem), mm^3.
double enclosedVolume(const SurfaceMesh &mesh);
// The material of the volume's columns, mm^3.
double columnVolume(const stocksim::CompressVolume &volume);
// admesh's statistics of an STL file: "Edges fixed", "Volume" and the like, by label; the
// facet table's first (original) column. Empty when admesh cannot be run.
std::map<std::string, double> admeshReport(const QString &stl);
// What admesh found to repair: the labels of its repair counts that are not zero, empty when
// it leaves the mesh alone.
std::string admeshRepairs(const std::map<std::string, double> &report);
// The volume a binary STL file encloses, summed in double from its facets as written; -1 for
// a file that is not one.
double stlFileVolume(const QString &path);
