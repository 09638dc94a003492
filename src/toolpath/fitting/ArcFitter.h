#pragma once

#include "ArcFitterSegment.h"

#include "../ListView.h"
#include "../Toolpath.h"

#include <glm/vec3.hpp>

#include <any>
#include <functional>
#include <vector>

class JobContext;
template <std::size_t Stride>
class StrideStop;

namespace toolpath {

struct FittedPiece;

// Fits circular arcs to toolpath polylines. Stateless: every function works on its arguments
// only and may run on any thread. Points are kept, never moved: each lands in a polyline run or
// on an accepted arc.
class ArcFitter
{
public:
    using Points = std::vector<glm::vec3>;
    using Kinds = std::vector<MoveKind>;

    // Fits one polyline. zLimit kPlanarZLimit (100000) asks for planar arcs; any other value
    // allows helices whose z stays within zLimit / 2 of the arc's first point.
    static std::vector<ArcFitterSegment> fitArcs(const Points &points, double zLimit);
    static std::vector<ArcFitterSegment> fitArcs(ListView<glm::vec3> points, double zLimit);
    // fitArcs that reads job's stopRequested() (when there is a job) every few thousand points
    // and throws JobCancelled once it says yes; the segments are fitArcs' otherwise. The job is
    // only read, never asked, so it may be any thread's.
    static std::vector<ArcFitterSegment> fitArcsUntil(ListView<glm::vec3> points, double zLimit,
                                                      const JobContext *job);
    // fitArcs counting its points of work on look, which asks (or reads) its job once a stride
    // is full: for a caller whose fit is part of a loop that asks.
    using StopLook = StrideStop<4096>;
    static std::vector<ArcFitterSegment> fitArcs(ListView<glm::vec3> points, double zLimit,
                                                 StopLook &look);

    // Joins consecutive planar arcs of one circle (centres and radii within 1 % of the first
    // arc's radius, same direction) into one arc through the run's start, the last arc's start
    // and its end. A run whose joined circle cannot be drawn stays as it was.
    static std::vector<ArcFitterSegment> mergeArcs(const std::vector<ArcFitterSegment> &segments);

    // Douglas-Peucker: drops the points that lie within tolerance (mm) of the chord kept around
    // them. Fewer than two points give an empty result.
    static Points simplifyPolyline(const Points &points, double tolerance);

    // Splits a segment-pair path (points 2k and 2k+1 end segment k) with one move kind per
    // point into groups that either cut or travel throughout and are each on one z level or
    // change z at every point; neighbouring groups share their boundary point. The groups are
    // handed to visit one by one in path order as views that stay valid only during the call;
    // nothing is copied per group. A count that is odd, below 2 or unlike the kind count gives
    // none.
    using GroupVisitor = std::function<void(ListView<glm::vec3>, ListView<MoveKind>)>;
    static void forEachGroup(ListView<glm::vec3> points, ListView<MoveKind> kinds,
                             const GroupVisitor &visit);

    // The groups of forEachGroup with every cutting group fitted by fitArcs (a travel group
    // gets no segments), handed out a piece at a time: take runs on the calling thread in path
    // order. A large path is fitted ahead on up to `threads` helper threads (0: as many as the
    // machine offers, 1: none), a few thousand points at a time; the groups and their segments
    // are the same for any number of threads. ahead runs on the helper of each piece as soon as
    // it is fitted and may keep what it makes of it in the piece; it must not touch what other
    // threads use. The fits read job as fitArcsUntil does, on the helpers too: a Stop comes
    // out of this call as JobCancelled.
    using FittedGroupVisitor = std::function<void(ListView<glm::vec3>, ListView<MoveKind>,
                                                  std::vector<ArcFitterSegment> &)>;
    using PieceStep = std::function<void(FittedPiece &)>;
    static void forEachFittedPiece(ListView<glm::vec3> points, ListView<MoveKind> kinds,
                                   double zLimit, unsigned threads, const PieceStep &ahead,
                                   const PieceStep &take, const JobContext *job = nullptr);
};

// A piece of a path as forEachFittedPiece hands it out: the groups of the chains (see
// forEachGroup) that start in it, each taken to its end.
struct FittedPiece
{
    struct Group
    {
        std::size_t first = 0; // into points
        std::size_t count = 0;
        std::vector<ArcFitterSegment> segments;
    };
    // Where the piece's first chain starts in the path; the path's size when none does.
    std::size_t firstPoint = 0;
    std::vector<glm::vec3> points;
    std::vector<MoveKind> kinds;
    std::vector<Group> groups;
    // What the ahead step made of the piece.
    std::any made;

    // The groups in path order, as forEachFittedPiece hands them out.
    void forEachGroup(const ArcFitter::FittedGroupVisitor &visit);
};

} // namespace toolpath
