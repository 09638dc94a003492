/*
 * Reduces the overlapping stretches of two polylines to the two end points of each continuous run.
 * The stretches are first turned and sorted along the first polyline, in the caller's own vector,
 * then one pass chains those that touch. A last step rejoins a run that passes index 0. Entry i of
 * both returned lists belongs to the same run.
 */
#include "IslandOffsetter.h"

#include "SegmentGeometry.h"

#include <algorithm>

namespace cavc {

std::pair<std::vector<PolylineIntersect<double>>, std::vector<PolylineIntersect<double>>>
joinCoincidentOverlaps(std::vector<PolylineOverlap<double>> &overlaps, const Path3d &first,
                       const Path3d &second)
{
    std::vector<PolylineIntersect<double>> starts;
    std::vector<PolylineIntersect<double>> ends;
    if (overlaps.empty())
        return {starts, ends};
    for (PolylineOverlap<double> &o : overlaps) {
        const Vector2<double> a = first[o.sIndex1].pos();
        // Without this swap the sort key and the point2-to-point1 chaining below would depend on
        // the direction in which an overlap was reported.
        if (distanceSquared2d(o.point1, a) > distanceSquared2d(o.point2, a))
            std::swap(o.point1, o.point2);
    }
    std::sort(overlaps.begin(), overlaps.end(),
              [&](const PolylineOverlap<double> &x, const PolylineOverlap<double> &y) {
                  if (x.sIndex1 != y.sIndex1)
                      return x.sIndex1 < y.sIndex1;
                  const Vector2<double> a = first[x.sIndex1].pos();
                  return distanceSquared2d(x.point1, a) < distanceSquared2d(y.point1, a);
              });

    auto splitPos = [&](const PolylineOverlap<double> &o, const Vector2<double> &p) {
        return splitSegmentAtPoint(first[o.sIndex1], first[nextIndexWrapped(o.sIndex1, first)], p)
            .splitVertex.pos();
    };
    Vector2<double> runLast(0.0);
    auto startRun = [&](const PolylineOverlap<double> &o) {
        PolylineIntersect<double> s;
        s.pos = splitPos(o, o.point1);
        // A run starting on a vertex is booked on the segment that ends there: vertex 0 of a
        // closed 5-vertex loop gives sIndex1 4.
        s.sIndex1 = fuzzyEqual(o.point1, first[o.sIndex1].pos())
                        ? prevIndexWrapped(o.sIndex1, first)
                        : o.sIndex1;
        s.sIndex2 = fuzzyEqual(s.pos, second[o.sIndex2].pos()) ? prevIndexWrapped(o.sIndex2, second)
                                                               : o.sIndex2;
        starts.push_back(s);
        runLast = splitPos(o, o.point2);
    };
    auto endRun = [&](const PolylineOverlap<double> &o) {
        PolylineIntersect<double> e;
        e.pos = o.point2;
        e.sIndex1 = o.sIndex1;
        e.sIndex2 = fuzzyEqual(o.point2, second[o.sIndex2].pos())
                        ? prevIndexWrapped(o.sIndex2, second)
                        : o.sIndex2;
        ends.push_back(e);
    };

    startRun(overlaps[0]);
    for (std::size_t k = 1; k < overlaps.size(); ++k) {
        if (fuzzyEqual(overlaps[k].point1, runLast)) {
            runLast = splitPos(overlaps[k], overlaps[k].point2);
            continue;
        }
        endRun(overlaps[k - 1]);
        startRun(overlaps[k]);
    }
    endRun(overlaps.back());

    // Sorting by index cuts a run across index 0 in two. With runs A, B, C and C ending where A
    // starts, starts becomes B, C and ends becomes B, A, so pairs still match.
    if (starts.size() >= 2 && fuzzyEqual(runLast, starts.front().pos)) {
        ends.back() = ends.front();
        ends.erase(ends.begin());
        starts.erase(starts.begin());
    }
    return {starts, ends};
}

} // namespace cavc
