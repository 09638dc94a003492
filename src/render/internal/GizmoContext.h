#pragma once

// The process-wide state of the transform gizmo, shared by its drawing,
// dragging and GL renderer.

#include "../scene/gizmo/TransformGizmo.h"

#include <glm/mat4x4.hpp>

#include <memory>
#include <vector>

class ShaderProgram;

namespace fenrik::render::internal {

struct GizmoVertex
{
    float x, y, z;
    float r, g, b, a;
};
static_assert(sizeof(GizmoVertex) == 28, "GizmoVertex is uploaded as 28-byte records");

// A CPU vertex list of fixed capacity and the GL objects it is drawn with.
struct VertexBatch
{
    explicit VertexBatch(unsigned int capacityVertices) : capacity(capacityVertices) {}
    // Drops the vertex when the batch is full.
    void push(const glm::vec3 &p, const glm::vec4 &c);

    std::vector<GizmoVertex> vertices;
    unsigned int capacity;
    unsigned int buffer = 0;
    unsigned int vao = 0;
};

struct RotationRecord
{
    glm::mat4 viewProjection{1.0f};
    glm::mat4 inverseViewProjection{1.0f};
    glm::vec3 eye{0.0f};
    bool orthographic = false;
    glm::vec3 axis{0, 0, 1};
    glm::vec3 perpendicular{1, 0, 0};
    glm::vec3 startVector{0.0f};
    glm::vec3 previousVector{0.0f};
    float angle = 0.0f;
    float radius = 1.0f;
    float viewDot = 0.0f;
    bool edgeOn = false;
    bool hasPrevious = false;
};

struct GizmoContext
{
    int width = 0;
    int height = 0;
    float size = 1.5f;
    float lineWidth = 2.5f;
    glm::vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    glm::vec4 colour[3] = {{0.898039f, 0.282353f, 0.356863f, 1.0f},
                           {0.513726f, 0.803922f, 0.219608f, 1.0f},
                           {0.270588f, 0.541176f, 0.949020f, 1.0f}};
    glm::vec4 centreColour{1.0f, 1.0f, 1.0f, 0.784314f};
    bool uniformScale = false;

    int state = TransformGizmo::None;
    int mask = 0;
    const TransformGizmo::Transform *dragged = nullptr;
    TransformGizmo::Transform start;
    glm::vec3 startPoint{0.0f};
    RotationRecord rotation;
    TransformGizmo::Transform worldScaleTarget;

    VertexBatch lines{10000};
    VertexBatch triangles{30000};
    std::unique_ptr<ShaderProgram> program;
};

GizmoContext &gizmo();

} // namespace fenrik::render::internal
