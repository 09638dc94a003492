// Candidate groups of a 2D choice: outlines that belong together (circles of one diameter,
// rectangles of one size, other outlines of one bounding size), so that one pick can stand
// for all of them; and single outlines classed as circles or rectangles, with the size of a
// mesh's box in a frame.
#include "ChoiceCandidates.h"

#include "DesignAreaController.h"

#include "internal/ControllerGeometry.h"
#include "internal/SceneWalks.h"

#include <render/primitives/CircleGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_set>

namespace {

// The corners of any regular polygon lie on one circle, so a hexagon would pass the spread test;
// only an outline with at least this many points counts, unless its geometry is a CircleGeometry.
constexpr std::size_t kMinCirclePoints = 20;
constexpr double kMaxCircleSpread = 0.005; // standard deviation / mean radius
// Compared with the range of atan2 angles, which for n evenly spaced points is about 2π(n-1)/n: 24
// points give 6.02 and pass, 20 give 5.97 and do not.
constexpr double kMinCircleCoverage = 6.0; // radians
constexpr double kSameDiameter = 0.1;
constexpr double kRectangleTolerance = 0.05;
// Both sides of the box must reach this, so a straight line along an axis, with a height of 0,
// joins no bounds group.
constexpr double kMinBounds = 0.1;
// The area factor of a size group's key: the largest double below 100.
constexpr double kAreaKeyFactor = 99.99999999999999;

constexpr double kThin = 0.005; // points closer than this (mm) are one
constexpr double kSideTolerance = 0.005;
constexpr double kSquareCosine = 0.001;

using SizeKey = std::array<long long, 3>;

// Sides count in tenths and the area in hundredths, so the area splits what the sides would merge:
// 10.00 x 20.00 gives {100, 200, 20000} and 10.04 x 20.00 gives {100, 200, 20080}, two groups.
// Callers pass the shorter side first, or one size would get two keys.
SizeKey sizeKey(double shorter, double longer)
{
    return {std::llround(shorter * 10.0), std::llround(longer * 10.0),
            std::llround(shorter * longer * kAreaKeyFactor)};
}

// Takes the map by value so that the member lists can be moved out of it instead of copied.
std::vector<ChoiceCandidates::SizeGroup>
sortedGroups(std::map<SizeKey, ChoiceCandidates::SizeGroup> byKey)
{
    std::vector<ChoiceCandidates::SizeGroup> groups;
    for (auto &entry : byKey)
        groups.push_back(std::move(entry.second));
    // Key order is not yet the promised order: within one tenth of the shorter side the longer
    // side decides, so 10.04 x 20 comes before 10.00 x 30 in the map. Groups with equal shorter
    // sides stay in key order.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return a.shorter < b.shorter; });
    return groups;
}

void addToSizeGroup(std::map<SizeKey, ChoiceCandidates::SizeGroup> &byKey, Mesh *mesh,
                    double shorter, double longer)
{
    // Creates an empty group for a new key; the empty member list is what marks it as new, and the
    // first mesh then fixes the sides the group reports.
    auto &group = byKey[sizeKey(shorter, longer)];
    if (group.members.empty()) {
        group.shorter = shorter;
        group.longer = longer;
    }
    group.members.push_back(mesh);
}

} // namespace

ChoiceCandidates::ChoiceCandidates(DesignAreaController &controller) : m_controller(controller) {}

// Looks the mesh up by id, not by pointer. The position is checked against candidateGroups because
// both containers are public and could be changed apart. A null mesh gives an empty list, a mesh
// in no group gives itself.
std::vector<Mesh *> ChoiceCandidates::candidateGroupOf(Mesh *mesh) const
{
    if (!mesh)
        return {};
    const auto at = candidateGroupIndex.find(mesh->id);
    if (at != candidateGroupIndex.end() && at->second < candidateGroups.size())
        return candidateGroups[at->second];
    return {mesh};
}

// Only the first pick decides the group. With toggle, chosen {A, B} and a pick from group {B, C},
// B is chosen already, so the group leaves and {A} remains; the same pick again finds none of it
// chosen and gives {A, B, C}.
std::vector<Mesh *> ChoiceCandidates::toggleCandidateGroup(const std::vector<Mesh *> &picked,
                                                           std::vector<Mesh *> chosen,
                                                           bool toggle) const
{
    if (picked.empty())
        return chosen;
    Mesh *first = picked.front();
    std::vector<Mesh *> group = first ? candidateGroupOf(first) : std::vector<Mesh *>();
    // Reached when the first pick is null: the picks then stand for themselves, nulls included,
    // which is why the steps below test each mesh.
    if (group.empty())
        group = picked;
    if (!toggle)
        return group;
    // Reads chosen by reference, so the joining loop at the end sees what it has just added and a
    // mesh listed twice in the group joins once.
    auto isChosen = [&chosen](Mesh *m) {
        return m && std::find(chosen.begin(), chosen.end(), m) != chosen.end();
    };
    if (std::any_of(group.begin(), group.end(), isChosen)) {
        // Each member is searched anew because erasing invalidates iterators into chosen. Members
        // that were not chosen are passed over, and so are nulls.
        for (Mesh *m : group) {
            const auto at = m ? std::find(chosen.begin(), chosen.end(), m) : chosen.end();
            if (at != chosen.end())
                chosen.erase(at);
        }
        return chosen;
    }
    for (Mesh *m : group)
        if (m && !isChosen(m))
            chosen.push_back(m);
    return chosen;
}

void ChoiceCandidates::clearChooseCandidates()
{
    // The fields are emptied together: the index holds positions in candidateGroups, so entries
    // left behind would point into the groups of the next choice.
    chooseCandidateKind = 0;
    candidateGroups.clear();
    candidateGroupIndex.clear();
    circleGroups.clear();
}

// Shared source of the three collectors, so they all see the same outlines in the same walk order.
// The controller must have a scene, and null entries of the layer are skipped.
std::vector<Mesh *> ChoiceCandidates::candidateOutlines() const
{
    std::vector<Mesh *> walked;
    for (const MeshRef &top : m_controller.scene()->layers[SceneLayer::Coordinate])
        if (top)
            top->traverse(SceneWalks::collectVisibleOutlines(walked));
    std::vector<Mesh *> outlines;
    for (Mesh *mesh : walked)
        if (mesh->kind == MeshKind::Shape)
            outlines.push_back(mesh);
    return outlines;
}

// Each outline's points go into the frame of the current axis node, or stay in world space without
// one. Then a length-weighted centre is found, the distances to it must be nearly equal, the
// angles must cover nearly a turn, and the outline joins a group by its diameter.
std::vector<ChoiceCandidates::CircleGroup> ChoiceCandidates::collectCircleGroups() const
{
    std::vector<CircleGroup> groups;
    AxisNodeMesh *node = m_controller.scene()->currentAxisNode();
    const glm::mat4 toNode = node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
    for (Mesh *mesh : candidateOutlines()) {
        const std::vector<glm::vec3> &positions = mesh->geometry->position.values;
        // A drawing's circle is a hole however few chords its small radius got: its points all
        // lie on it, they need not fill a turn.
        const bool drawnCircle = dynamic_cast<const CircleGeometry *>(mesh->geometry) != nullptr;
        if (positions.empty() || (!drawnCircle && positions.size() < kMinCirclePoints))
            continue;
        // Must come before worldMatrix is read, or a mesh moved since its last update would be
        // measured at its old place.
        refreshWorldMatrices(mesh);
        const glm::mat4 toFrame = toNode * mesh->worldMatrix;
        std::vector<glm::vec3> points;
        // The plain mean of the points, used as the centre only when the outline has no length, as
        // when all its points coincide.
        glm::dvec3 average(0.0);
        for (const glm::vec3 &p : positions) {
            points.emplace_back(toFrame * glm::vec4(p, 1.0f));
            average += glm::dvec3(points.back());
        }
        average /= static_cast<double>(points.size());
        // The centre of the line, each stretch weighed by its length: a drawing's curves get
        // their points where they bend most, some twice, and their mean lies off the centre.
        // The outline goes back to its first point unless that gap is longer than its longest
        // stretch: an arc's ends stay open.
        glm::dvec3 weighed(0.0);
        double length = 0.0;
        double longest = 0.0;
        // A stretch counts as its midpoint times its length: from (0, 0) to (4, 0) it adds (8, 0)
        // to the sum and 4 to the length, and the quotient is the centre.
        const auto addStretch = [&](const glm::dvec3 &a, const glm::dvec3 &b) {
            const double l = glm::length(b - a);
            weighed += 0.5 * l * (a + b);
            length += l;
            longest = std::max(longest, l);
        };
        for (std::size_t i = 1; i < points.size(); ++i)
            addStretch(points[i - 1], points[i]);
        const glm::dvec3 last(points.back()), first(points.front());
        // With 24 equal chords and no repeated first point the gap is one chord, within 1.5, so
        // the closing chord is added. Where the first point is repeated the gap is 0 and adds
        // nothing.
        if (glm::length(first - last) <= 1.5 * longest)
            addStretch(last, first);
        const glm::vec3 c(length > 0.0 ? weighed / length : average);
        std::vector<double> distances;
        double mean = 0.0;
        // Distances are taken in all three dimensions, so points leaving the plane widen the
        // spread; the angles below use only x and y.
        for (const glm::vec3 &p : points) {
            distances.push_back(glm::length(p - c));
            mean += distances.back();
        }
        mean /= static_cast<double>(distances.size());
        double variance = 0.0;
        for (double d : distances)
            variance += (d - mean) * (d - mean);
        const double spread = std::sqrt(variance / static_cast<double>(distances.size()));
        // For a mean radius of 5 mm the standard deviation must stay below 0.025 mm. The negated
        // comparison also drops a radius of 0 or NaN before it is used as a divisor.
        if (!(mean > 0.0) || spread / mean >= kMaxCircleSpread)
            continue;
        float low = 0.0f, high = 0.0f;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const float angle = std::atan2(points[i].y - c.y, points[i].x - c.x);
            low = i == 0 ? angle : std::min(low, angle);
            high = i == 0 ? angle : std::max(high, angle);
        }
        if (!drawnCircle && high - low <= kMinCircleCoverage)
            continue;
        const double diameter = 2.0 * mean;
        // Compared with the diameter of the group's first member, which never moves, so a group
        // cannot drift: 5.00, 5.08 and 5.16 met in this order give one group of the first two and
        // another for 5.16. Another walk order can group them differently.
        const auto same = std::find_if(groups.begin(), groups.end(), [diameter](const auto &g) {
            return std::fabs(g.diameter - diameter) <= kSameDiameter;
        });
        if (same != groups.end())
            same->members.push_back(mesh);
        else
            groups.push_back({diameter, {mesh}});
    }
    // chosenHoleDiameter relies on this order: the first group it hits is the smallest.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return a.diameter < b.diameter; });
    return groups;
}

std::vector<ChoiceCandidates::SizeGroup> ChoiceCandidates::collectRectangleGroups() const
{
    std::map<SizeKey, SizeGroup> byKey;
    for (Mesh *mesh : candidateOutlines()) {
        std::vector<glm::dvec2> points = outlinePointsInOrigin(mesh);
        if (points.empty())
            continue;
        double shorter = 0.0, longer = 0.0;
        // Fills shorter and longer for an outline it accepts; the points are moved in because
        // nothing here needs them afterwards.
        if (!ControllerGeometry::rectangleSides(std::move(points), kRectangleTolerance, shorter,
                                                longer))
            continue;
        addToSizeGroup(byKey, mesh, shorter, longer);
    }
    return sortedGroups(std::move(byKey));
}

// Takes outlines of any shape, circles and rectangles too; buildChooseCandidates removes those
// already placed in a group of their own class.
std::vector<ChoiceCandidates::SizeGroup> ChoiceCandidates::collectBoundsGroups() const
{
    std::map<SizeKey, SizeGroup> byKey;
    AxisNodeMesh *node = m_controller.scene()->currentAxisNode();
    const glm::mat4 toNode = node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
    for (Mesh *mesh : candidateOutlines()) {
        mesh->updateBoundingBox();
        const Box3 box = mesh->worldBoundingBox();
        if (box.isEmpty())
            continue;
        const glm::vec3 low(toNode * glm::vec4(box.min, 1.0f));
        const glm::vec3 high(toNode * glm::vec4(box.max, 1.0f));
        // A frame turned by half a turn swaps the low and the high corner, so the differences are
        // taken without their sign.
        const double width = std::fabs(high.x - low.x), height = std::fabs(high.y - low.y);
        if (width < kMinBounds || height < kMinBounds)
            continue;
        addToSizeGroup(byKey, mesh, std::min(width, height), std::max(width, height));
    }
    return sortedGroups(std::move(byKey));
}

// Starts from a cleared state, so a rebuild keeps nothing of the previous choice. Only kind 1
// fills circleGroups; under kind 2 it stays empty and the hole queries find no holes.
void ChoiceCandidates::buildChooseCandidates(int kind)
{
    clearChooseCandidates();
    chooseCandidateKind = kind;
    if (kind == 1) {
        circleGroups = collectCircleGroups();
        for (const CircleGroup &group : circleGroups)
            candidateGroups.push_back(group.members);
    } else if (kind == 2) {
        // Outlines already in a circle or rectangle group. The bounds groups come last and take
        // only what is left; otherwise a circle of 10 mm would share a group with any other
        // outline whose box is 10 x 10.
        std::unordered_set<Mesh *> placed;
        for (const CircleGroup &group : collectCircleGroups()) {
            candidateGroups.push_back(group.members);
            placed.insert(group.members.begin(), group.members.end());
        }
        for (const SizeGroup &group : collectRectangleGroups()) {
            candidateGroups.push_back(group.members);
            placed.insert(group.members.begin(), group.members.end());
        }
        for (const SizeGroup &group : collectBoundsGroups()) {
            std::vector<Mesh *> rest;
            for (Mesh *mesh : group.members)
                if (!placed.count(mesh))
                    rest.push_back(mesh);
            // A bounds group whose members were all placed before is dropped, so no candidate
            // group is empty.
            if (!rest.empty())
                candidateGroups.push_back(rest);
        }
    }
    // Built last, when the positions are final. A mesh found in two groups keeps the position of
    // the later one.
    for (std::size_t g = 0; g < candidateGroups.size(); ++g)
        for (Mesh *mesh : candidateGroups[g])
            candidateGroupIndex[mesh->id] = g;
}

namespace {

std::unordered_set<std::string> asSet(const std::vector<std::string> &uuids)
{
    return std::unordered_set<std::string>(uuids.begin(), uuids.end());
}

} // namespace

double ChoiceCandidates::chosenHoleDiameter(const std::vector<std::string> &uuids) const
{
    const std::unordered_set<std::string> chosen = asSet(uuids);
    // Groups ascend by diameter, so the first hit can be returned at once.
    for (const CircleGroup &group : circleGroups)
        for (const Mesh *member : group.members)
            if (chosen.count(member->id))
                return group.diameter;
    return 0.0;
}

std::vector<double>
ChoiceCandidates::chosenHoleDiameters(const std::vector<std::string> &uuids) const
{
    const std::unordered_set<std::string> chosen = asSet(uuids);
    std::vector<double> diameters;
    for (const CircleGroup &group : circleGroups) {
        const bool picked = std::any_of(group.members.begin(), group.members.end(),
                                        [&chosen](const Mesh *m) { return chosen.count(m->id); });
        const bool known = std::any_of(diameters.begin(), diameters.end(), [&group](double d) {
            return std::fabs(d - group.diameter) < 0.001;
        });
        if (picked && !known)
            diameters.push_back(group.diameter);
    }
    std::sort(diameters.begin(), diameters.end());
    return diameters;
}

// Counts the chosen uuids found among the circles and compares with the number chosen: two holes
// among three uuids give 2 < 3, true. An empty choice gives false.
bool ChoiceCandidates::chosenIncludesNonHoles(const std::vector<std::string> &uuids) const
{
    const std::unordered_set<std::string> chosen = asSet(uuids);
    std::size_t holes = 0;
    for (const CircleGroup &group : circleGroups)
        for (const Mesh *member : group.members)
            holes += chosen.count(member->id);
    return holes < chosen.size();
}

// Drops z after the transformation and keeps repeated points. A null mesh or one without geometry
// gives no points, which the matchers answer with no match.
std::vector<glm::dvec2> ChoiceCandidates::outlinePointsInOrigin(Mesh *mesh) const
{
    std::vector<glm::dvec2> points;
    if (!mesh || !mesh->geometry)
        return points;
    refreshWorldMatrices(mesh);
    AxisNodeMesh *node = m_controller.scene()->currentAxisNode();
    const glm::mat4 toFrame =
        (node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f)) * mesh->worldMatrix;
    for (const glm::vec3 &p : mesh->geometry->position.values) {
        const glm::vec4 q = toFrame * glm::vec4(p, 1.0f);
        points.emplace_back(q.x, q.y);
    }
    return points;
}

// The centre is the plain mean of the points, not the length-weighted one of collectCircleGroups.
// The mean radius is reported in a even when the outline does not match.
ChoiceCandidates::OutlineMatch ChoiceCandidates::matchCircleOutline(Mesh *mesh) const
{
    const std::vector<glm::dvec2> points = outlinePointsInOrigin(mesh);
    if (points.empty())
        return {};
    glm::dvec2 centre(0.0);
    for (const glm::dvec2 &p : points)
        centre += p;
    centre /= static_cast<double>(points.size());
    double radius = 0.0;
    for (const glm::dvec2 &p : points)
        radius += glm::length(p - centre);
    radius /= static_cast<double>(points.size());
    OutlineMatch match;
    match.a = radius;
    // The allowance grows with the size: 0.06 mm at a radius of 1 mm, 0.51 mm at 10 mm. The fixed
    // part keeps rounding from failing very small circles.
    match.matches = std::all_of(points.begin(), points.end(), [&](const glm::dvec2 &p) {
        return std::fabs(glm::length(p - centre) - radius) <= 0.05 * radius + 0.01;
    });
    return match;
}

ChoiceCandidates::OutlineMatch ChoiceCandidates::matchRectangleOutline(Mesh *mesh) const
{
    std::vector<glm::dvec2> points = outlinePointsInOrigin(mesh);
    if (points.empty())
        return {};
    // Sorting puts repeated points, such as a closing point equal to the first, next to each
    // other, so comparing with the last one taken is enough to drop them.
    std::sort(points.begin(), points.end(), ControllerGeometry::lessXYTolerant);
    std::vector<glm::dvec2> taken;
    for (const glm::dvec2 &p : points)
        if (taken.empty() || glm::length(p - taken.back()) > kThin)
            taken.push_back(p);
    std::sort(taken.begin(), taken.end(), ControllerGeometry::lessXYTolerant);
    const std::vector<glm::dvec2> hull = ControllerGeometry::convexHull2D(taken, kThin);
    if (hull.size() != 4)
        return {};
    double side[4];
    // Side i runs from corner i to the next one round, so 0 and 2 are opposite, and so are 1 and
    // 3.
    for (int i = 0; i < 4; ++i)
        side[i] = glm::length(hull[(i + 1) % 4] - hull[i]);
    if (std::fabs(side[0] - side[2]) > kSideTolerance ||
        std::fabs(side[1] - side[3]) > kSideTolerance)
        return {};
    // Equal opposite sides alone would let a parallelogram through, so each corner is checked too;
    // corner + 3 modulo 4 is the corner before it.
    for (int corner : {1, 2, 3, 0}) {
        const glm::dvec2 in = hull[corner] - hull[(corner + 3) % 4];
        const glm::dvec2 out = hull[(corner + 1) % 4] - hull[corner];
        if (std::fabs(glm::dot(in, out)) > glm::length(in) * kSquareCosine * glm::length(out))
            return {};
    }
    OutlineMatch match;
    match.matches = true;
    // Each side is the mean of an opposite pair, in hull order: a is not necessarily the longer
    // one.
    match.a = (side[0] + side[2]) / 2.0;
    match.b = (side[1] + side[3]) / 2.0;
    return match;
}

// The circle test goes first and wins when both would match. A null mesh or an outline without
// points ends up as 2.
int ChoiceCandidates::classifyOutline(Mesh *mesh) const
{
    if (matchCircleOutline(mesh).matches)
        return 0;
    return matchRectangleOutline(mesh).matches ? 1 : 2;
}

std::optional<glm::dvec2> ChoiceCandidates::boundsRectangleSize(const glm::mat4 &frame,
                                                                Mesh *mesh) const
{
    if (!mesh)
        return std::nullopt;
    mesh->updateBoundingBox();
    const Box3 box = mesh->worldBoundingBox();
    if (box.isEmpty())
        return std::nullopt;
    const glm::vec4 low = frame * glm::vec4(box.min, 1.0f);
    const glm::vec4 high = frame * glm::vec4(box.max, 1.0f);
    // A shift in the frame cancels out in these differences; only its rotation and scale affect
    // the size.
    const double width = high.x - low.x, height = high.y - low.y;
    if (width < 0.001 || height < 0.001)
        return std::nullopt;
    return glm::dvec2(width, height);
}

// Collects the groups afresh, so the answer does not depend on the running choice.
// matchCircleOutline tolerates more than collectCircleGroups does: an outline it takes for a
// circle may be in no circle group, and then the answer stays empty without trying the other
// classes.
ChoiceCandidates::SimilarOutlines ChoiceCandidates::similarOutlineGroup(Mesh *mesh) const
{
    SimilarOutlines answer;
    if (!mesh)
        return answer;
    auto holds = [mesh](const std::vector<Mesh *> &members) {
        return std::find(members.begin(), members.end(), mesh) != members.end();
    };
    // Only the collection the outline's own class points to is searched.
    if (matchCircleOutline(mesh).matches) {
        for (const CircleGroup &group : collectCircleGroups())
            if (holds(group.members))
                return {group.members, group.diameter / 2.0, group.diameter / 2.0, 0};
    } else if (matchRectangleOutline(mesh).matches) {
        for (const SizeGroup &group : collectRectangleGroups())
            if (holds(group.members))
                return {group.members, group.longer, group.shorter, 1};
    } else {
        for (const SizeGroup &group : collectBoundsGroups())
            if (holds(group.members))
                return {group.members, group.longer, group.shorter, 2};
    }
    return answer;
}
