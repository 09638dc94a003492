#pragma once

// Drawings and models the tool-fit analyses are tried on: rectangles and circles as paths,
// prisms (an outline extruded along z) as triangle meshes, and slices of real models from
// tests/data and the Debian package occt-misc when present.

#include "MeshFixtures.h"

#include <geometry/ClipTypes.h>
#include <geometry/mesh/MeshData.h>
#include <geometry/mesh/MeshSlicer.h>

#include <support/TestData.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace analysisfixtures {

inline Clip::PathD rectangle(double x, double y, double w, double h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

inline Clip::PathD circle(double cx, double cy, double r, int segments)
{
    Clip::PathD path;
    for (int i = 0; i < segments; ++i) {
        const double a = 2.0 * M_PI * i / segments;
        path.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return path;
}

// A counter-clockwise w x h rectangle whose corners are arcs of radius r sampled with
// perArc chords each, and whose straight sides are cut every `side` mm (0: not cut).
inline Clip::PathD roundedRectangle(double x, double y, double w, double h, double r, int perArc,
                                    double side = 0.0)
{
    Clip::PathD path;
    const double cx[4] = {x + w - r, x + w - r, x + r, x + r};
    const double cy[4] = {y + r, y + h - r, y + h - r, y + r};
    const double startAngle[4] = {-M_PI / 2, 0.0, M_PI / 2, M_PI};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= perArc; ++i) {
            const double a = startAngle[corner] + (M_PI / 2) * i / perArc;
            path.push_back({cx[corner] + r * std::cos(a), cy[corner] + r * std::sin(a)});
        }
        if (side <= 0.0)
            continue;
        // The straight side from this corner's last point to the next corner's first one.
        const Clip::PointD from = path.back();
        const int next = (corner + 1) % 4;
        const double a = startAngle[next];
        const Clip::PointD to{cx[next] + r * std::cos(a), cy[next] + r * std::sin(a)};
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        const int pieces = static_cast<int>(std::ceil(length / side));
        for (int k = 1; k < pieces; ++k)
            path.push_back(
                {from.x + (to.x - from.x) * k / pieces, from.y + (to.y - from.y) * k / pieces});
    }
    return path;
}

// The outline (counter-clockwise, convex around its centroid) extruded from z0 to z1: one
// quad per outline edge and fans to the centroid as bottom and top.
inline MeshData prism(const Clip::PathD &outline, float z0, float z1)
{
    MeshData mesh;
    const auto n = static_cast<std::uint32_t>(outline.size());
    double sx = 0.0, sy = 0.0;
    for (const Clip::PointD &p : outline) {
        sx += p.x;
        sy += p.y;
    }
    for (const Clip::PointD &p : outline)
        mesh.positions.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), z0);
    for (const Clip::PointD &p : outline)
        mesh.positions.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), z1);
    const std::uint32_t bottom = 2 * n, top = 2 * n + 1;
    mesh.positions.emplace_back(static_cast<float>(sx / n), static_cast<float>(sy / n), z0);
    mesh.positions.emplace_back(static_cast<float>(sx / n), static_cast<float>(sy / n), z1);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % n;
        mesh.indices.insert(mesh.indices.end(), {i, j, n + j, i, n + j, n + i});
        mesh.indices.insert(mesh.indices.end(), {bottom, j, i});
        mesh.indices.insert(mesh.indices.end(), {top, n + i, n + j});
    }
    return mesh;
}

// Real models: the repository's block and, when installed, two parts of occt-misc.
inline std::vector<MeshData> realModels()
{
    const QString paths[] = {
        fenrik::test::testDataPath("render/step_block.stl"),
        QStringLiteral("/usr/share/opencascade/data/stl/bearing.stl"),
        QStringLiteral("/usr/share/opencascade/data/stl/head.stl"),
    };
    std::vector<MeshData> models;
    for (const QString &path : paths) {
        MeshData mesh = fenrik::test::systemStl(path);
        if (!mesh.positions.empty())
            models.push_back(std::move(mesh));
    }
    return models;
}

// The closed contours of a few horizontal slices of each real model, as flat drawings.
inline std::vector<Clip::PathsD> realSliceDrawings()
{
    std::vector<Clip::PathsD> drawings;
    for (const MeshData &model : realModels()) {
        MeshSlicer slicer;
        slicer.setTargetMesh(SliceMesh{&model, glm::mat4(1.0f), 0});
        float low = model.positions.front().z, high = low;
        for (const glm::vec3 &p : model.positions) {
            low = std::min(low, p.z);
            high = std::max(high, p.z);
        }
        slicer.sliceAtPlanes({low + (high - low) * 0.3f, low + (high - low) * 0.61f},
                             glm::vec3(0.0f, 0.0f, 1.0f));
        for (const auto &plane : slicer.planePolygons()) {
            Clip::PathsD drawing;
            for (const SlicePolygon &polygon : plane) {
                if (!polygon.isClosed())
                    continue;
                Clip::PathD path;
                for (std::size_t i = 0; i + 1 < polygon.points.size(); ++i)
                    path.push_back({polygon.points[i].x, polygon.points[i].y});
                drawing.push_back(std::move(path));
            }
            if (!drawing.empty())
                drawings.push_back(std::move(drawing));
        }
    }
    return drawings;
}

} // namespace analysisfixtures
