#pragma once

// Crossings of two polylines and of a polyline with itself, paired through segment box
// indexes. Results are appended.

#include "PackedBoxIndex.h"
#include "Polyline.h"

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

namespace cavc {

template <typename Real> struct PolylineIntersect
{
    std::size_t sIndex1 = 0;
    std::size_t sIndex2 = 0;
    Vector2<Real> pos{Real(0)};
};

// A stretch where two segments lie on each other.
template <typename Real> struct PolylineOverlap
{
    std::size_t sIndex1 = 0;
    std::size_t sIndex2 = 0;
    Vector2<Real> point1{Real(0)};
    Vector2<Real> point2{Real(0)};
};

template <typename Real> struct PolylineIntersectSet
{
    std::vector<PolylineIntersect<Real>> intersects;
    std::vector<PolylineOverlap<Real>> overlaps;
};

// FNV-1a of the value's 8 bytes mixed into seed.
void hashCombine(std::uint64_t &seed, std::uint64_t value);

// Hash of an ordered pair of indices: the first, then the second combined into a zero seed.
struct IndexPairHash
{
    std::size_t operator()(const std::pair<std::size_t, std::size_t> &p) const;
};
using IndexPairSet = std::unordered_set<std::pair<std::size_t, std::size_t>, IndexPairHash>;

// firstIndex: the segment index of first.
template <typename Real>
void findPolylineIntersects(const Polyline<Real> &first, const Polyline<Real> &second,
                            const PackedBoxIndex<Real> &firstIndex,
                            PolylineIntersectSet<Real> &output);

// Crossings of segments that share a vertex.
void findLocalSelfIntersects(const Path3d &pline, std::vector<PolylineIntersect<double>> &output);
// Crossings of segments that do not share a vertex.
void findGlobalSelfIntersects(const Path3d &pline, std::vector<PolylineIntersect<double>> &output,
                              const PackedBoxIndex<double> &index);
void findSelfIntersects(const Path3d &pline, std::vector<PolylineIntersect<double>> &output,
                        const PackedBoxIndex<double> &index);

extern template void findPolylineIntersects(const Polyline<double> &, const Polyline<double> &,
                                            const PackedBoxIndex<double> &,
                                            PolylineIntersectSet<double> &);
extern template void findPolylineIntersects(const Polyline<float> &, const Polyline<float> &,
                                            const PackedBoxIndex<float> &,
                                            PolylineIntersectSet<float> &);

} // namespace cavc
