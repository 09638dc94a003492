#pragma once

#include <glm/vec3.hpp>

#include <array>

class DesignAreaController;

// Solids and 2D shapes placed where the user clicks into the work area's 3D view: the create
// dialog arms the view with the shape's sizes and a callback, which records the new object as
// one undoable step at the clicked point. GUI thread.
class ShapePlacement
{
public:
    // The controller outlives this; its scene, history and view are read at each call.
    explicit ShapePlacement(DesignAreaController &controller);

    // A world point in the current work frame.
    glm::vec3 toWorkFrame(const glm::vec3 &world) const;
    // A box (0: p[0..2] length, width, height), cylinder (1: p[3] diameter, p[4] height) or
    // cone (2: p[5] bottom and p[6] top diameter, p[7] height) at the world point, one
    // undoable step; fourAxis lays cylinders and cones on their side.
    void placeModelAt(int shape, const glm::vec3 &world, const std::array<float, 8> &p,
                      bool fourAxis);
    // A circle (0: g[0] diameter), rectangle (1: g[0] by g[1], corner radii g[2..5]) or
    // ellipse (2: half axes g[6], g[7]) at the world point, one undoable step; fourAxis lifts
    // it by half the stock's height.
    void placeGraphicAt(int shape, const glm::vec3 &world, const std::array<float, 8> &g,
                        bool fourAxis);
    // The view's next click places the shape: the sizes are kept in the view and one
    // callback is registered per call (the create dialog cancels the family first).
    void startGraphicPlacement(int shape, float sizeA, float sizeB, bool fourAxis,
                               const std::array<float, 6> &more);
    void startBoxPlacement(bool skipRegistration, float length, float width, float height,
                           bool fourAxis);
    void startCylinderPlacement(int shape, float diameter, float height, bool fourAxis);
    void startConePlacement(int shape, float bottomDiameter, float topDiameter, float height,
                            bool fourAxis);
    // Clicks place nothing more of that family.
    void cancelGraphicPlacement();
    void cancelModelPlacement();

private:
    DesignAreaController &m_controller;
};
