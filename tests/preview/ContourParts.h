#pragma once

// Parts for the projected-contour tests: plates with rectangular through holes as triangle
// meshes, coordinate nodes turned and flipped, and the outlines the contour meshes draw.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

class AxisNodeMesh;
class Mesh;
class Scene;

namespace preview::test {

struct HoleRect
{
    double x0, y0, x1, y1;
};

// A plate from (0, 0, z0) to (width, depth, z0 + thickness) with the through holes: its top
// faces turned up, its bottom faces down, counter-clockwise seen from outside (no walls: they
// show nothing from above). Vertices are shared along the cells. The caller owns it.
std::unique_ptr<Mesh> platePart(double width, double depth, double thickness,
                                const std::vector<HoleRect> &holes, double z0 = 0.0, int kind = 1);
// The same plate with only its bottom faces.
std::unique_ptr<Mesh> bottomOnlyPlate(double width, double depth, double z0);

// The frames the projected contours are checked under: identity, turned 45 degrees about z
// and moved, tilted 45 degrees about x, and flipped (z pointing down in the world).
struct NamedFrame
{
    const char *name;
    glm::mat4 matrix;
};
std::vector<NamedFrame> testFrames();
// A current coordinate node with that world matrix, held by the scene.
AxisNodeMesh *addFrameNode(Scene &scene, const glm::mat4 &matrix);

// The outline a contour mesh draws (the first vertex of every segment pair) and the height
// of its first vertex.
std::vector<glm::dvec2> drawnOutline(const Mesh &mesh);
float drawnHeight(const Mesh &mesh);
// Signed shoelace area (counter-clockwise positive) and perimeter, closing edge included.
double signedArea(const std::vector<glm::dvec2> &outline);
double perimeter(const std::vector<glm::dvec2> &outline);

} // namespace preview::test
