#include "HoleFeatures.h"

#include "FeatureQueries.h"

#include <render/primitives/Mesh.h>
#include <toolpath/fitting/CircleFit.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace toolpath {

std::vector<HoleFeature> HoleFeatureSource::holeFeatureList(const std::vector<Mesh *> &meshes) const
{
    std::vector<HoleFeature> features;
    for (Mesh *mesh : meshes) {
        if (!mesh || mesh->kind != MeshKind::FaceSelectable)
            continue;
        std::set<std::int32_t> selected;
        for (int id : mesh->selectedFaces)
            if (id > 0)
                selected.insert(id);
        if (mesh->pickedFace > 0)
            selected.insert(mesh->pickedFace);
        const std::vector<std::int32_t> ids(selected.begin(), selected.end());
        for (std::vector<std::int32_t> &piece : connectedFacePieces(ids, ids, mesh->faceAdjacency)) {
            HoleFeature feature;
            feature.mesh = mesh;
            feature.faceIds = std::move(piece);
            features.push_back(std::move(feature));
        }
    }
    return features;
}

std::vector<SolidFaceRecord> HoleFeatureSource::faceRecords(const Mesh &) const
{
    return {};
}

bool classifyByFaceRecords(const std::vector<std::int32_t> &faceIds,
                           const std::vector<SolidFaceRecord> &records,
                           const glm::dmat3 &axisToWork, bool &internal)
{
    if (faceIds.empty())
        return false;
    const double maxTilt = std::cos(glm::radians(1.0));
    bool first = true;
    bool side = false;
    for (std::int32_t id : faceIds) {
        const auto record = std::find_if(records.begin(), records.end(),
                                         [id](const SolidFaceRecord &r) { return r.faceId == id; });
        if (record == records.end())
            return false;
        const bool shape = record->surfaceType == 1 ||
                           (record->surfaceType == 3 && record->halfAngle < glm::radians(1.0));
        const glm::dvec3 axis = axisToWork * record->axis;
        const double length = glm::length(axis);
        if (!shape || record->reserved != 0 || !std::isfinite(record->radius) ||
            record->radius <= 0.01 || !(length >= 1e-6 && length <= 1e6) ||
            !(std::abs(axis.z) / length >= maxTilt))
            return false;
        if (!first && record->internal != side)
            return false;
        side = record->internal;
        first = false;
    }
    internal = side;
    return true;
}

namespace {

// Distinct values of one coordinate, counted after sorting: no quadratic scan.
std::size_t distinctCount(const std::vector<glm::dvec3> &points, int axis)
{
    std::vector<double> values;
    values.reserve(points.size());
    for (const glm::dvec3 &p : points)
        values.push_back(p[axis]);
    std::sort(values.begin(), values.end());
    return std::size_t(std::unique(values.begin(), values.end()) - values.begin());
}

// Beyond this many points the farthest pair would cost too much; the x-z box stands in.
constexpr std::size_t kMaxPairPoints = 1000;

} // namespace

bool wallAxisAlongY(const std::vector<glm::dvec3> &points)
{
    const std::size_t ys = distinctCount(points, 1);
    return ys == 2 && distinctCount(points, 2) >= 3 * ys;
}

bool sideWallCircle(const std::vector<glm::dvec3> &points, double meshCentreY, glm::dvec3 &centre,
                    double &diameter)
{
    if (points.empty())
        return false;
    glm::dvec3 fitted;
    double radius = 0.0;
    if (PointCloud3f::fitCircleAboutAxis(points, glm::dvec3(0.0, 1.0, 0.0), fitted, radius)) {
        centre = glm::dvec3(fitted.x, meshCentreY, fitted.z);
        diameter = radius * 2.0;
        return true;
    }
    glm::dvec2 from(points.front().x, points.front().z), to = from;
    if (points.size() <= kMaxPairPoints) {
        double farthest = -1.0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (std::size_t j = i + 1; j < points.size(); ++j) {
                const glm::dvec2 a(points[i].x, points[i].z), b(points[j].x, points[j].z);
                const double d = glm::distance(a, b);
                if (d > farthest) {
                    farthest = d;
                    from = a;
                    to = b;
                }
            }
        }
    } else {
        for (const glm::dvec3 &p : points) {
            from = glm::min(from, glm::dvec2(p.x, p.z));
            to = glm::max(to, glm::dvec2(p.x, p.z));
        }
        const glm::dvec2 middle = (from + to) * 0.5;
        const double half = std::max(to.x - from.x, to.y - from.y) * 0.5;
        from = middle - glm::dvec2(half, 0.0);
        to = middle + glm::dvec2(half, 0.0);
    }
    const glm::dvec2 middle = (from + to) * 0.5;
    centre = glm::dvec3(middle.x, meshCentreY, middle.y);
    diameter = glm::distance(from, to);
    return std::isfinite(centre.x) && std::isfinite(centre.z) && std::isfinite(diameter);
}

} // namespace toolpath
