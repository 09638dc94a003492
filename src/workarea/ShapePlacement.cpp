// Solids and 2D shapes placed where the user clicks into the 3D view: the create dialog arms
// the view with the shape's sizes and a callback, which records the new object as one
// undoable step at the clicked point.
#include "ShapePlacement.h"

#include "DesignAreaController.h"

#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>
#include <render/scene/commands/CreatGraphicCommand.h>
#include <render/scene/commands/CreatModelCommand.h>
#include <render/view/Application.h>

#include <algorithm>

namespace {

// The view's picks: none, a 2D shape, a solid.
constexpr int kPickNone = 0;
// This number matches the suffix of the view members it goes with, placementParams1 and
// placementCallbacks1, as 3 does for solids.
constexpr int kPickGraphic = 1;
constexpr int kPickModel = 3;

// Shared last step of the three solid start methods, which have already stored mode, sizes and
// flag in the view. Without registerCallback those stored values change and the callback list
// stays as it was. The callback keeps a plain pointer to placing, which must stay alive for as
// long as the callback is registered.
void armModelPlacement(ShapePlacement *placing, Application &app, int shape, bool registerCallback)
{
    if (!registerCallback)
        return;
    app.placementCallbacks3.push_back(
        [placing, shape](const glm::vec3 &point, float *params, bool &flag) {
            // Eight floats are read through the pointer, so params must point at no fewer than
            // that.
            std::array<float, 8> values{};
            std::copy(params, params + 8, values.begin());
            placing->placeModelAt(shape, point, values, flag);
        });
}

} // namespace

ShapePlacement::ShapePlacement(DesignAreaController &controller) : m_controller(controller) {}

glm::vec3 ShapePlacement::toWorkFrame(const glm::vec3 &world) const
{
    AxisNodeMesh *node = m_controller.scene()->currentAxisNode();
    if (!node)
        return world;
    // The 1.0 in w makes the node's translation count: with a node moved by (10, 0, 0), the world
    // point (12, 5, 0) becomes (2, 5, 0).
    return glm::vec3(glm::inverse(node->worldMatrix) * glm::vec4(world, 1.0f));
}

void ShapePlacement::placeModelAt(int shape, const glm::vec3 &world, const std::array<float, 8> &p,
                                  bool fourAxis)
{
    const glm::vec3 at = toWorkFrame(world);
    // The argument order differs by shape: box and cylinder take the point after their sizes, the
    // cone before them, and the cone's sizes run backwards from p[7] to p[5].
    std::unique_ptr<CreatModelCommand> command;
    if (shape == 0)
        command = std::make_unique<CreatModelCommand>(m_controller.scene(), 0, p[0], p[1], p[2], at,
                                                      fourAxis);
    else if (shape == 1)
        command =
            std::make_unique<CreatModelCommand>(m_controller.scene(), 1, p[3], p[4], at, fourAxis);
    else if (shape == 2)
        command = std::make_unique<CreatModelCommand>(m_controller.scene(), 2, at, p[7], p[6], p[5],
                                                      fourAxis);
    // Any other shape number leaves command null, and the undo history gains no step.
    if (command)
        m_controller.commandStack()->push(std::move(command));
}

void ShapePlacement::placeGraphicAt(int shape, const glm::vec3 &world,
                                    const std::array<float, 8> &g, bool fourAxis)
{
    if (shape < 0 || shape > 2)
        return;
    const glm::vec3 at = toWorkFrame(world);
    // The circle takes no further values; the rectangle its corner radii; the ellipse all.
    std::array<float, 6> more{};
    // Entry k of more comes from g[k + 2]; the rectangle fills four and leaves the last two at
    // zero.
    if (shape == 1)
        more = {g[2], g[3], g[4], g[5], 0.0f, 0.0f};
    else if (shape == 2)
        more = {g[2], g[3], g[4], g[5], g[6], g[7]};
    m_controller.commandStack()->push(std::make_unique<CreatGraphicCommand>(
        m_controller.scene(), shape, g[0], g[1], at, fourAxis, more[0], more[1], more[2], more[3],
        more[4], more[5]));
}

void ShapePlacement::startGraphicPlacement(int shape, float sizeA, float sizeB, bool fourAxis,
                                           const std::array<float, 6> &more)
{
    Application *app = m_controller.application();
    if (!app)
        return;
    app->placementMode = kPickGraphic;
    // The two sizes take slots 0 and 1 and shift the rest by two, so more[4] reaches
    // placeGraphicAt as g[6], an ellipse's half axis.
    app->placementParams1 = {sizeA, sizeB, more[0], more[1], more[2], more[3], more[4], more[5]};
    app->placementFlag = fourAxis;
    // Same range as in placeGraphicAt, so a callback registered here has a shape that method can
    // place.
    if (shape < 0 || shape > 2)
        return;
    // Just the shape is fixed now; the sizes arrive through params when the callback runs.
    app->placementCallbacks1.push_back(
        [this, shape](const glm::vec3 &point, float *params, bool &flag) {
            std::array<float, 8> values{};
            std::copy(params, params + 8, values.begin());
            placeGraphicAt(shape, point, values, flag);
        });
}

void ShapePlacement::startBoxPlacement(bool skipRegistration, float length, float width,
                                       float height, bool fourAxis)
{
    Application *app = m_controller.application();
    if (!app)
        return;
    app->placementMode = kPickModel;
    // The solids share one array, each with its own slots: the box writes 0 to 2 and leaves the
    // cylinder's and cone's sizes alone. placeModelAt reads the same slots back.
    app->placementParams3[0] = length;
    app->placementParams3[1] = width;
    app->placementParams3[2] = height;
    app->placementFlag = fourAxis;
    armModelPlacement(this, *app, 0, !skipRegistration);
}

void ShapePlacement::startCylinderPlacement(int shape, float diameter, float height, bool fourAxis)
{
    Application *app = m_controller.application();
    if (!app)
        return;
    app->placementMode = kPickModel;
    app->placementParams3[3] = diameter;
    app->placementParams3[4] = height;
    app->placementFlag = fourAxis;
    // The shape placed is always the cylinder; the shape argument merely decides whether a
    // callback is registered, which happens for 1.
    armModelPlacement(this, *app, 1, shape == 1);
}

void ShapePlacement::startConePlacement(int shape, float bottomDiameter, float topDiameter,
                                        float height, bool fourAxis)
{
    Application *app = m_controller.application();
    if (!app)
        return;
    app->placementMode = kPickModel;
    app->placementParams3[5] = bottomDiameter;
    app->placementParams3[6] = topDiameter;
    app->placementParams3[7] = height;
    app->placementFlag = fourAxis;
    // As for the cylinder, but here the callback is registered when shape is 2.
    armModelPlacement(this, *app, 2, shape == 2);
}

// Drops all the 2D callbacks at once. The mode is shared with the solids, so call this before a
// start method: called afterwards, it would set the mode just chosen back to none.
void ShapePlacement::cancelGraphicPlacement()
{
    if (Application *app = m_controller.application()) {
        app->placementCallbacks1.clear();
        app->placementMode = kPickNone;
    }
}

void ShapePlacement::cancelModelPlacement()
{
    if (Application *app = m_controller.application()) {
        app->placementCallbacks3.clear();
        app->placementMode = kPickNone;
    }
}
