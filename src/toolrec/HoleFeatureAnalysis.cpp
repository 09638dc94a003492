/*
 * Turns recognised holes into the sizes, depths and tool choice that a 3D pocket needs. Holes
 * arrive either as face records grouped by holesOfRecords or through a HoleSource, and the build
 * overloads here both end in the one that takes a HoleRecognition. The summaries and the diameter
 * recommendation then read the finished analysis without changing it, so a build has to come
 * first. PocketHoleSummary::of gathers these results, and a recommended diameter can serve as the
 * limit for chooseSmallHoleTool.
 */
#include "HoleFeatureAnalysis.h"

#include "ToolFilter.h"

#include <geometry/features/FaceSets.h>
#include <geometry/mesh/FaceRecord.h>

#include <algorithm>
#include <cmath>
#include <map>

HoleSource::~HoleSource() = default;

bool HoleSource::recognise(const QList<QByteArray> &, HoleRecognition &) const
{
    // A source that implements only holes() inherits this answer, which sends build to the
    // measured holes instead.
    return false;
}

bool HoleFeatureAnalysis::isLargeHoleDiameter(double d)
{
    // The slack admits a diameter such as 3.1899999999, which doubling a radius can produce, while
    // 3.18 stays below the limit.
    return d >= kLargeHoleDiameter - 1e-9;
}

bool HoleFeatureAnalysis::isTinyHoleDiameter(double d)
{
    return d < kTinyHoleDiameter;
}

std::vector<MeasuredHole>
HoleFeatureAnalysis::holesOfRecords(const QString &meshName, const std::vector<FaceRecord> &records,
                                    const std::vector<std::int32_t> &claimedGroups)
{
    // Keyed by group, so the result comes out in ascending group id whatever the order of the
    // records.
    std::map<std::int32_t, MeasuredHole> byGroup;
    for (const FaceRecord &r : records) {
        // The first record of a group supplies its radius, depth, axis and blind flag; later
        // records of that group add only their face ids, through the inner loop.
        if (!r.isHoleFace || r.holeGroup < 0 || byGroup.count(r.holeGroup))
            continue;
        MeasuredHole h;
        h.meshName = meshName;
        h.holeGroup = r.holeGroup;
        h.diameter = 2.0 * r.holeRadius;
        h.depth = r.holeDepth;
        h.blind = r.hasFlatBottom;
        // The lowest wall point of the whole group is needed before the floor search, because a
        // wall may be split into faces that end at different heights.
        double bottom = r.zMin;
        for (const FaceRecord &w : records)
            if (w.isHoleFace && w.holeGroup == r.holeGroup && w.faceId > 0) {
                h.wallFaces.push_back(w.faceId);
                bottom = std::min(bottom, w.zMin);
            }
        if (h.blind) {
            // The floor: an upward plane at the walls' bottom, inside the hole's circle.
            for (const FaceRecord &f : records) {
                if (f.faceId <= 0 || f.isHoleFace || !features::isFloorAt(f, bottom))
                    continue;
                const double dx = f.centroid.x - r.axisPoint.x;
                const double dy = f.centroid.y - r.axisPoint.y;
                // Other planes of the model can lie at the same height, so the centroid must also
                // fall within the radius. With a radius of 1.5 it may be up to 1.501 from the
                // axis.
                if (std::hypot(dx, dy) <= r.holeRadius + 1e-3)
                    h.floorFaces.push_back(f.faceId);
            }
        }
        h.claimed = std::find(claimedGroups.begin(), claimedGroups.end(), r.holeGroup) !=
                    claimedGroups.end();
        byGroup.emplace(r.holeGroup, h);
    }
    std::vector<MeasuredHole> out;
    for (const auto &entry : byGroup)
        out.push_back(entry.second);
    return out;
}

HoleFeatureAnalysis HoleFeatureAnalysis::build(const std::vector<MeasuredHole> &holes)
{
    // Measured holes come without the contour's outlines: each mesh is its own model.
    HoleRecognition in;
    bool measurable = true;
    for (const MeasuredHole &h : holes) {
        in.ownerOf[h.meshName] = h.meshName;
        // The claim travels as a (mesh, group) pair, so holeId below must carry the same group
        // number for the two to meet.
        if (h.claimed)
            in.claimedIdentities.emplace_back(h.meshName, h.holeGroup);
        CircularHoleRecord c;
        c.meshName = h.meshName;
        c.holeId = h.holeGroup;
        c.diameter = h.diameter;
        c.depth = h.depth;
        c.blind = h.blind;
        c.wallFaces = h.wallFaces;
        c.floorFaces = h.floorFaces;
        in.circularHoles.push_back(std::move(c));
        // The finite test is separate because an infinite diameter would pass the comparison with
        // zero. One bad hole is enough to clear the flag for the whole set.
        measurable = measurable && std::isfinite(h.diameter) && h.diameter > 0;
    }
    HoleFeatureAnalysis a = build(in);
    // A hole recognition could not measure makes every count doubtful.
    a.reliable = a.reliable && measurable;
    return a;
}

HoleFeatureAnalysis HoleFeatureAnalysis::build(const HoleSource &source,
                                               const QList<QByteArray> &meshIds)
{
    HoleRecognition full;
    // When recognise returns false, whatever it wrote into the record is dropped and the holes are
    // asked for afresh.
    if (source.recognise(meshIds, full))
        return build(full);
    return build(source.holes(meshIds));
}

SmallHoleDiameterRecommendation
HoleFeatureAnalysis::recommendSmallHoleDiameter(const HoleFeatureAnalysis &a, int mode)
{
    SmallHoleDiameterRecommendation r;
    r.mode = mode;
    // Mode is checked before the holes, so a mode other than 0 gives the same status even for an
    // empty analysis.
    if (mode != 0) {
        r.status = QStringLiteral("NotImplemented");
        return r;
    }
    if (a.smallHoles.empty()) {
        r.status = QStringLiteral("NoSmallHoleFeature");
        return r;
    }
    double minimum = 0.0;
    bool found = false;
    for (const HoleFeature &h : a.smallHoles) {
        // Unusable sizes are skipped rather than failing the search; the recommendation fails only
        // when no usable size remains.
        if (!std::isfinite(h.sizeDiameter) || h.sizeDiameter <= 0)
            continue;
        minimum = found ? std::min(minimum, h.sizeDiameter) : h.sizeDiameter;
        found = true;
    }
    if (!found) {
        r.status = QStringLiteral("InvalidMinimumFitDiameter");
        return r;
    }
    // Stored before the margin is taken off, so a failed result can still carry a minimum. Small
    // holes of 2.5 and 3.0 give a minimum of 2.5 and a recommendation of 2.499; a minimum of
    // 0.0008 leaves nothing positive.
    r.minimumFitDiameter = minimum;
    const double recommended = minimum - kFitMargin;
    if (!std::isfinite(recommended) || recommended <= 0) {
        r.status = QStringLiteral("NoPositiveRecommendedDiameter");
        return r;
    }
    r.recommendedDiameter = recommended;
    r.ok = true;
    return r;
}

SmallHoleSummary HoleFeatureAnalysis::summariseSmallHoles(const HoleFeatureAnalysis &a)
{
    SmallHoleSummary s;
    s.analysed = true;
    s.reliable = a.reliable;
    s.hasSmallHoles = !a.smallHoles.empty();
    const SmallHoleDiameterRecommendation r = recommendSmallHoleDiameter(a, 0);
    s.recommendationOk = r.ok;
    s.minimumFitDiameter = r.minimumFitDiameter;
    s.recommendedDiameter = r.recommendedDiameter;
    s.mode = r.mode;
    s.status = r.status;
    // Unlike minimumFitDiameter, this is zero whenever the recommendation failed, so callers can
    // test the one number.
    s.minimumFitDiameterOrZero = r.ok ? r.minimumFitDiameter : 0.0;
    // The depth reported is that of the deepest hole. A single unknown depth makes it invalid,
    // since that hole might be the deepest, yet the maximum of the others is still stored.
    bool depthKnown = true;
    for (const HoleFeature &h : a.smallHoles) {
        if (!(h.depth > 0) || !std::isfinite(h.depth))
            depthKnown = false;
        else
            s.depth = std::max(s.depth, h.depth);
    }
    s.depthValid = a.smallHoles.empty() || (depthKnown && std::isfinite(s.depth) && s.depth > 0);
    return s;
}

HoleGroupSummary HoleFeatureAnalysis::summariseLargeHoles(const HoleFeatureAnalysis &a)
{
    HoleGroupSummary s;
    // With no large holes the defaults stand: not present, but size and depth valid, so absence
    // does not read as a bad measurement.
    if (a.largeHoles.empty())
        return s;
    s.present = true;
    bool allSized = true;
    bool allDeep = true;
    for (const HoleFeature &h : a.largeHoles) {
        // A size recognition could not give is not the smallest size.
        if (std::isfinite(h.sizeDiameter) && h.sizeDiameter > 0)
            s.minSize = s.minSize > 0 ? std::min(s.minSize, h.sizeDiameter) : h.sizeDiameter;
        else
            allSized = false;
        if (std::isfinite(h.depth) && h.depth > 0)
            s.depth = std::max(s.depth, h.depth);
        else
            allDeep = false;
    }
    s.sizeValid = allSized && s.minSize > 0;
    s.depthValid = allDeep && std::isfinite(s.depth) && s.depth > 0;
    return s;
}

bool HoleFeatureAnalysis::chooseSmallHoleTool(const QList<Tool> &tools, double maxDiameter,
                                              Tool &chosen)
{
    const Tool *best = nullptr;
    double bestDiameter = 0.0;
    for (const Tool &t : tools) {
        if (t.getToolType() != 0 && t.getToolType() != 1)
            continue;
        const double d = ToolFilter::cuttingDiameter(t);
        // Written as a negated comparison so that a NaN diameter is rejected along with zero and
        // negative ones.
        if (!(d > 0) || d > maxDiameter)
            continue;
        // Equal diameters are settled by id, which keeps the choice independent of the order of
        // the list.
        if (!best || d > bestDiameter || (d == bestDiameter && t.getId() < best->getId())) {
            best = &t;
            bestDiameter = d;
        }
    }
    if (!best)
        return false;
    // Copied only on success; chosen keeps the caller's value when no tool fits.
    chosen = *best;
    return true;
}

PocketHoleSummary PocketHoleSummary::of(const HoleFeatureAnalysis &a)
{
    PocketHoleSummary p;
    p.analysed = true;
    p.reliable = a.reliable;
    p.large = HoleFeatureAnalysis::summariseLargeHoles(a);
    p.small = HoleFeatureAnalysis::summariseSmallHoles(a);
    p.hasSmallHoles = p.small.hasSmallHoles;
    p.smallMinSize = p.small.minimumFitDiameterOrZero;
    // Without small holes there is no size to doubt, so it counts as valid. With them, the zero
    // left by a failed recommendation makes it invalid.
    p.smallSizeValid = !p.hasSmallHoles || (std::isfinite(p.smallMinSize) && p.smallMinSize > 0);
    p.smallDepthValid = p.small.depthValid;
    p.smallDepth = p.small.depth;
    p.holeWallFaces = a.holeWallFaces;
    return p;
}
