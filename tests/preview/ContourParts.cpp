/*
 * Builds the plates and frames the contour tests work on and measures the outlines they get back.
 * A plate is split into a grid along its own edges and the hole edges, and each cell outside the
 * holes gets two triangles per side wanted. The outline readers take line geometry as vertex pairs
 * and reduce it to a loop of points, which the area and perimeter functions close themselves.
 */
#include "ContourParts.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace preview::test {

namespace {

std::vector<double> sortedUnique(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Only exactly equal values merge, so two holes sharing an edge add one grid line and no empty
    // cell.
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

std::unique_ptr<Mesh> makePlate(double width, double depth, double thickness,
                                const std::vector<HoleRect> &holes, double z0, int kind,
                                bool withTop)
{
    std::vector<double> xs{0.0, width}, ys{0.0, depth};
    for (const HoleRect &h : holes) {
        xs.insert(xs.end(), {h.x0, h.x1});
        ys.insert(ys.end(), {h.y0, h.y1});
    }
    // A plate 10 wide with a hole from 2 to 4 gives xs 0, 2, 4, 10. Hole edges must lie within the
    // plate, as they would otherwise widen the grid.
    xs = sortedUnique(xs);
    ys = sortedUnique(ys);
    const std::size_t nx = xs.size(), ny = ys.size();
    std::vector<glm::vec3> positions;
    for (double z : {z0, z0 + thickness})
        for (std::size_t j = 0; j < ny; ++j)
            for (std::size_t i = 0; i < nx; ++i)
                positions.emplace_back(xs[i], ys[j], z);
    auto at = [&](std::size_t i, std::size_t j, bool top) {
        // The lower layer is stored first, row by row along x: on a 4 by 4 grid, vertex (1, 2) is
        // 9 below and 25 above.
        return static_cast<std::uint32_t>((top ? nx * ny : 0) + j * nx + i);
    };
    std::vector<std::uint32_t> indices;
    for (std::size_t j = 0; j + 1 < ny; ++j)
        for (std::size_t i = 0; i + 1 < nx; ++i) {
            // No hole edge runs through a cell, so its centre decides for the whole cell.
            const double cx = 0.5 * (xs[i] + xs[i + 1]), cy = 0.5 * (ys[j] + ys[j + 1]);
            const bool inHole = std::any_of(holes.begin(), holes.end(), [&](const HoleRect &h) {
                return cx > h.x0 && cx < h.x1 && cy > h.y0 && cy < h.y1;
            });
            if (inHole)
                continue;
            if (withTop)
                indices.insert(indices.end(),
                               {at(i, j, true), at(i + 1, j, true), at(i + 1, j + 1, true),
                                at(i, j, true), at(i + 1, j + 1, true), at(i, j + 1, true)});
            indices.insert(indices.end(),
                           {at(i, j, false), at(i + 1, j + 1, false), at(i + 1, j, false),
                            at(i, j, false), at(i, j + 1, false), at(i + 1, j + 1, false)});
        }
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->indices.setData(indices);
    return std::make_unique<Mesh>(geometry, nullptr, kind);
}

} // namespace

std::unique_ptr<Mesh> platePart(double width, double depth, double thickness,
                                const std::vector<HoleRect> &holes, double z0, int kind)
{
    return makePlate(width, depth, thickness, holes, z0, kind, true);
}

std::unique_ptr<Mesh> bottomOnlyPlate(double width, double depth, double z0)
{
    // With no thickness both vertex layers lie at z0, and the indices use only the lower one.
    return makePlate(width, depth, 0.0, {}, z0, 1, false);
}

std::vector<NamedFrame> testFrames()
{
    const float quarter = glm::quarter_pi<float>();
    const glm::mat4 one(1.0f);
    // Each matrix turns a point about the local origin first and then moves it: "flipped" takes
    // (0, 0, 1) to (10, 20, 29).
    return {
        {"identity", one},
        {"turned 45 about z",
         glm::rotate(glm::translate(one, glm::vec3(40, -25, 7)), quarter, glm::vec3(0, 0, 1))},
        {"tilted 45 about x",
         glm::rotate(glm::translate(one, glm::vec3(-5, 3, 12)), quarter, glm::vec3(1, 0, 0))},
        {"flipped", glm::rotate(glm::translate(one, glm::vec3(10, 20, 30)), glm::pi<float>(),
                                glm::vec3(1, 0, 0))},
    };
}

AxisNodeMesh *addFrameNode(Scene &scene, const glm::mat4 &matrix)
{
    const std::string id = scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, "");
    scene.setCurrentAxisNode(id);
    AxisNodeMesh *node = scene.findAxisNodeMesh(id);
    if (node) {
        node->setMatrix(matrix, true);
        node->updateMatrixWorld();
    }
    return node;
}

std::vector<glm::dvec2> drawnOutline(const Mesh &mesh)
{
    std::vector<glm::dvec2> out;
    if (!mesh.geometry)
        return out;
    const std::vector<glm::vec3> &p = mesh.geometry->position.values;
    // Four closed segments hold eight vertices and give four points. This relies on each segment
    // starting where the one before ended; an odd last vertex is dropped.
    for (std::size_t i = 0; i + 1 < p.size(); i += 2)
        out.emplace_back(p[i].x, p[i].y);
    return out;
}

float drawnHeight(const Mesh &mesh)
{
    // NaN compares unequal to any height, so a mesh without vertices cannot pass for one at zero.
    return mesh.geometry && !mesh.geometry->position.values.empty()
               ? mesh.geometry->position.values.front().z
               : NAN;
}

double signedArea(const std::vector<glm::dvec2> &outline)
{
    double a = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::dvec2 &p = outline[i];
        // The wrap adds the closing edge. The corners (0,0), (2,0), (2,1), (0,1) sum to 4, giving
        // area 2; reversed they give -2.
        const glm::dvec2 &q = outline[(i + 1) % outline.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return 0.5 * a;
}

double perimeter(const std::vector<glm::dvec2> &outline)
{
    double length = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i)
        length += glm::length(outline[(i + 1) % outline.size()] - outline[i]);
    return length;
}

} // namespace preview::test
