#pragma once

#include <geometry/mesh/MeshData.h>

#include <TopTools_IndexedMapOfShape.hxx>

#include <cstdint>
#include <functional>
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

// The face records of a shape's faces (face id k at k - 1): surface kind and frame (elementary
// surfaces recognised behind B-spline and trimmed wrappers), area, centroid, heights, and for
// cylinder and cone walls the swept angle and which side faces the axis; with the neighbour
// lists by shared edges. A face OpenCASCADE cannot evaluate keeps an unanalysed record. Faces
// and face groups are analysed on OpenCASCADE's threads; the records do not depend on how many.
// checkpoint, when set, is called before each face and group, one call at a time, from any of
// those threads; what it throws ends the analysis (a stopped import).
BrepFaceAnalysis analyzeBrepFaces(const TopTools_IndexedMapOfShape &faces,
                                  const TopTools_IndexedMapOfShape &edges,
                                  BrepFaceTiming *timing = nullptr,
                                  const std::function<void()> &checkpoint = {});
