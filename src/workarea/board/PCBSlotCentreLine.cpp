/*
 * Derives the centre line of a straight slot from the mesh of its outline and adds it to the scene
 * as a hidden, unpickable line. The outline's points give a main axis and a half width, and every
 * point is checked against the resulting segment before a mesh is made. The line's id is the
 * outline's id behind a fixed mark, so the parser can get back to the outline and a rebuild can
 * find and replace the earlier line.
 */
#include "internal/PCBSlotCentreLine.h"

#include <render/primitives/LineGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicLineMaterial.h>
#include <render/scene/Scene.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char *const kSlotIdMark = "pcb-slot:";

// A slot's outline has a few hundred points; more is some other shape.
constexpr std::size_t kMostSlotPoints = 20000;
// Off the ideal outline by more than arcs' chords and the file's rounding: no straight slot.
constexpr double kSlotShapeTolerance = 0.005;
constexpr double kSlotWidthTolerance = 0.05;

// The projection is clamped to the segment, so a point past an end is measured to that end; this
// is what lets the round caps of a slot pass. With a equal to b it is the plain distance to a.
double distanceToSegment(const glm::dvec2 &p, const glm::dvec2 &a, const glm::dvec2 &b)
{
    const glm::dvec2 d = b - a;
    const double length2 = glm::dot(d, d);
    const double t = length2 > 0.0 ? std::clamp(glm::dot(p - a, d) / length2, 0.0, 1.0) : 0.0;
    return glm::length(a + d * t - p);
}

} // namespace

// The bare mark with nothing behind it is refused, and on false loopId is left as it was.
bool parsePcbSlotCentreId(const std::string &id, std::string &loopId)
{
    const std::size_t head = std::strlen(kSlotIdMark);
    if (id.rfind(kSlotIdMark, 0) != 0 || id.size() <= head)
        return false;
    loopId = id.substr(head);
    return true;
}

std::string pcbSlotCentreLineMesh(const std::string &loopId, double width, Scene *scene)
{
    const Mesh *loop = scene ? scene->findMeshRecursive(loopId) : nullptr;
    if (!loop || !loop->geometry)
        return {};
    const std::vector<glm::vec3> &values = loop->geometry->position.values;
    // Only every second value is read below: 6 values give 3 points, and the cap is doubled to
    // match.
    if (values.size() < 6 || values.size() > 2 * kMostSlotPoints)
        return {};
    std::vector<glm::dvec2> points;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
        points.emplace_back(values[i].x, values[i].y);
    // The slot's axis: the main axis of its points (the shape is symmetric about it).
    glm::dvec2 centre(0.0);
    for (const glm::dvec2 &p : points)
        centre += p;
    centre /= double(points.size());
    double xx = 0.0, xy = 0.0, yy = 0.0;
    for (const glm::dvec2 &p : points) {
        const glm::dvec2 d = p - centre;
        xx += d.x * d.x;
        xy += d.x * d.y;
        yy += d.y * d.y;
    }
    // With xy = 0, xx = 10 and yy = 1 give an angle of 0, along x; swapped, they give pi / 2,
    // along y.
    const double angle = 0.5 * std::atan2(2.0 * xy, xx - yy);
    const glm::dvec2 along(std::cos(angle), std::sin(angle));
    const glm::dvec2 across(-along.y, along.x);
    double low = 0.0, high = 0.0, half = 0.0;
    for (const glm::dvec2 &p : points) {
        low = std::min(low, glm::dot(p - centre, along));
        high = std::max(high, glm::dot(p - centre, along));
        half = std::max(half, std::fabs(glm::dot(p - centre, across)));
    }
    // A 10 by 2 slot has low = -5, high = 5 and half = 1, so its line runs from -4 to 4. A width
    // of 0 or less skips the width check.
    if (!(half > 0.0) || 2.0 * half > high - low + kSlotShapeTolerance ||
        (width > 0.0 && std::fabs(2.0 * half - width) > kSlotWidthTolerance))
        return {};
    // Every point half the width off the centre line, or the loop is some other shape.
    const glm::dvec2 a = centre + along * (low + half);
    const glm::dvec2 b = centre + along * (high - half);
    for (const glm::dvec2 &p : points)
        if (std::fabs(distanceToSegment(p, a, b) - half) > kSlotShapeTolerance)
            return {};
    const float z = values.front().z;
    auto *geometry = new LineGeometry;
    geometry->position.setData(std::vector<glm::vec3>{glm::vec3(float(a.x), float(a.y), z),
                                                      glm::vec3(float(b.x), float(b.y), z)});
    auto *mesh =
        new Mesh(geometry, new MeshBasicLineMaterial(glm::vec3(0.1f, 0.6f, 1.0f)), MeshKind::Shape);
    mesh->id = kSlotIdMark + loopId;
    mesh->name = loop->name;
    mesh->pickable = false;
    mesh->setVisible(false);
    // Removed before the new line is added, so two meshes never share the id.
    if (Mesh *stale = scene->findMeshRecursive(mesh->id))
        scene->removeMesh(stale);
    const std::string id = mesh->id;
    // A mesh the scene refuses still belongs to this function.
    if (!scene->addUnsaved(mesh)) {
        delete mesh;
        return {};
    }
    return id;
}
