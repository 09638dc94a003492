// Offset rings level by level: of flagged regions, of polylines, and the ring chains.

#include "ClipperHelper.h"

#include "Clipper.h"
#include "GeometryError.h"
#include "RegionOps.h"
#include "internal/RingChainState.h"
#include "internal/AnchoredRingChain.h"
#include "internal/Log.h"
#include "internal/PathTools.h"
#include "internal/RingLevels.h"
#include "internal/Texts.h"

#include <cmath>
#include <string>

namespace Utility {

namespace {

// The contours oriented by their flags; outers counts the contours flagged 1.
Clip::PathsD orientByFlags(const Polylines &contours, const std::vector<int> &edgeFlags,
                           int &outers, const char *operation)
{
    // Spare flags are ignored, but too few throw here, before edgeFlags[i] could read past the
    // end.
    if (edgeFlags.size() < contours.size())
        throw GeometryError(std::string(operation) + ": " + std::to_string(contours.size()) +
                            " contours but only " + std::to_string(edgeFlags.size()) +
                            " edge flags");
    outers = 0;
    Clip::PathsD paths;
    paths.reserve(contours.size());
    for (std::size_t i = 0; i < contours.size(); ++i) {
        Clip::PathD path = polylineToPath(contours[i]);
        // Flag 1 turns a contour counter-clockwise and flag 0 clockwise, so that one positive
        // distance grows an outer boundary and shrinks its holes. With another value the contour
        // keeps its direction and is not counted as an outer.
        if (edgeFlags[i] == 0) {
            Internal::makeClockwise(path);
        } else if (edgeFlags[i] == 1) {
            Internal::makeCounterClockwise(path);
            ++outers;
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

// On false the callers return an empty result instead of throwing: flags 1, 0, 0 pass, while 0, 0
// or 1, 1 log the warning and give no rings.
bool oneOuterBoundary(int outers)
{
    if (outers == 1)
        return true;
    qCWarning(lcGeometry) << Texts::kEdgeFlagError;
    return false;
}

// Polylines carry no hole flags, so all paths are turned the same way. polylineRingMap with a
// first distance of 0 hands these turned paths out as its first level.
Clip::PathsD counterClockwise(const Polylines &polylines)
{
    Clip::PathsD paths;
    paths.reserve(polylines.size());
    for (const Polyline &p : polylines) {
        Clip::PathD path = polylineToPath(p);
        Internal::makeCounterClockwise(path);
        paths.push_back(std::move(path));
    }
    return paths;
}

Clip::PathsD inflateLevel(const Clip::PathsD &paths, double delta, Clip::EndType endType)
{
    // Clipper works to 4 decimals here. The miter limit of 2.0 has no effect on round joins, and
    // an arc tolerance of 0.0 leaves the fineness of the arcs to Clipper.
    return Clip::InflatePaths(paths, delta, Clip::JoinType::Round, endType, 2.0, 4, 0.0);
}

} // namespace

// Each level is offset from the rings kept at the level before, so the distances add up: first
// 0.5, step 0.2 and count 3 give rings at 0.5, 0.7 and 0.9 from the contours. A count of zero or
// less returns before the flags are looked at, so a short flag list does not throw then.
Polylines ClipperHelper::contourRings(const Polylines &contours, const std::vector<int> &edgeFlags,
                                      int count, double step, double first) const
{
    if (count <= 0)
        return {};
    int outers = 0;
    Clip::PathsD level = orientByFlags(contours, edgeFlags, outers, "contourRings");
    if (!oneOuterBoundary(outers))
        return {};
    Polylines out;
    for (int i = 1; i <= count; ++i) {
        const Clip::PathsD next = Clip::SimplifyPaths(
            inflateLevel(level, i == 1 ? first : step, Clip::EndType::Polygon), 0.001, true);
        // Holes have negative area, hence the fabs. A ring of 0.001 or less is left out of the
        // output and of the next level alike, so a sliver cannot grow back into a ring.
        Clip::PathsD kept;
        for (const Clip::PathD &ring : next)
            if (std::fabs(Clip::Area(ring)) > 0.001) {
                kept.push_back(ring);
                out.push_back(toPolyline(ring, true));
            }
        // With nothing left to offset the run ends early, so the result may hold fewer than count
        // levels.
        if (kept.empty())
            break;
        level = std::move(kept);
    }
    return out;
}

Polylines ClipperHelper::contourRings(const Polylines &contours, const std::vector<int> &edgeFlags,
                                      int count, double step) const
{
    return contourRings(contours, edgeFlags, count, step, step);
}

Polylines ClipperHelper::contourRings(const Polyline &contour, int count, double step) const
{
    // The lone contour gets flag 1, so it is turned counter-clockwise whichever way it was drawn
    // and passes the check for one outer boundary.
    return contourRings(Polylines{contour}, {1}, count, step, step);
}

Polylines ClipperHelper::contourRings(const Polyline &contour, int count, double step,
                                      double first) const
{
    return contourRings(Polylines{contour}, {1}, count, step, first);
}

// Orients the contours, lets runRingChainLevels collect the rings in state, then numbers the
// chains as map entries. The state is local to the call, so nothing carries over from one run to
// the next.
RingMap ClipperHelper::contourRingChains(const Polylines &contours,
                                         const std::vector<int> &edgeFlags, int maxcount,
                                         double offset, double offset_first, double second_radio)
{
    if (maxcount <= 0)
        return {};
    int outers = 0;
    const Clip::PathsD paths = orientByFlags(contours, edgeFlags, outers, "contourRingChains");
    if (!oneOuterBoundary(outers))
        return {};
    RingChainState state;
    state.offset = offset;
    state.offset_first = offset_first;
    state.firstLimit = offset_first * Internal::kFactor18;
    state.second_radio = second_radio;
    state.startUnset = outers == 1;
    state.referenceRegion = paths;
    state.keepReferenceRegion = false;
    state.clipperHelper = this;
    // An offset_first of 0 stands for no separate first distance: with offset 0.4 the run then
    // starts at 0.4, while state.offset_first stays 0.
    runRingChainLevels(state, paths, maxcount, offset_first != 0.0 ? offset_first : offset);

    RingMap out;
    // Keys run on from the outer chains to the hole chains: two outer chains and one hole chain
    // get keys 0, 1 and 2. A chain without rings still takes a key, with an empty list.
    int key = 0;
    for (const Clip::PathsD &chain : state.outerChains) {
        Polylines &rings = out[key++];
        for (const Clip::PathD &ring : chain)
            rings.push_back(toPolyline(ring, true));
    }
    // Hole chains run from the hole outward; handed out from the outermost ring inward and
    // each ring reversed, like the outer chains.
    for (const Clip::PathsD &chain : state.holeChains) {
        Polylines &rings = out[key++];
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            Clip::PathD ring(it->rbegin(), it->rend());
            rings.push_back(toPolyline(ring, true));
        }
    }
    return out;
}

RingMap ClipperHelper::contourRingChains(const Polyline &contour, int maxcount, double offset,
                                         double offset_first, double second_radio)
{
    return contourRingChains(Polylines{contour}, {1}, maxcount, offset, offset_first,
                             second_radio);
}

// Prepares its state much as contourRingChains does, but the result is grouped by kind, not by
// chain, so the borders between chains are lost.
RingMap ClipperHelper::contourRingGroups(const Polylines &contours,
                                         const std::vector<int> &edgeFlags, int maxcount,
                                         double offset, double offset_first, double second_radio,
                                         double reach)
{
    if (maxcount <= 0)
        return {};
    int outers = 0;
    const Clip::PathsD paths = orientByFlags(contours, edgeFlags, outers, "contourRingGroups");
    if (!oneOuterBoundary(outers))
        return {};
    // NaN compares unequal to 0.0 and needs its own test; both mean that the first level uses the
    // regular offset. The state below still receives offset_first as passed in.
    const double first = offset_first == 0.0 || std::isnan(offset_first) ? offset : offset_first;
    RingChainState state;
    state.offset = offset;
    state.offset_first = offset_first;
    state.second_radio = second_radio;
    state.reach = reach;
    state.startUnset = outers == 1;
    state.referenceRegion = paths;
    state.keepReferenceRegion = false;
    state.clipperHelper = this;
    runRingGroupLevels(state, paths, maxcount, first);

    // Key 0 takes the rings of all outer chains and key 1 those of all hole chains, in the order
    // they were collected. A key exists only if its kind has at least one ring, so callers must
    // not count on both.
    RingMap out;
    for (const Clip::PathsD &chain : state.outerChains)
        for (const Clip::PathD &ring : chain)
            out[0].push_back(toPolyline(ring, true));
    for (const Clip::PathsD &chain : state.holeChains)
        for (const Clip::PathD &ring : chain)
            out[1].push_back(toPolyline(ring, true));
    return out;
}

RingMap ClipperHelper::contourRingGroups(const Polyline &contour, int maxcount, double offset,
                                         double offset_first, double second_radio)
{
    return contourRingGroups(Polylines{contour}, {1}, maxcount, offset, offset_first,
                             second_radio);
}

Polylines ClipperHelper::polylineRings(const Polylines &polylines, int count, double step,
                                       double first) const
{
    if (count <= 0)
        return {};
    Clip::PathsD level = counterClockwise(polylines);
    Polylines out;
    for (int i = 1; i <= count; ++i) {
        const Clip::PathsD next = Clip::SimplifyPaths(
            i == 1 ? inflateLevel(level, first, Clip::EndType::Round)
                   : inflateLevel(level, std::fabs(step) * 0.5, Clip::EndType::Polygon),
            0.001, true);
        Clip::PathsD kept;
        // The area is compared with its sign, unlike in contourRings: clockwise rings are negative
        // and drop out. A polyline that runs around an empty middle therefore keeps its outside
        // ring, and the hole plays no part in later levels.
        for (const Clip::PathD &ring : next)
            if (Clip::Area(ring) > 1e-5) {
                kept.push_back(ring);
                out.push_back(toPolyline(ring, true));
            }
        level = std::move(kept);
        if (level.empty())
            break;
    }
    return out;
}

Polylines ClipperHelper::polylineRings(const Polylines &polylines, int count, double step) const
{
    return polylineRings(polylines, count, step, step);
}

Polylines ClipperHelper::polylineRings(const Polyline &polyline, int count, double step) const
{
    return polylineRings(Polylines{polyline}, count, step, step);
}

Polylines ClipperHelper::polylineRings(const Polyline &polyline, int count, double step,
                                       double first) const
{
    return polylineRings(Polylines{polyline}, count, step, first);
}

// Same distances as polylineRings, but rings are not filtered by area, so holes and tiny rings
// stay. With a positive count, key 0 is present even if no ring results.
RingMap ClipperHelper::polylineRingMap(const Polylines &polylines, int count, double step,
                                       double first) const
{
    if (count <= 0)
        return {};
    RingMap out;
    Polylines &rings = out[0];
    Clip::PathsD level = counterClockwise(polylines);
    for (int i = 1; i <= count; ++i) {
        const double distance = i == 1 ? first : step;
        // A distance of 0 repeats the current level unchanged: first 0 yields the input paths
        // themselves, and step 0 with count 3 lists the first level three times.
        if (distance != 0.0) {
            level = Clip::SimplifyPaths(
                i == 1 ? inflateLevel(level, first, Clip::EndType::Round)
                       : inflateLevel(level, std::fabs(step) * 0.5, Clip::EndType::Polygon),
                0.001, true);
        }
        for (const Clip::PathD &ring : level)
            rings.push_back(toPolyline(ring, false));
        if (level.empty())
            break;
    }
    return out;
}

RingMap ClipperHelper::polylineRingMap(const Polyline &polyline, int count, double step,
                                       double first) const
{
    return polylineRingMap(Polylines{polyline}, count, step, first);
}

RingMap ClipperHelper::anchoredPolylineRings(const Polylines &polylines, int count, double step,
                                             double first) const
{
    if (count <= 0)
        return {};
    Internal::AnchoredRingChain chain;
    chain.levelCount = count;
    chain.clipperHelper = this;
    chain.cutInput = counterClockwise(polylines);
    chain.offset = step;
    // The regular step travels in chain.offset and the first distance as an argument, so the
    // fields must be set before this call. The finished rings are then moved out of the local
    // chain.
    chain.runAnchoredRingLevels(chain.cutInput, count, first);
    RingMap out;
    out[0] = std::move(chain.rings);
    return out;
}

RingMap ClipperHelper::anchoredPolylineRings(const Polyline &polyline, int count, double step,
                                             double first) const
{
    return anchoredPolylineRings(Polylines{polyline}, count, step, first);
}

// Accepts zero or several outer boundaries, as the count from orientByFlags is not checked here.
// Rings are neither simplified nor filtered by area, and the flags are checked even when count is
// zero.
Polylines ClipperHelper::offsetLevels(const Polylines &contours, const std::vector<int> &edgeFlags,
                                      int count, double distance) const
{
    int outers = 0;
    Clip::PathsD level = orientByFlags(contours, edgeFlags, outers, "offsetLevels");
    Polylines out;
    for (int i = 1; i <= count; ++i) {
        // A negative distance shrinks until nothing is left: a 10 by 10 square at -2 gives sides
        // of 6 and 2, then an empty level, so count 5 returns two rings.
        level = inflateLevel(level, distance, Clip::EndType::Polygon);
        if (level.empty())
            break;
        for (const Clip::PathD &ring : level)
            out.push_back(toPolyline(ring, false));
    }
    qCDebug(lcGeometry).noquote() << QString::fromLatin1(Texts::kContourCount).arg(out.size());
    return out;
}

Polylines ClipperHelper::offsetLevels(const FlaggedPolyline &contour, int count,
                                      double distance) const
{
    return offsetLevels(Polylines{contour.points}, {contour.edgeFlag}, count, distance);
}

Polylines ClipperHelper::offsetLevels(const std::vector<FlaggedPolyline> &contours, int count,
                                      double distance) const
{
    // Both lists grow together, so the length check in orientByFlags cannot fail for this form.
    Polylines points;
    std::vector<int> flags;
    for (const FlaggedPolyline &c : contours) {
        points.push_back(c.points);
        flags.push_back(c.edgeFlag);
    }
    return offsetLevels(points, flags, count, distance);
}

} // namespace Utility
