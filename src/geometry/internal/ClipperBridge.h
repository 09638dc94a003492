#pragma once

// Glue between the adapter's types and the polyclipping engine underneath. Only the adapter's
// sources include this: the engine's names stay out of every public header.

#include "ClipTypes.h"

#include <polyclipping/clipper.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Clip::Bridge {

// Largest coordinate magnitude accepted after scaling: leaves room for the engine's 128-bit
// products and for offsets beyond the input.
constexpr double kMaxCoord = 2305843009213693951.0; // 2^61 - 1, as in the double domain

// Scale of ClipperD: the power of two just above 10^precision, so scaling is exact in binary.
double clipperScale(int precision, const char *operation);
// Scale of InflatePaths: 10^precision.
double offsetScale(int precision, const char *operation);

ClipperLib::Paths toEngine(const PathsD &paths, double scale, const char *operation);
ClipperLib::Path toEngine(const PathD &path, double scale, const char *operation);
ClipperLib::Paths toEngine(const Paths64 &paths, const char *operation);
ClipperLib::Path toEngine(const Path64 &path, const char *operation);
PathD fromEngine(const ClipperLib::Path &path, double scale);
Path64 fromEngine(const ClipperLib::Path &path);
PathsD fromEngine(const ClipperLib::Paths &paths, double scale);
Paths64 fromEngine(const ClipperLib::Paths &paths);

ClipperLib::ClipType toEngine(ClipType type);
ClipperLib::PolyFillType toEngine(FillRule rule);

// One boolean run with our output rules: a valid polygon set (outer rings counter-clockwise,
// holes clockwise, rings meeting only at single points), collinear vertices kept. When
// parents is given it receives the index of the ring around each ring (-1 at the top).
bool execute(const ClipperLib::Paths &subjects, const ClipperLib::Paths &clips, ClipType type,
             FillRule rule, ClipperLib::Paths &solution, std::vector<int> *parents = nullptr);
// The engine's own rings of one boolean run, collinear vertices kept: the same set as
// execute's, its rings free to touch themselves or each other at a vertex.
bool executeCover(const ClipperLib::Paths &subjects, const ClipperLib::Paths &clips,
                  ClipType type, FillRule rule, ClipperLib::Paths &solution);

// execute with open subjects as well: the kept pieces of those (two points or more, as the
// engine returns them) go to open, the closed result to closed.
bool executeWithOpen(const ClipperLib::Paths &subjects, const ClipperLib::Paths &openSubjects,
                     const ClipperLib::Paths &clips, ClipType type, FillRule rule,
                     ClipperLib::Paths &closed, ClipperLib::Paths &open);

// Offset of scaled paths by a scaled delta, with our output rules. Without repair the rings
// come as the engine gives them, oriented as with it but free to touch themselves or each
// other at a vertex: the same set, for callers that only ask what it covers. With fold, a
// region grown with round joins is made by roundGrowth.
ClipperLib::Paths inflate(const ClipperLib::Paths &paths, double delta, JoinType joinType,
                          EndType endType, double miterLimit, double arcTolerance,
                          const char *operation, bool repair = true, bool fold = false);
// The engine's offset of closed paths by delta > 0 with round joins and that arc tolerance,
// its union's output as it gives it, but without the loops its walk makes at concave vertices
// where the rest of the walk covers them anyway: for a region (no part wound negatively) the
// same region, but for points moved by a unit where a crossing is rounded. Throws
// clipperException as the engine does.
ClipperLib::Paths roundGrowth(const ClipperLib::Paths &paths, double delta, double arcTolerance);
// The same set, a large set of closed rings offset group by group: groups whose offsets
// cannot meet, each run alone with the winding the others give it, so the work follows the
// rings near each other rather than the whole set. The thread's ring-offset job is asked
// before each group.
ClipperLib::Paths inflateByGroups(const ClipperLib::Paths &paths, double delta, JoinType joinType,
                                  EndType endType, double miterLimit, double arcTolerance,
                                  const char *operation, bool repair = true, bool fold = false);
// How far an offset by delta reaches from its ring, in units of delta: the joins' corners.
double joinReach(JoinType joinType, double miterLimit);

// The same set, a large set of closed rings offset a vertical column of the plane at a time:
// each column offsets only the rings within its reach and keeps what lies in it, and the
// kept parts are joined again along the column lines, so no engine sweep crosses the whole
// set. The thread's ring-offset job is asked before each column. Small sets, open end types
// and sets whose winding a column could not tell alone are offset in one run. Seamless
// takes out the vertices the column lines put on the straight runs of the joined rings.
ClipperLib::Paths inflateByColumns(const ClipperLib::Paths &paths, double delta, JoinType joinType,
                                   EndType endType, double miterLimit, double arcTolerance,
                                   const char *operation, bool seamless);
// inflateByColumns (not seamless), or nullopt once a column holds a ring that encloses less
// than smallArea (scaled units squared) as the join gives it back and whatever vertices a
// simplification then drops from it: the columns left are not offset.
std::optional<ClipperLib::Paths>
inflateByColumnsUnlessSmallRing(const ClipperLib::Paths &paths, double delta, JoinType joinType,
                                EndType endType, double miterLimit, double arcTolerance,
                                const char *operation, double smallArea);
// The signed area (in scaled units squared) of inflate's result, summed over columns
// without joining them: nothing is joined along their lines, so they are narrower than the
// offset's and cut smaller sets too.
double inflatedAreaByColumns(const ClipperLib::Paths &paths, double delta, JoinType joinType,
                             EndType endType, double miterLimit, double arcTolerance,
                             const char *operation);

// inflatedAreaByColumns of paths grown by delta with round joins (miter limit 2), or nullopt
// once the columns summed so far prove it falls short of reference by at least shortfall
// (scaled units squared): the columns left are not offset. A value returned is
// inflatedAreaByColumns' own.
std::optional<double> inflatedAreaUnlessShort(const ClipperLib::Paths &paths, double delta,
                                              double arcTolerance, const char *operation,
                                              double reference, double shortfall);

// Whether the opening of paths (their offset by delta < 0 with round joins, grown back by
// -delta) encloses less than paths do by at least shortfall (scaled units squared), as shown by
// a few of its columns (two at least, else a quarter at most), each offset and grown back on
// its own: false when those do not show it (or the set is not cut into columns), whatever the
// whole would.
bool openingFallsShort(const ClipperLib::Paths &paths, double delta, double arcTolerance,
                       const char *operation, double shortfall);

// Index of the path holding the bottom-most vertex (largest y, then smallest x) among paths
// that can bound a region; -1 when there is none. Its orientation tells outer from hole.
int lowestClosedPath(const ClipperLib::Paths &paths);

[[noreturn]] void fail(const char *operation, const std::string &what);

} // namespace Clip::Bridge
