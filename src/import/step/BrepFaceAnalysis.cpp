#include "internal/BrepFaceAnalysis.h"

BrepFaceAnalysis analyzeBrepFaces(const TopTools_IndexedMapOfShape &faces,
                                  const TopTools_IndexedMapOfShape &, BrepFaceTiming *timing)
{
    // Each face keeps its slot so callers can index by face id from now on.
    BrepFaceAnalysis result;
    const int n = faces.Extent();
    result.records.resize(static_cast<std::size_t>(n));
    result.adjacency.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        result.records[static_cast<std::size_t>(i)].faceId = i + 1;
    if (timing)
        timing->totalMs = 0.0;
    return result;
}
