#include "internal/OutlineProbes.h"

#include <geometry/FlaggedContour.h>
#include <geometry/mesh/ContourSampling.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <toolpath/heightmap/FBVH.h>

#include <glm/matrix.hpp>

#include <cmath>

namespace preview {

namespace {

constexpr double kFineStep = 0.05;
constexpr int kCoarseSteps = 5;

glm::mat4 axisTransform(Scene &scene)
{
    AxisNodeMesh *node = scene.currentAxisNode();
    if (!node)
        return glm::mat4(1.0f);
    refreshWorldMatrices(node);
    return node->worldMatrix;
}

} // namespace

std::vector<glm::vec4> raiseToPartSurface(const fbvh::FBVH &generator,
                                          std::vector<glm::vec4> points)
{
    const fbvh::TriangleBvh &bvh = generator.triangleBvh();
    if (generator.triangles.empty() || !bvh.nodes)
        return points;
    // From above the part's highest point: the first hit is the top surface.
    const float top = bvh.nodes[0].box().max.z + 1.0f;
    for (glm::vec4 &p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        fbvh::Ray ray({p.x, p.y, top}, {0.0f, 0.0f, -1.0f}, 0.0f, 3.4028235e38f);
        const fbvh::RayHit hit = generator.intersectClosest(ray);
        if (hit.present)
            p.z = std::max(p.z, top - hit.t);
    }
    return points;
}

std::vector<glm::vec4> offsetOutlineAtHeight(Scene &scene, const std::vector<glm::dvec2> &outline,
                                             bool inward, double height, double distance)
{
    const std::vector<glm::dvec2> normals = polygonVertexNormals(outline, !inward);
    if (normals.empty())
        return {};
    const glm::mat4 transform = axisTransform(scene);
    const std::vector<std::vector<glm::vec4>> rays =
        sampleAlongNormals(outline, normals, distance, kFineStep, glm::inverse(transform));
    std::vector<glm::vec4> out;
    out.reserve(rays.size());
    for (const std::vector<glm::vec4> &ray : rays) {
        if (ray.empty())
            continue;
        const glm::vec4 &last = ray.back();
        const glm::vec4 mapped = transform * glm::vec4(last.x, last.y, float(height), 1.0f);
        out.emplace_back(mapped.x, mapped.y, mapped.z, last.w);
    }
    return out;
}

std::vector<glm::vec4> probeSurfaceOutline(Scene &scene, const fbvh::FBVH &generator,
                                           const Mesh *lineMesh, bool inward, double height,
                                           double distance)
{
    if (!lineMesh || !lineMesh->geometry || !(distance > 0.0) || !std::isfinite(distance))
        return {};
    std::vector<glm::dvec2> positions;
    for (const glm::vec3 &p : lineMesh->geometry->position.values)
        positions.emplace_back(p.x, p.y);
    // Segment pairs repeat every inner point; a closed outline also repeats its start.
    std::vector<glm::dvec2> outline = FlaggedContour(positions).points;
    if (outline.size() > 1 && outline.back() == outline.front())
        outline.pop_back();
    const std::vector<glm::dvec2> normals = polygonVertexNormals(outline, !inward);
    if (normals.empty())
        return {};
    const glm::mat4 toFrame = glm::inverse(axisTransform(scene));
    const float level = float(height);

    // Coarse: where along each ray the surface has first dropped to the level.
    std::vector<glm::dvec2> pairs;
    pairs.reserve(2 * outline.size());
    for (const std::vector<glm::vec4> &coarse : sampleAlongNormals(
             outline, normals, distance, distance / kCoarseSteps, toFrame)) {
        if (coarse.empty())
            continue;
        const std::vector<glm::vec4> raised = raiseToPartSurface(generator, coarse);
        const glm::dvec2 end(raised.back().x, raised.back().y);
        glm::dvec2 from = end;
        for (const glm::vec4 &p : raised) {
            if (p.z <= level) {
                from = glm::dvec2(p.x, p.y);
                break;
            }
        }
        pairs.push_back(from);
        pairs.push_back(end);
    }

    // Fine: the first sample from there on at or below the level.
    std::vector<glm::vec4> out;
    out.reserve(pairs.size() / 2);
    for (const std::vector<glm::vec4> &fine : sampleSegments(pairs)) {
        if (fine.empty())
            continue;
        const std::vector<glm::vec4> raised = raiseToPartSurface(generator, fine);
        glm::vec4 kept = raised.back();
        for (const glm::vec4 &p : raised) {
            if (p.z <= level) {
                kept = glm::vec4(p.x, p.y, level, p.w);
                break;
            }
        }
        out.push_back(kept);
    }
    return out;
}

} // namespace preview
