#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

// The stock clipping the scene owns: meshes marked as bodies are drawn
// clipped against it (passes 3 to 5). shape 0 is a box of halfSize, any
// other a cylinder along the local X axis.
struct StockClip
{
    bool enabled = false;
    int shape = 0;
    glm::mat4 worldToLocal{1.0f};
    glm::vec3 halfSize{0.0f};
    float radius = 0.0f;
    float outsideOpacity = 1.0f;
};

// The process-wide record the mesh draws read (null switches clipping off).
// The caller keeps it alive. GUI thread.
void setStockClip(const StockClip *clip);
const StockClip *stockClip();
