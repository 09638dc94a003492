#pragma once

#include <geometry/mesh/MeshData.h>

#include <TopTools_IndexedMapOfShape.hxx>

#include <cstdint>
#include <vector>

// What face analysis answers for a face map: one record per face, in map
// order, and for each face the faces it shares an edge with.
struct BrepFaceAnalysis
{
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> adjacency;
};

// Times of the analysis stages, filled when the caller asks for them.
struct BrepFaceTiming
{
    double totalMs = 0.0;
};

// The face analysis of machining feature recognition. Until that lands this
// answers an empty record (only the face id) and no neighbours per face.
BrepFaceAnalysis analyzeBrepFaces(const TopTools_IndexedMapOfShape &faces,
                                  const TopTools_IndexedMapOfShape &edges,
                                  BrepFaceTiming *timing = nullptr);
