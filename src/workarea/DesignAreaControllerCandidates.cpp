// Candidate groups of a 2D choice: outlines that belong together (circles of one diameter,
// rectangles of one size, other outlines of one bounding size), so that one pick can stand
// for all of them.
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

constexpr std::size_t kMinCirclePoints = 20;
constexpr double kMaxCircleSpread = 0.005; // standard deviation / mean radius
constexpr double kMinCircleCoverage = 6.0; // radians
constexpr double kSameDiameter = 0.1;
constexpr double kRectangleTolerance = 0.05;
constexpr double kMinBounds = 0.1;
// The area factor of a size group's key: the largest double below 100.
constexpr double kAreaKeyFactor = 99.99999999999999;

using SizeKey = std::array<long long, 3>;

SizeKey sizeKey(double shorter, double longer)
{
    return {std::llround(shorter * 10.0), std::llround(longer * 10.0),
            std::llround(shorter * longer * kAreaKeyFactor)};
}

std::vector<DesignAreaController::SizeGroup>
sortedGroups(std::map<SizeKey, DesignAreaController::SizeGroup> byKey)
{
    std::vector<DesignAreaController::SizeGroup> groups;
    for (auto &entry : byKey)
        groups.push_back(std::move(entry.second));
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return a.shorter < b.shorter; });
    return groups;
}

void addToSizeGroup(std::map<SizeKey, DesignAreaController::SizeGroup> &byKey, Mesh *mesh,
                    double shorter, double longer)
{
    auto &group = byKey[sizeKey(shorter, longer)];
    if (group.members.empty()) {
        group.shorter = shorter;
        group.longer = longer;
    }
    group.members.push_back(mesh);
}

} // namespace

std::vector<Mesh *> DesignAreaController::candidateOutlines() const
{
    std::vector<Mesh *> walked;
    for (const MeshRef &top : m_scene->layers[SceneLayer::Coordinate])
        if (top)
            top->traverse(SceneWalks::collectVisibleOutlines(walked));
    std::vector<Mesh *> outlines;
    for (Mesh *mesh : walked)
        if (mesh->kind == MeshKind::Shape)
            outlines.push_back(mesh);
    return outlines;
}

std::vector<DesignAreaController::CircleGroup> DesignAreaController::collectCircleGroups() const
{
    std::vector<CircleGroup> groups;
    AxisNodeMesh *node = m_scene->currentAxisNode();
    const glm::mat4 toNode = node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
    for (Mesh *mesh : candidateOutlines()) {
        const std::vector<glm::vec3> &positions = mesh->geometry->position.values;
        // A drawing's circle is a hole however few chords its small radius got: its points all
        // lie on it, they need not fill a turn.
        const bool drawnCircle = dynamic_cast<const CircleGeometry *>(mesh->geometry) != nullptr;
        if (positions.empty() || (!drawnCircle && positions.size() < kMinCirclePoints))
            continue;
        refreshWorldMatrices(mesh);
        const glm::mat4 toFrame = toNode * mesh->worldMatrix;
        std::vector<glm::vec3> points;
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
        const auto addStretch = [&](const glm::dvec3 &a, const glm::dvec3 &b) {
            const double l = glm::length(b - a);
            weighed += 0.5 * l * (a + b);
            length += l;
            longest = std::max(longest, l);
        };
        for (std::size_t i = 1; i < points.size(); ++i)
            addStretch(points[i - 1], points[i]);
        const glm::dvec3 last(points.back()), first(points.front());
        if (glm::length(first - last) <= 1.5 * longest)
            addStretch(last, first);
        const glm::vec3 c(length > 0.0 ? weighed / length : average);
        std::vector<double> distances;
        double mean = 0.0;
        for (const glm::vec3 &p : points) {
            distances.push_back(glm::length(p - c));
            mean += distances.back();
        }
        mean /= static_cast<double>(distances.size());
        double variance = 0.0;
        for (double d : distances)
            variance += (d - mean) * (d - mean);
        const double spread = std::sqrt(variance / static_cast<double>(distances.size()));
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
        const auto same = std::find_if(groups.begin(), groups.end(), [diameter](const auto &g) {
            return std::fabs(g.diameter - diameter) <= kSameDiameter;
        });
        if (same != groups.end())
            same->members.push_back(mesh);
        else
            groups.push_back({diameter, {mesh}});
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return a.diameter < b.diameter; });
    return groups;
}

std::vector<DesignAreaController::SizeGroup> DesignAreaController::collectRectangleGroups() const
{
    std::map<SizeKey, SizeGroup> byKey;
    for (Mesh *mesh : candidateOutlines()) {
        std::vector<glm::dvec2> points = outlinePointsInOrigin(mesh);
        if (points.empty())
            continue;
        double shorter = 0.0, longer = 0.0;
        if (!ControllerGeometry::rectangleSides(std::move(points), kRectangleTolerance, shorter,
                                                longer))
            continue;
        addToSizeGroup(byKey, mesh, shorter, longer);
    }
    return sortedGroups(std::move(byKey));
}

std::vector<DesignAreaController::SizeGroup> DesignAreaController::collectBoundsGroups() const
{
    std::map<SizeKey, SizeGroup> byKey;
    AxisNodeMesh *node = m_scene->currentAxisNode();
    const glm::mat4 toNode = node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
    for (Mesh *mesh : candidateOutlines()) {
        mesh->updateBoundingBox();
        const Box3 box = mesh->worldBoundingBox();
        if (box.isEmpty())
            continue;
        const glm::vec3 low(toNode * glm::vec4(box.min, 1.0f));
        const glm::vec3 high(toNode * glm::vec4(box.max, 1.0f));
        const double width = std::fabs(high.x - low.x), height = std::fabs(high.y - low.y);
        if (width < kMinBounds || height < kMinBounds)
            continue;
        addToSizeGroup(byKey, mesh, std::min(width, height), std::max(width, height));
    }
    return sortedGroups(std::move(byKey));
}

void DesignAreaController::buildChooseCandidates(int kind)
{
    clearChooseCandidates();
    chooseCandidateKind = kind;
    if (kind == 1) {
        circleGroups = collectCircleGroups();
        for (const CircleGroup &group : circleGroups)
            candidateGroups.push_back(group.members);
    } else if (kind == 2) {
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
            if (!rest.empty())
                candidateGroups.push_back(rest);
        }
    }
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

double DesignAreaController::chosenHoleDiameter(const std::vector<std::string> &uuids) const
{
    const std::unordered_set<std::string> chosen = asSet(uuids);
    for (const CircleGroup &group : circleGroups)
        for (const Mesh *member : group.members)
            if (chosen.count(member->id))
                return group.diameter;
    return 0.0;
}

std::vector<double>
DesignAreaController::chosenHoleDiameters(const std::vector<std::string> &uuids) const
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

bool DesignAreaController::chosenIncludesNonHoles(const std::vector<std::string> &uuids) const
{
    const std::unordered_set<std::string> chosen = asSet(uuids);
    std::size_t holes = 0;
    for (const CircleGroup &group : circleGroups)
        for (const Mesh *member : group.members)
            holes += chosen.count(member->id);
    return holes < chosen.size();
}
