#pragma once

// Generated parts for the height-map emission tests and benchmark: a smooth relief over a
// square and small blocks, as triangle vertex lists (x, y, z per vertex, three per triangle).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace reliefmeshes {

// Gentle waves: the steepest slope is about 1.1.
inline double reliefHeight(double x, double y)
{
    return 1.5 * std::sin(0.4 * x) * std::cos(0.3 * y) + 0.3 * std::sin(0.9 * x + 0.7 * y);
}

// Largest gradient of reliefHeight, bounded from its terms.
constexpr double kReliefSlope = 1.5 * 0.4 + 1.5 * 0.3 + 0.3 * 1.14;

// The relief over [0, size] x [0, size] as a grid of cells x cells squares, two triangles each.
inline std::vector<float> reliefTriangles(double size, int cells)
{
    std::vector<float> out;
    out.reserve(std::size_t(cells) * std::size_t(cells) * 18);
    const double step = size / cells;
    const auto vertex = [&](int i, int j) {
        const double x = i * step, y = j * step;
        out.push_back(float(x));
        out.push_back(float(y));
        out.push_back(float(reliefHeight(x, y)));
    };
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            vertex(i, j);
            vertex(i + 1, j);
            vertex(i + 1, j + 1);
            vertex(i, j);
            vertex(i + 1, j + 1);
            vertex(i, j + 1);
        }
    return out;
}

// An axis-aligned block's top and sides (no bottom), appended to out.
inline void appendBlock(std::vector<float> &out, double x0, double y0, double z0, double x1,
                        double y1, double z1)
{
    const auto quad = [&](const double (&a)[3], const double (&b)[3], const double (&c)[3],
                          const double (&d)[3]) {
        for (const double *p : {a, b, c, a, c, d})
            for (int k = 0; k < 3; ++k)
                out.push_back(float(p[k]));
    };
    const double p000[3] = {x0, y0, z0}, p100[3] = {x1, y0, z0}, p110[3] = {x1, y1, z0},
                 p010[3] = {x0, y1, z0}, p001[3] = {x0, y0, z1}, p101[3] = {x1, y0, z1},
                 p111[3] = {x1, y1, z1}, p011[3] = {x0, y1, z1};
    quad(p001, p101, p111, p011);
    quad(p000, p100, p101, p001);
    quad(p100, p110, p111, p101);
    quad(p110, p010, p011, p111);
    quad(p010, p000, p001, p011);
}

} // namespace reliefmeshes
