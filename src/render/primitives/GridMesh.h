#pragma once

#include "Mesh.h"

// The ground box of the work area, named "grid": a box geometry drawn with a
// wireframe material and a dotted box outline as its child. It draws in
// every pass it is given, with blending and face culling on, and leaves the
// GL state as it found it. GL work on the GUI thread.
class GridMesh : public Mesh
{
public:
    GridMesh();
    ~GridMesh() override;

    void draw(Camera *camera, bool selectableOnly, int pass) override;
    // Gives the box and its outline the extent min..max.
    void setBounds(const glm::vec3 &min, const glm::vec3 &max);

    // The dotted outline (also a child).
    Mesh *outline = nullptr;
};
