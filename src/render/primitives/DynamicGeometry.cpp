/*
 * Starts out as a square of side 100 in the plane z = 0, made of two triangles, with its
 * attributes set by name.
 */
#include "internal/DynamicGeometry.h"

#include <any>

DynamicGeometry::DynamicGeometry()
{
    // The triangles share no vertices, so the corners on the diagonal appear twice. Both wind
    // clockwise seen from +Z.
    setAttribute("position", std::vector<glm::vec3>{{0.0f, 0.0f, 0.0f},
                                                    {0.0f, 100.0f, 0.0f},
                                                    {100.0f, 100.0f, 0.0f},
                                                    {0.0f, 0.0f, 0.0f},
                                                    {100.0f, 100.0f, 0.0f},
                                                    {100.0f, 0.0f, 0.0f}});
    // These differ from vertex to vertex and are not the normals of the square.
    setAttribute("normal", std::vector<glm::vec3>{{1.0f, 0.0f, 0.0f},
                                                  {0.0f, 1.0f, 0.0f},
                                                  {1.0f, 1.0f, 0.0f},
                                                  {0.0f, 0.0f, 1.0f},
                                                  {1.0f, 1.0f, 1.0f},
                                                  {0.0f, 1.0f, 0.0f}});
    setAttribute("uv", std::vector<glm::vec2>{
                           {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                           {1.0f, 0.0f}});
    // The indices run to 5, so each attribute list needs at least six entries while they are in
    // use.
    indices.setData({0, 1, 2, 3, 4, 5});
    drawMode = kDrawTriangles;
    upload();
}

Geometry *DynamicGeometry::clone() const
{
    auto *copy = new DynamicGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}
