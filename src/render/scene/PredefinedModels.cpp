/*
 * Keeps the axis models at the work box: one visible model at the origin and ten hidden markers at
 * the corners and the bottom and top centres. init runs from the constructor and again for a new
 * box size; models already loaded are only placed anew. setOrigin moves the visible model and
 * makes it the marker that updateMarker scales to the camera's view. setOrigin and both orient
 * functions write the same child matrices, so the latest call decides the orientation.
 */
#include "internal/PredefinedModels.h"

#include "Scene.h"

#include "../core/Camera.h"
#include "../core/internal/DataPaths.h"
#include "../primitives/internal/AxisHelper.h"
#include "../primitives/MatcapMaterial.h"
#include "../primitives/Mesh.h"
#include "../primitives/internal/RulerGeomertry.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdio>

namespace {

// A mirror, not a rotation: it reverses handedness, and applying it twice gives the identity.
const glm::mat4 kFlipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));

AxisHelper *axisIcon(Scene *scene)
{
    return scene ? dynamic_cast<AxisHelper *>(scene->findMesh(AxisHelper::meshName)) : nullptr;
}

// The side of a point's coordinate with the axis icon's tolerance.
float iconSide(float v)
{
    // Returns 0 near the middle so that a centred coordinate stays centred when multiplied by a
    // new half size: 0.005 gives 0, while 49.8 with a half size of 30 gives 30.
    return v < -0.01f ? -1.0f : (v > 0.01f ? 1.0f : 0.0f);
}

float sign3(float v)
{
    return std::abs(v) < 0.001f ? 0.0f : (v > 0.0f ? 1.0f : -1.0f);
}

void plainColour(Mesh *model)
{
    // Reaches direct children only; those with another material are left alone.
    for (Mesh *child : model->children) {
        if (auto *m = dynamic_cast<MatcapMaterial *>(child->material))
            m->textureDisabled = true;
    }
}

void setChildMatrix(Mesh *model, std::size_t i, const glm::mat4 &m)
{
    // A model with fewer parts than the callers address is tolerated: the surplus matrices are
    // ignored.
    if (i < model->children.size())
        model->children[i]->setMatrix(m, false);
}

// Ten places: the eight box corners (y, then z, then x sign from - to +),
// then the bottom and the top centre.
struct Place
{
    // Signs along x, y and z for a corner. For the two centres e is 0 and c tells bottom (-1) from
    // top (1), although the pivot differs in z.
    int i, c, e;
    glm::vec3 pivot;
};

std::vector<Place> places(const glm::vec3 &h)
{
    // init pairs markers with places by index, so this order must stay the same between calls.
    std::vector<Place> list;
    for (int c : {-1, 1}) {
        for (int e : {-1, 1}) {
            for (int i : {-1, 1})
                list.push_back({i, c, e, glm::vec3(i * h.x, c * h.y, e * h.z)});
        }
    }
    list.push_back({0, -1, 0, glm::vec3(0.0f, 0.0f, -h.z)});
    list.push_back({0, 1, 0, glm::vec3(0.0f, 0.0f, h.z)});
    return list;
}

} // namespace

PredefinedModels::PredefinedModels(Scene *s, TreeLoader loader)
    : scene(s), loadTree(std::move(loader))
{
    init(halfSize);
}

PredefinedModels::~PredefinedModels() = default;

// Gives null without a loader or when loading fails. Each call loads a separate tree that the
// caller takes over.
Mesh *PredefinedModels::loadAxis()
{
    if (!loadTree)
        return nullptr;
    Mesh *model = loadTree(predefinedDataPath("axis.obj"));
    if (model)
        plainColour(model);
    return model;
}

void PredefinedModels::init(const glm::vec3 &half)
{
    halfSize = half;
    // The icon keeps its corner of the work box as the box changes.
    if (AxisHelper *icon = axisIcon(scene)) {
        // Only the signs of the old position count, so the previous half size need not be known.
        const glm::vec3 p = icon->placedAt;
        icon->setOriginPoint(
            glm::vec3(iconSide(p.x) * half.x, iconSide(p.y) * half.y, iconSide(p.z) * half.z));
    }
    // After a failed load this stays null, and the next init tries again.
    if (!axisModel) {
        axisModel = loadAxis();
        if (axisModel)
            axisModel->name = "axis_axis";
    }
    const std::vector<Place> layout = places(half);
    // Differs until ten markers exist, so later calls skip the loading and only move the markers.
    // The template is loaded once, cloned per place and freed at the end of the block.
    if (cornerAxes.size() != layout.size()) {
        cornerAxes.clear();
        std::unique_ptr<Mesh> tmpl(loadAxis());
        if (tmpl) {
            tmpl->setScale(glm::vec3(5.0f), false);
            for (const Place &p : layout) {
                std::unique_ptr<Mesh> copy(tmpl->clone());
                char name[64];
                std::snprintf(name, sizeof(name), "axis-%d-%d-%d", p.i, p.c, p.e);
                copy->name = name;
                // Turns the markers of the corners at positive y by half a turn about x. The test
                // of e leaves out the top centre, whose c is also 1.
                if (p.c > 0 && p.e != 0)
                    copy->rotate(glm::quat(glm::vec3(3.14159265f, 0.0f, 0.0f)), false);
                cornerAxes.push_back(std::move(copy));
            }
        }
    }
    // Runs on every init, so a marker made visible in between is hidden again when the box
    // changes.
    for (std::size_t k = 0; k < cornerAxes.size() && k < layout.size(); ++k) {
        cornerAxes[k]->setPivot(layout[k].pivot);
        cornerAxes[k]->pickable = false;
        cornerAxes[k]->setVisible(false);
    }
    if (!axisModel)
        return;
    axisModel->pickable = true;
    axisModel->setVisible(true);
    // Keeps the model on its side of the box: a pivot of (50, 0, -20) with half sizes (30, 40, 10)
    // becomes (30, 0, -10).
    const glm::vec3 q = axisModel->getPivot();
    axisModel->setPivot(glm::vec3(sign3(q.x) * half.x, sign3(q.y) * half.y, sign3(q.z) * half.z));
    if (!axisModelAdded && scene) {
        // Once per model, not per process: a second instance adds its own.
        for (Mesh *child : axisModel->children)
            child->setMatrix(child->localMatrix * kFlipZ, false);
        axisModelAdded = scene->addUnsaved(axisModel);
    }
}

std::vector<Mesh *> PredefinedModels::cornerMarkers() const
{
    // The pointers are borrowed from cornerAxes, in the order of places, and must not be deleted
    // by the caller.
    std::vector<Mesh *> list;
    for (const auto &m : cornerAxes)
        list.push_back(m.get());
    return list;
}

void PredefinedModels::setOrigin(const glm::vec3 &p)
{
    if (AxisHelper *icon = axisIcon(scene))
        icon->setOriginPoint(p);
    if (!axisModel)
        return;
    // Heights above -0.5 take the first branch, so an origin at z 0 is treated like one on the
    // top; z -20 takes the second.
    if (p.z > -0.5f) {
        setChildMatrix(axisModel, 0, glm::mat4(1.0f));
        setChildMatrix(axisModel, 1, kFlipZ);
        setChildMatrix(axisModel, 2, kFlipZ);
    } else {
        setChildMatrix(axisModel, 0, glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)));
        setChildMatrix(axisModel, 1, glm::mat4(1.0f));
        setChildMatrix(axisModel, 2, glm::mat4(1.0f));
    }
    axisModel->setPivot(p);
    marker = axisModel;
}

void PredefinedModels::orientAxes(const glm::vec3 &p, const glm::vec3 &a1, const glm::vec3 &a2,
                                  const glm::vec3 &a3)
{
    if (!axisModel)
        return;
    // glm matrices are built from columns, so a1, a2 and a3 are where the model's x, y and z axes
    // end up.
    const glm::mat4 m(glm::vec4(a1, 0.0f), glm::vec4(a2, 0.0f), glm::vec4(a3, 0.0f),
                      glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    setChildMatrix(axisModel, 0, m);
    // The mirror stands on the right and so acts on the part's own z before m turns it.
    setChildMatrix(axisModel, 1, m * kFlipZ);
    setChildMatrix(axisModel, 2, m * kFlipZ);
    axisModel->setPivot(p);
}

void PredefinedModels::orientAxesByAngle(const glm::vec3 &p, const glm::vec3 &direction,
                                         float degrees)
{
    if (!axisModel)
        return;
    axisModel->setPivot(p);
    glm::vec3 n(1, 0, 0), u(0, 1, 0), v(0, 0, 1);
    if (degrees > 0.001f && glm::length(direction) > 0.0f) {
        n = glm::normalize(direction);
        // The helper axis must not be nearly parallel to n, or the cross product would shrink
        // towards zero and could not be normalised. For n = (1, 0, 0) it is y, giving t1 = (0, 0,
        // 1) and t2 = (0, -1, 0).
        const glm::vec3 r = std::abs(n.x) > 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 t1 = glm::normalize(glm::cross(n, r));
        const glm::vec3 t2 = glm::normalize(glm::cross(n, t1));
        const float theta = degrees * 0.017453292f;
        // Turns the pair t1, t2 by theta within the plane across n, which keeps n, u and v
        // perpendicular to each other and right-handed.
        u = glm::normalize(std::cos(theta) * t1 + std::sin(theta) * t2);
        v = glm::normalize(std::cos(theta) * t2 - std::sin(theta) * t1);
    }
    const glm::mat4 m(glm::vec4(n, 0.0f), glm::vec4(u, 0.0f), glm::vec4(v, 0.0f),
                      glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    for (std::size_t i = 0; i < 3; ++i)
        setChildMatrix(axisModel, i, m);
}

void PredefinedModels::updateMarker(const Camera &camera)
{
    if (!marker)
        return;
    marker->setVisible(true);
    const float s = (camera.right - camera.left) / 100.0f * 100.0f;
    // Only position and rotation are carried over. The old scale is replaced, so repeated calls do
    // not multiply it up.
    const TransformRecord t = decomposeAffine(marker->localMatrix);
    marker->localMatrix = glm::translate(glm::mat4(1.0f), t.position) * glm::mat4_cast(t.rotation) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(s));
    marker->updateMatrixWorld();
    refreshWorldMatrices(marker);
}

void PredefinedModels::updateRuler(const glm::vec4 &range, float offset)
{
    Mesh *ruler = scene ? scene->findMesh("ruler") : nullptr;
    // Does nothing without a ruler or with other geometry. A successful cast also proves that
    // ruler is not null.
    if (auto *lines = dynamic_cast<RulerGeomertry *>(ruler ? ruler->geometry : nullptr)) {
        lines->rebuild(range, offset);
        ruler->markDirty();
    }
}
