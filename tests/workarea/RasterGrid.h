#pragma once

// A raster as a grid of flags, with its connected components and its distance transform: the
// references the board tests hold a program's swept tool against gerbv's picture with.

#include <cstddef>
#include <vector>

namespace controllertest::raster {

// The pixels of a raster as a grid of flags, row 0 at the top.
struct Grid
{
    int width = 0;
    int height = 0;
    std::vector<char> cells;
    char &at(int x, int y) { return cells[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    char at(int x, int y) const
    {
        return cells[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

// The 8-connected components of the set cells, numbered from 1 (0 elsewhere).
std::vector<int> components(const Grid &grid, int &count);

// The squared distance in pixels from every pixel to the nearest set cell (Felzenszwalb and
// Huttenlocher's separable transform): the reference for where a disc of a radius fits.
std::vector<double> squaredDistances(const Grid &grid);

} // namespace controllertest::raster
