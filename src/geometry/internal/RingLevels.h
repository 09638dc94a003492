#pragma once

// Steps shared by the ring procedures: the offset-and-simplify of one level, the ring order
// by start point and the filing of a ring into its chain.

#include "../ClipTypes.h"
#include "PathTools.h"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace Utility {
class ClipperHelper;
enum class PathRelation;
} // namespace Utility

namespace Utility::Internal {

constexpr double kRingPi = 3.14159265359;
// The step factors are single-precision constants in the ring procedures.
constexpr double kFactor04 = static_cast<double>(0.4f);
constexpr double kFactor08 = static_cast<double>(0.8f);
constexpr double kFactor09 = static_cast<double>(0.9f);
constexpr double kFactor11 = static_cast<double>(1.1f);
constexpr double kFactor18 = static_cast<double>(1.8f);

// Arc tolerance of the offsets that only test a level for skipped narrow parts, mm.
constexpr double kNarrowCheckArcTolerance = 0.01;

// InflatePaths with the polygon end type (no arc tolerance: the finest one), then
// SimplifyPaths by 0.001.
Clip::PathsD offsetLevel(const Clip::PathsD &paths, double delta, Clip::JoinType joinType,
                         double miterLimit, int precision, double arcTolerance = 0.0);
// The same with round joins, offset by columns (Clip::InflatePathsByColumns).
Clip::PathsD offsetLevelByColumns(const Clip::PathsD &paths, double delta, int precision);
// offsetLevelByColumns, or nullopt when it is known to hold a ring whose absolute area is
// below smallArea (holdsSmallRing) before all its columns are offset.
std::optional<Clip::PathsD> offsetLevelByColumnsUnlessSmallRing(const Clip::PathsD &paths,
                                                                double delta, int precision,
                                                                double smallArea);
// offsetLevel by columns, their seam vertices taken out before the simplification
// (Clip::InflatePathsByColumnsAsOneRun).
Clip::PathsD offsetLevelAsOneRun(const Clip::PathsD &paths, double delta, Clip::JoinType joinType,
                                 double miterLimit, int precision);
// The rings more than a micron across on the whole: thinner ones lie along a line where a
// level closes.
Clip::PathsD widerThanAMicron(const Clip::PathsD &K);
// Whether a level P whose next level is K may leave pieces beyond reach of both their rings:
// true wherever the full-precision check finds one. Aside, the growth of K goes to the shared
// workers beside the shrinking of P.
bool leavesPiecesRoughly(const Clip::PathsD &P, const Clip::PathsD &K, double reach, int precision,
                         bool aside = false);
// Whether any ring's absolute area is below limit.
bool holdsSmallRing(const Clip::PathsD &paths, double limit);
// Sorts rings by the distance of their first point from the start point.
void sortByStartDistance(Clip::PathsD &rings, const glm::vec2 &startPoint);
glm::vec2 narrowPoint(const Clip::PointD &p);

// The boundary a link between two rings of a chain must not cross, its edges indexed by their
// boxes: a whole board's boundary has tens of thousands of edges, a link comes near a few.
// Indexed once per boundary, when a link is first tried or on the shared workers once asked
// ahead; any thread may ask it.
class RingLinkBoundary
{
public:
    RingLinkBoundary();
    // Keeps rings until a link is first tried, when their edges are indexed.
    explicit RingLinkBoundary(Clip::PathsD rings);
    RingLinkBoundary(RingLinkBoundary &&) noexcept;
    RingLinkBoundary &operator=(RingLinkBoundary &&) noexcept;
    ~RingLinkBoundary();

    // Whether the link from-to meets an edge of the boundary (segmentMeetsEdge).
    bool crossedBy(const Clip::PointD &from, const Clip::PointD &to) const;
    // Starts the index on the shared workers, for a boundary links will be tried against: a
    // link tried before it is done waits for it, or indexes it itself when no worker has.
    void indexAhead();

private:
    struct Index;
    struct Ahead;
    // Shared with the work indexing it ahead, which may outlive the boundary.
    std::shared_ptr<Index> index;
    std::shared_ptr<Ahead> ahead;
};

class IndexedRing;

// The box of each chain's last ring, kept in step with the chains by attachRing; beside it,
// how often that ring was asked whether it holds or lies in a ring, and once asked again, its
// index: a whole board's level splits one large ring into thousands, each asked against it.
struct RingAttachBoxes
{
    struct Asked
    {
        unsigned times = 0;
        std::shared_ptr<const IndexedRing> index;
    };
    std::vector<RingBox> lastRings;
    std::vector<Asked> asked;
};

// Files ring into the last chain (searched from the end) whose last ring stands to it in
// relation: restarted at its vertex nearest that ring's start, it joins the chain unless the
// link crosses the boundary, else it starts a chain. A ring without a chain starts one; when
// seed is given and chains is empty, it is first restarted nearest the seed. Returns the
// ring's first point as filed. relation is one of nesting (never Apart): chains whose last
// ring's box is apart from the ring's, or whose one vertex already answers against the other
// ring as no such nesting allows, are passed over without the whole relation; boxes, kept in
// step with chains, says where they are.
Clip::PointD attachRing(const ClipperHelper &helper, Clip::PathD ring, PathRelation relation,
                        std::vector<Clip::PathsD> &chains, const RingLinkBoundary &boundary,
                        const glm::vec2 *seed, RingAttachBoxes &boxes);

} // namespace Utility::Internal
