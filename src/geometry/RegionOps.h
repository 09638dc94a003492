#pragma once

// Free functions of the region code: conversions between polylines and clipper paths, and
// the small area and clean-up helpers the region service stands on. All are re-entrant.

#include "ClipTypes.h"
#include "Polyline.h"

#include <cstddef>

namespace Utility {

// The program's own integer paths: one unit is 0.0001 mm.
constexpr double kIntegerPathScale = 10000.0;

// Coordinates times 10000, rounded half away from zero. Throws GeometryError for a value
// that is not finite or does not fit the clipper's integer range.
Clip::Point64 toPoint64(const glm::dvec2 &point);
Clip::Path64 toPath64(const Polyline &polyline);
Clip::Path64 toPath64(const Clip::PathD &path);
glm::dvec2 toPointD(const Clip::Point64 &point);
Clip::PathD toPathD(const Clip::Path64 &path);
Clip::PathsD toPathsD(const Clip::Paths64 &paths);

// The polyline's points as a double path, none dropped or merged.
Clip::PathD polylineToPath(const Polyline &polyline);

// Half the absolute shoelace sum of the points read as a closed ring; 0 below three points.
double polygonAbsArea(const Polyline &points);
double polygonAbsArea(const Clip::PathD &path);
// polygonAbsArea of the node's polygon; 0 for null.
double nodeAbsArea(const Clip::PolyPathD *node);

// Keeps the first point and each point at least minDistance from the last kept one, then
// drops the last kept point once when it lies closer than minDistance to the first.
void stripNearPoints(Clip::PathD &path, double minDistance);

// NonZero union of one batch of integer paths, the body of one parallel union task.
// Throws GeometryError when the clipper fails, so a failed batch never reads as empty.
Clip::Paths64 unionPaths64Batch(Clip::Paths64 batch);

// NonZero union of integer paths in tasks of parallelUnionChunkSize paths, run on the shared
// workers (ThreadPool::lasting()) and the calling thread, then merged pairwise, each merge
// round in parallel. Blocks until done; safe on a worker. The exception of the first failing
// task of a round is rethrown here, after every task of that round has finished.
Clip::Paths64 unionPaths64Parallel(Clip::Paths64 paths, unsigned threads);

// Paths per task of the parallel union: ceil(n / threads), at least 1000 (threads 0 counts
// as 1).
std::size_t parallelUnionChunkSize(std::size_t pathCount, unsigned threads);

} // namespace Utility
