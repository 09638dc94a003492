#pragma once

#include "../primitives/Mesh.h"

#include <glm/vec3.hpp>

#include <vector>

// A work coordinate system of the scene: models hang under it as children,
// toolpath previews (kinds 4 and 128) in a list of their own. The node owns
// both like children: a toolpath still held elsewhere is detached instead.
class AxisNodeMesh : public Mesh
{
public:
    AxisNodeMesh();
    ~AxisNodeMesh() override;

    void draw(Camera *camera, bool selectableOnly, int pass) override;
    void add(Mesh *child) override;
    void remove(Mesh *child) override;
    void traverse(const std::function<void(Mesh *)> &f) override;

    bool isCurrent() const { return current > 0; }
    // The node's z axis points down.
    bool isMirrored() const { return axis2.z < 0.0f; }
    // Current: the subtree takes its normal look; otherwise models keep it
    // and everything else (toolpaths, decorations) is dimmed.
    void setCurrent(bool on);

    std::vector<Mesh *> toolpathMeshes;
    glm::vec3 axis0{1.0f, 0.0f, 0.0f};
    glm::vec3 axis1{0.0f, 1.0f, 0.0f};
    glm::vec3 axis2{0.0f, 0.0f, 1.0f};
    int current = 0;
};

// Whether the kind is one of a toolpath preview.
bool isToolpathKind(int kind);
