// The full hole classification: circular holes, special blind holes and the contour's hole
// outlines reconciled into claimed, large, small and tiny holes, with the face selections the
// pocket, its small-hole operations and the large-hole contour work from.

#include "FaceSelectionOps.h"
#include "HoleFeatureAnalysis.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Largest distance at which a contour outline and a hole's own outline count as the same shape.
constexpr double kOutlineMatchDistance = 0.02;

// Where a through hole lies in x and y, for matching against contour outlines. Without a valid
// axis or a usable outline it stays invalid and is passed over by the matching.
struct Position
{
    QString meshName;
    int holeId = -1;
    QString ownerName;
    bool valid = false;
    double x = 0.0;
    double y = 0.0;
    OutlinePoints outline;
};

// Repeats and ids of 0 or below may pile up here; build normalises its hole and blind floor
// selections at the end.
void append(FaceSelectionMap &into, const QString &name, const std::vector<int> &ids)
{
    if (name.isEmpty() || ids.empty())
        return;
    std::vector<int> &list = into[name.toStdString()];
    list.insert(list.end(), ids.begin(), ids.end());
}

void appendAll(FaceSelectionMap &into, const FaceSelectionMap &from)
{
    for (const auto &[name, ids] : from) {
        std::vector<int> &list = into[name];
        list.insert(list.end(), ids.begin(), ids.end());
    }
}

// A diameter exactly at the tiny limit is accepted; one that is not finite is refused, since it
// could not be put into a size class.
bool acceptable(const HoleFeature &h)
{
    return !h.key.isEmpty() && std::isfinite(h.sizeDiameter) &&
           h.sizeDiameter >= HoleFeatureAnalysis::kTinyHoleDiameter;
}

// What circular and special blind holes share: key, names, size and the walls under the mesh.
HoleFeature recognisedHole(const QString &kind, const QString &mesh, int id, const QString &owner,
                           double diameter, double depth, const std::vector<int> &walls,
                           const std::vector<int> &floors)
{
    HoleFeature h;
    h.key = HoleFeatureAnalysis::holeKey(kind, mesh, id);
    h.ownerName = owner;
    h.meshName = mesh;
    h.featureId = id;
    h.sizeDiameter = diameter;
    h.depth = depth;
    h.floorFaces = floors;
    if (!walls.empty())
        h.facesByMesh[mesh.toStdString()] = walls;
    return h;
}

} // namespace

// The kind keeps a circular and a special hole with the same name and number apart:
// Circular|plate|3 against SpecialBlind|plate|3.
QString HoleFeatureAnalysis::holeKey(const QString &kind, const QString &name, int index)
{
    return kind + QLatin1Char('|') + name + QLatin1Char('|') + QString::number(index);
}

// The order of the steps matters: outlines are matched to circular holes before the remaining
// outlines become holes of their own, or one hole would be counted twice. Size classes and face
// selections follow once all holes are accepted.
HoleFeatureAnalysis HoleFeatureAnalysis::build(const HoleRecognition &in)
{
    HoleFeatureAnalysis a;
    a.outlines = in.outlines;
    const auto ownerOf = [&](const QString &mesh) {
        const auto it = in.ownerOf.find(mesh);
        return it == in.ownerOf.end() ? QString() : it->second;
    };
    std::set<std::pair<QString, int>> claimed;
    // Claims on models outside the selection are dropped here, so they do not show up later as
    // missing.
    for (const auto &id : in.claimedIdentities)
        if (!id.first.isEmpty() && id.second > 0 && in.ownerOf.count(id.first))
            claimed.insert(id);

    // Accepted holes by key; the first of a key wins.
    std::map<QString, HoleFeature> accepted;
    const auto accept = [&](HoleFeature h) {
        if (acceptable(h))
            accepted.emplace(h.key, std::move(h));
    };

    std::map<std::pair<QString, int>, const CircularHoleRecord *> throughHoles;
    for (const CircularHoleRecord &c : in.circularHoles) {
        // Tested before name and id, so a tiny hole is listed even without them. It never reaches
        // throughHoles, so no outline can match it.
        if (std::isfinite(c.diameter) && c.diameter < kTinyHoleDiameter) {
            append(a.tinyHoleFaces, c.meshName, c.wallFaces);
            append(a.tinyHoleFaces, c.meshName, c.floorFaces);
            append(a.tinyHoleWallFaces, c.meshName, c.wallFaces);
            HoleFeature t;
            t.meshName = c.meshName;
            t.featureId = t.circularId = c.holeId;
            t.sizeDiameter = c.diameter;
            t.blind = c.blind;
            a.tinyHoles.push_back(t);
            continue;
        }
        if (c.meshName.isEmpty() || c.holeId <= 0)
            continue;
        // Only through holes take part in the outline matching. The pointers refer into the input,
        // which outlives this function's use of them.
        if (!c.blind)
            throughHoles.emplace(std::make_pair(c.meshName, c.holeId), &c);
        HoleFeature h =
            recognisedHole(QStringLiteral("Circular"), c.meshName, c.holeId, ownerOf(c.meshName),
                           c.diameter, c.depth, c.wallFaces, c.floorFaces);
        h.circularId = c.holeId;
        h.special = 0;
        h.blind = c.blind;
        h.circularDiameter = c.diameter;
        h.wallFaces = c.wallFaces;
        accept(std::move(h));
    }

    // Positions of the circular through holes of the selected models.
    std::vector<Position> open, taken;
    for (const auto &[id, c] : throughHoles) {
        if (!in.ownerOf.count(id.first))
            continue;
        Position p;
        p.meshName = id.first;
        p.holeId = id.second;
        p.ownerName = ownerOf(id.first);
        p.valid = c->axisValid;
        p.x = c->axis.x();
        p.y = c->axis.y();
        if (c->outline.size() >= 3)
            p.outline = c->outline;
        // Without an axis the mean of the outline points serves as the centre: corners (0,0),
        // (4,0), (4,2) and (0,2) give (2,1).
        if (!p.valid && !p.outline.empty()) {
            double sx = 0, sy = 0;
            for (const QPointF &q : p.outline) {
                sx += q.x();
                sy += q.y();
            }
            p.x = sx / double(p.outline.size());
            p.y = sy / double(p.outline.size());
            p.valid = std::isfinite(p.x) && std::isfinite(p.y);
        }
        (claimed.count(id) ? taken : open).push_back(std::move(p));
    }

    // Matching outlines to open positions; conflicts where it is not one to one.
    const int outlineCount = int(in.outlines.size());
    std::vector<std::vector<int>> matches(static_cast<std::size_t>(outlineCount));
    std::set<int> conflicts;
    for (int i = 0; i < outlineCount; ++i) {
        const HoleOutline &o = in.outlines[std::size_t(i)];
        // Too few points to enclose anything. That is a conflict only for an outline that is not
        // optional.
        if (o.outline.size() < 3) {
            if (o.optional == 0)
                conflicts.insert(i);
            continue;
        }
        // An outline around a hole that another operation has claimed would cut it again, so it
        // becomes a conflict.
        for (const Position &p : taken)
            if (p.ownerName == o.objectName && p.valid &&
                HoleOutlines::outlineContains(o.outline, p.x, p.y)) {
                conflicts.insert(i);
                break;
            }
        for (int j = 0; j < int(open.size()); ++j) {
            const Position &p = open[std::size_t(j)];
            if (p.ownerName != o.objectName || !p.valid ||
                !HoleOutlines::outlineContains(o.outline, p.x, p.y))
                continue;
            // A centre inside the outline is not enough: the shapes must agree too. An outline
            // that encloses a hole of another shape is a conflict, even if it also matches a
            // different hole.
            if (p.outline.size() >= 3 &&
                HoleOutlines::outlineDistance(o.outline, p.outline) <= kOutlineMatchDistance)
                matches[std::size_t(i)].push_back(j);
            else
                conflicts.insert(i);
        }
    }
    // Matching must be one to one in both directions, so the outlines per position are counted
    // before one is resolved.
    std::map<int, int> matchedBy; // open position -> how many outlines matched it
    for (const auto &m : matches)
        for (int j : m)
            ++matchedBy[j];
    std::map<int, int> resolved; // outline -> open position
    for (int i = 0; i < outlineCount; ++i) {
        const std::vector<int> &m = matches[std::size_t(i)];
        if (m.empty())
            continue;
        // One outline around several matching holes cannot be assigned to either.
        if (m.size() > 1) {
            conflicts.insert(i);
            continue;
        }
        const int j = m.front();
        if (matchedBy[j] > 1 || in.outlines[std::size_t(i)].ambiguous || conflicts.count(i)) {
            conflicts.insert(i);
            // Every outline that matched this position joins the conflicts, not just the current
            // one. An outline is therefore never both resolved and in conflict.
            for (int k = 0; k < outlineCount; ++k) {
                const auto &mk = matches[std::size_t(k)];
                if (std::find(mk.begin(), mk.end(), j) != mk.end())
                    conflicts.insert(k);
            }
            continue;
        }
        resolved[i] = j;
    }
    // A required outline that found no hole is a conflict as well; an optional one may stay
    // unmatched. The count below has to come after this.
    for (int i = 0; i < outlineCount; ++i)
        if (in.outlines[std::size_t(i)].optional == 0 && !resolved.count(i))
            conflicts.insert(i);
    a.conflictCount = int(conflicts.size());

    for (const SpecialBlindHoleRecord &s : in.specialBlindHoles) {
        if (s.flagged || s.meshName.isEmpty() || s.id <= 0)
            continue;
        if (std::isfinite(s.diameter) && s.diameter < kTinyHoleDiameter) {
            append(a.tinyHoleFaces, s.meshName, s.floorFaces);
            append(a.tinyHoleFaces, s.meshName, s.wallFaces);
            append(a.tinyHoleWallFaces, s.meshName, s.wallFaces);
            continue;
        }
        HoleFeature h =
            recognisedHole(QStringLiteral("SpecialBlind"), s.meshName, s.id, ownerOf(s.meshName),
                           s.diameter, s.depth, s.wallFaces, s.floorFaces);
        h.special = 1;
        h.blind = true;
        h.specialDiameter = s.diameter;
        h.specialWallFaces = s.wallFaces;
        accept(std::move(h));
    }

    // The key of the hole each outline belongs to, empty where there is none; it later sorts the
    // outlines into large and small.
    std::vector<QString> outlineKeys(static_cast<std::size_t>(outlineCount));
    for (int j = 0; j < outlineCount; ++j) {
        const HoleOutline &o = in.outlines[std::size_t(j)];
        const auto r = resolved.find(j);
        // A matched outline borrows the key of its circular hole and adds no feature. The key must
        // be built as recognisedHole builds it, or the lookup by size below would miss.
        if (r != resolved.end()) {
            const Position &p = open[std::size_t(r->second)];
            outlineKeys[std::size_t(j)] = holeKey(QStringLiteral("Circular"), p.meshName, p.holeId);
            continue;
        }
        // Unmatched outlines become special through holes only if they are candidates for it and
        // can be named by object and index.
        if (o.objectName.isEmpty() || o.outlineIndex < 0 || !o.throughCandidate)
            continue;
        HoleFeature h;
        h.key = holeKey(QStringLiteral("SpecialThrough"), o.objectName, o.outlineIndex);
        outlineKeys[std::size_t(j)] = h.key;
        h.ownerName = o.objectName;
        h.featureId = o.outlineIndex;
        h.special = 1;
        h.specialDiameter = h.sizeDiameter = o.diameter;
        h.outlineConflict = conflicts.count(j) > 0;
        // Faces along the outline are looked up only for small holes and for conflicts; a large
        // hole without conflict keeps an empty face map.
        const bool small = std::isfinite(o.diameter) && !isLargeHoleDiameter(o.diameter);
        if ((h.outlineConflict || small) && in.facesAlongOutline)
            h.facesByMesh = in.facesAlongOutline(o);
        // Its key is already noted, but as the hole is not accepted the key lands in neither size
        // set, and the outline is listed as neither large nor small.
        if (std::isfinite(o.diameter) && o.diameter < kTinyHoleDiameter) {
            appendAll(a.tinyHoleFaces, h.facesByMesh);
            appendAll(a.tinyHoleWallFaces, h.facesByMesh);
            continue;
        }
        accept(std::move(h));
    }

    std::set<QString> largeKeys, smallKeys;
    std::set<std::pair<QString, int>> found;
    // Runs in key order, so the result lists do not depend on the order of the input. Keys compare
    // as text: number 10 comes before number 2.
    for (auto &[key, h] : accepted) {
        // Only circular holes can be claimed. They get class 0 and stay out of the open, large and
        // small lists; open holes get 1 for large or 2 for small.
        if (h.special == 0 && claimed.count({h.meshName, h.circularId})) {
            h.claimed = true;
            h.sizeClass = 0;
            found.insert({h.meshName, h.circularId});
            a.holes.push_back(h);
            a.claimedHoles.push_back(h);
            continue;
        }
        const double d = h.sizeDiameter;
        h.sizeClass = std::isfinite(d) && d >= 0 && isLargeHoleDiameter(d) ? 1 : 2;
        a.holes.push_back(h);
        a.openHoles.push_back(h);
        if (h.sizeClass == 1) {
            a.largeHoles.push_back(h);
            largeKeys.insert(key);
        } else {
            a.smallHoles.push_back(h);
            smallKeys.insert(key);
        }
    }
    for (int j = 0; j < outlineCount; ++j) {
        const QString &key = outlineKeys[std::size_t(j)];
        // An outline in conflict is left out even when its hole was accepted and sized.
        if (key.isEmpty() || conflicts.count(j))
            continue;
        if (largeKeys.count(key))
            a.largeOutlineIndices.push_back(j);
        else if (smallKeys.count(key))
            a.smallOutlineIndices.push_back(j);
    }
    // Claims without an accepted circular hole, for instance because the hole is gone or tiny.
    a.missingClaimedCount = int(claimed.size() - found.size());
    // The loop above puts each hole into exactly one list, so both sums hold by construction and
    // in practice the conflicts decide.
    a.reliable = a.holes.size() == a.openHoles.size() + a.claimedHoles.size() &&
                 a.openHoles.size() == a.largeHoles.size() + a.smallHoles.size() &&
                 a.conflictCount == 0;

    // Each small through hole should have one small outline. With five such holes and three
    // outlines the difference is 2; a circular hole that no outline matched counts on the hole
    // side alone.
    const int throughSmall = int(std::count_if(a.smallHoles.begin(), a.smallHoles.end(),
                                               [](const HoleFeature &h) { return !h.blind; }));
    std::set<int> smallOutlines;
    for (int j : a.smallOutlineIndices) {
        const HoleOutline &o = a.outlines[std::size_t(j)];
        if (!o.objectName.isEmpty() && o.outlineIndex >= 0)
            smallOutlines.insert(j);
    }
    if (throughSmall != int(smallOutlines.size())) {
        a.smallCountsMatch = false;
        a.smallCountDifference = std::abs(int(smallOutlines.size()) - throughSmall);
    }
    for (const HoleFeature &h : a.smallHoles) {
        if (!h.blind)
            continue;
        // Ids of 0 or below do not count as a floor, as normalising would drop them and leave the
        // hole without one.
        const bool floor =
            std::any_of(h.floorFaces.begin(), h.floorFaces.end(), [](int id) { return id > 0; });
        if (h.meshName.isEmpty() || !floor) {
            a.smallBlindResolved = false;
            ++a.unresolvedSmallBlindCount;
            continue;
        }
        append(a.smallBlindFloorFaces, h.meshName, h.floorFaces);
    }

    // Takes in the claimed blind holes too, unlike the large and small floor selections, which
    // come from open holes.
    for (const HoleFeature &h : a.holes)
        if (h.blind)
            append(a.blindFloorFaces, h.meshName, h.floorFaces);
    for (const HoleFeature &h : a.largeHoles)
        if (h.blind)
            append(a.largeBlindFloorFaces, h.meshName, h.floorFaces);
    // Tiny holes are in none of the hole lists, so their faces are added separately.
    appendAll(a.holeFaces, a.tinyHoleFaces);
    appendAll(a.holeWallFaces, a.tinyHoleWallFaces);
    // Floors go into the hole faces but not into the wall faces. A hole may be added more than
    // once by the loops below; normalising removes the repeats.
    const auto addHole = [&](const HoleFeature &h) {
        append(a.holeFaces, h.meshName, h.floorFaces);
        appendAll(a.holeFaces, h.facesByMesh);
        appendAll(a.holeWallFaces, h.facesByMesh);
    };
    for (const HoleFeature &h : a.openHoles)
        addHole(h);
    for (const HoleFeature &h : a.holes)
        if (h.outlineConflict)
            addHole(h);
    for (const HoleFeature &h : a.smallHoles)
        addHole(h);
    for (FaceSelectionMap *m : {&a.blindFloorFaces, &a.largeBlindFloorFaces,
                                &a.smallBlindFloorFaces, &a.holeFaces, &a.holeWallFaces})
        *m = FaceSelection::normalised(*m);
    return a;
}

FaceSelectionMap HoleFeatureAnalysis::roughingFaces(const FaceSelectionMap &faces, int kind,
                                                    const HoleFeatureAnalysis &analysis)
{
    // Merging into an empty map leaves the argument untouched and gives sorted lists without
    // repeats.
    FaceSelectionMap out;
    FaceSelection::merge(out, faces);
    if (kind == 2 && !out.empty() && !analysis.blindFloorFaces.empty()) {
        FaceSelection::subtract(out, analysis.blindFloorFaces, true);
        FaceSelection::merge(out, analysis.largeBlindFloorFaces);
    }
    FaceSelection::subtract(out, analysis.holeFaces, true);
    return out;
}

// A selection made up of hole faces alone gives an empty map. containsFeature reads an empty map
// as admitting everything, so ask hasFaces before using the result as a filter.
FaceSelectionMap HoleFeatureAnalysis::withoutHoleFaces(const FaceSelectionMap &faces,
                                                       const HoleFeatureAnalysis &analysis)
{
    FaceSelectionMap out;
    FaceSelection::merge(out, faces);
    FaceSelection::subtract(out, analysis.holeFaces, true);
    return out;
}
