#pragma once

#include <TopTools_IndexedMapOfShape.hxx>

#include <cstdint>
#include <vector>

// Per edge id (1-based in the edge map; entry 0 empty) the ascending ids of the faces that
// hold the edge. Edges the edge map does not know are skipped.
using EdgeFaceTable = std::vector<std::vector<std::int32_t>>;

EdgeFaceTable mapEdgeFaces(const TopTools_IndexedMapOfShape &faces,
                           const TopTools_IndexedMapOfShape &edges);

// Per face (id - 1) the ascending distinct ids of the faces sharing an edge with it.
std::vector<std::vector<std::int32_t>> buildFaceNeighbours(int faceCount,
                                                           const EdgeFaceTable &table);
