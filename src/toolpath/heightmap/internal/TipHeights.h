#pragma once

// The tool-tip grid as a floor for moves the grid did not give: a point between samples reads
// the highest of the cells around it, and a move is sampled every cell.

#include "../HeightGrids.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace fbvh {

// The tip grid's height over a point, taken as the highest of the cells around it: a move
// between grid samples must not sink below what the tool can reach at either side.
class TipHeights
{
public:
    TipHeights(const HeightGrid &grid, float cell);
    float at(float x, float y) const;

private:
    const HeightGrid &tips;
    float cellSize;
    glm::vec2 origin{0.0f};
};

// Moves of a pass that the grid did not give (walks along the boundary, crossing points, long
// flat stretches, trips round a box) are sampled every cell and kept on or above the tip grid.
std::vector<glm::vec3> keepAboveTips(const std::vector<glm::vec3> &pass, const TipHeights &tips,
                                     float cellSize);
// The same for path points; the points added get the w of the point they lead to.
std::vector<glm::vec4> keepAboveTips(const std::vector<glm::vec4> &pass, const TipHeights &tips,
                                     float cellSize);

} // namespace fbvh
