#pragma once

#include <glm/vec3.hpp>

class Camera;

// The in-program dexel simulator's replay: one tick per drawn frame, with the view's camera
// and the grid box that places the stock.
class DexelSimulatorLayer
{
public:
    virtual ~DexelSimulatorLayer() = default;
    virtual void tick(Camera *, const glm::vec3 &gridSize) {}
    // Whether a replay runs: the view then keeps drawing frames.
    virtual bool isPlaying() const { return false; }
};
