/*
 * Draws the scene's layers in a fixed order of passes, fills the G-buffer, and sorts bodies
 * against an optional stock clip. The clip lives in stockClip and is published through the global
 * setStockClip before meshes are drawn. For the clip passes, clipCandidates picks the bodies and
 * classifyAgainstStock places them inside, outside or across the stock; draw and drawGbuffer both
 * choose a mesh's pass number from that answer. Blended meshes are gathered with their distance
 * from the eye and painted after the opaque ones.
 */
#include "Scene.h"

#include "AxisNodeMesh.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "../internal/Digest.h"
#include "../internal/Gl.h"
#include "../primitives/Material.h"
#include "../primitives/StockClip.h"
#include "../primitives/internal/LineRunCache.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

bool isDrawnLayer(const std::string &name)
{
    return name != SceneLayer::AxisSprite && name != SceneLayer::NoSave;
}

// Draws the meshes farthest first with blending on and depth writes off.
void drawBlended(std::vector<std::pair<float, Mesh *>> &list, Camera *camera, int pass)
{
    if (list.empty())
        return;
    // The keys are squared distances, which sort the same as real ones. The stable sort keeps
    // meshes at equal distance in the order they were collected, so they do not swap from frame to
    // frame.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const auto &[distance, mesh] : list)
        mesh->draw(camera, false, pass);
    // The depth mask also governs glClear, so leaving it off would turn the next depth clear into
    // a no-op.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// What the G-buffer pass draws with besides the meshes: the view, the program, the stock clip
// and the raster state it inherits from the frame before.
std::uint64_t gbufferStateDigest(const Camera &camera, const Material &gbuffer)
{
    using fenrik::render::internal::digestMix;
    using fenrik::render::internal::digestMixFloats;
    std::uint64_t h = fenrik::render::internal::digestView(
        0x6762756666657231ULL, camera.viewMatrix(), camera.projectionMatrix(),
        gbuffer.shaderProgram ? gbuffer.shaderProgram->program : 0);
    const StockClip *clip = stockClip();
    h = digestMix(h, clip && clip->enabled);
    // Sizes and matrix count only while the clip is on: editing a disabled clip leaves the digest
    // as it was.
    if (clip && clip->enabled) {
        const float values[] = {clip->halfSize.x, clip->halfSize.y, clip->halfSize.z, clip->radius};
        h = digestMix(h, static_cast<std::uint64_t>(clip->shape));
        h = digestMixFloats(h, values, 4);
        h = digestMixFloats(h, &clip->worldToLocal[0][0], 16);
    }
    return fenrik::render::internal::digestDrawState(h);
}

} // namespace

void Scene::setStockClip(int shape, const glm::vec3 &halfSize, float radius,
                         const glm::mat4 &worldToLocal, float outsideOpacity)
{
    stockClip.shape = shape;
    stockClip.halfSize = glm::max(halfSize, glm::vec3(0.0f));
    stockClip.radius = std::max(radius, 0.0f);
    stockClip.worldToLocal = worldToLocal;
    // std::clamp passes NaN through, because its comparisons are all false, so NaN is caught first
    // and becomes fully opaque.
    stockClip.outsideOpacity =
        std::isnan(outsideOpacity) ? 1.0f : std::clamp(outsideOpacity, 0.0f, 1.0f);
    const glm::vec3 &h = stockClip.halfSize;
    // Shape 1 extends along x and needs a half length and a radius; other shapes need three
    // positive half sizes. With halfSize (50, 0, 0) and radius 20, shape 1 is enabled and shape 0
    // is not.
    stockClip.enabled =
        h.x > 0.0f && (shape == 1 ? stockClip.radius > 0.0f : (h.y > 0.0f && h.z > 0.0f));
}

std::vector<Mesh *> Scene::clipCandidates()
{
    std::vector<Mesh *> result;
    std::set<Mesh *> seen;
    for (auto &[name, list] : layers) {
        for (const MeshRef &top : list) {
            if (!top)
                continue;
            top->traverse([&](Mesh *m) {
                // Only the direct parent is checked, so a body right under another body is left to
                // that parent. The set keeps a mesh reached twice from being listed twice.
                if (m->isBody && (!m->parent || !m->parent->isBody) && seen.insert(m).second)
                    result.push_back(m);
            });
        }
    }
    return result;
}

// Returns 0 for inside, 1 for outside and 2 for crossing; no mesh, no clip and an empty box also
// give 0. The test uses the bounding box carried into the stock's frame, which can be larger than
// the mesh, so a mesh that really fits may still be reported as crossing.
int Scene::classifyAgainstStock(Mesh *mesh, const StockClip &clip)
{
    if (!mesh || !clip.enabled)
        return 0;
    const Box3 world = mesh->worldBoundingBox();
    if (world.isEmpty())
        return 0;
    Box3 l;
    for (const glm::vec3 &c : world.corners())
        l.expandByPoint(glm::vec3(clip.worldToLocal * glm::vec4(c, 1.0f)));
    const float e = 0.0001f;
    const glm::vec3 h = clip.halfSize;
    if (clip.shape == 0) {
        bool inside = true;
        for (int a = 0; a < 3; ++a) {
            // Being clear of the stock along one axis is enough to be outside. The tolerance lets
            // a box lying flush with a face count as inside.
            if (l.max[a] < -h[a] - e || l.min[a] > h[a] + e)
                return 1;
            inside = inside && l.min[a] >= -h[a] - e && l.max[a] <= h[a] + e;
        }
        return inside ? 0 : 2;
    }
    const float r = clip.radius;
    if (l.max.x < -h.x - e || l.min.x > h.x + e)
        return 1;
    // Distance from the axis to an interval: [3, 8] gives 3, [-8, -3] gives 3, and [-2, 5] gives 0
    // because it spans the axis.
    auto nearest = [](float lo, float hi) { return lo > 0 ? lo : (hi < 0 ? -hi : 0.0f); };
    const float dy = nearest(l.min.y, l.max.y), dz = nearest(l.min.z, l.max.z);
    if ((r + e) * (r + e) < dy * dy + dz * dz)
        return 1;
    if (l.min.x < -h.x - e || l.max.x > h.x + e)
        return 2;
    // The box corner farthest from the axis decides whether it fits. With y in [-3, 2] and z in
    // [0, 4] that corner is 5 away, so radius 6 holds the box and radius 4 does not.
    const float fy = std::max(std::abs(l.min.y), std::abs(l.max.y));
    const float fz = std::max(std::abs(l.min.z), std::abs(l.max.z));
    const float ri = std::max(r - e, 0.0f);
    return ri * ri < fy * fy + fz * fz ? 2 : 0;
}

void Scene::draw(Camera *camera, bool fromClear)
{
    ::setStockClip(&stockClip);
    if (!lineRuns)
        lineRuns = std::make_unique<LineRunCache>();
    LineRunCache &runs = *lineRuns;
    setLineRun(&runs);
    runs.watch();
    std::vector<std::pair<float, Mesh *>> transparent;
    const glm::vec3 eye = camera ? camera->eye : glm::vec3(0.0f);
    auto distance2 = [&eye](const glm::vec3 &p) { return glm::dot(p - eye, p - eye); };
    for (auto &[name, list] : layers) {
        if (!isDrawnLayer(name))
            continue;
        for (const MeshRef &top : list) {
            if (!top)
                continue;
            top->traverse([&](Mesh *m) {
                // Transparent meshes are found at any depth of the tree and keyed by the distance
                // to their world origin, the matrix's last column.
                if (m->kind == MeshKind::Transparent)
                    transparent.emplace_back(distance2(glm::vec3(m->worldMatrix[3])), m);
            });
            auto *node = dynamic_cast<AxisNodeMesh *>(top.get());
            // The current node waits for the loop after the depth clear.
            if (name == currentLayer && node && node->isCurrent())
                continue;
            top->draw(camera, false, 1);
        }
    }
    // With depth cleared, the coordinate nodes' content is not hidden by the layers painted so
    // far.
    glClear(GL_DEPTH_BUFFER_BIT);
    runs.start(fromClear, camera);
    for (AxisNodeMesh *node : axisNodes()) {
        if (node->isCurrent()) {
            node->draw(camera, false, 1);
            continue;
        }
        if (!node->visible)
            continue;
        for (Mesh *child : node->children) {
            bool drawIt = false;
            // A child with bit 0x100 is judged by its own children, one with bit 1 being enough.
            // Others need bit 1 or 0x400: kind 1024 is drawn, kind 8 is not.
            if (child->kind & 0x100) {
                for (Mesh *grand : child->children)
                    drawIt = drawIt || (grand->kind & 1);
            } else {
                drawIt = (child->kind & 0x401) != 0;
            }
            if (drawIt)
                child->draw(camera, false, 1);
        }
        for (Mesh *toolpath : node->toolpathMeshes)
            toolpath->draw(camera, false, 0);
    }
    runs.end();
    // Withdrawn before the clip passes, so the draws below no longer go through the line cache.
    setLineRun(nullptr);
    if (stockClip.enabled) {
        std::vector<std::pair<float, Mesh *>> faded;
        for (Mesh *m : clipCandidates()) {
            const int c = classifyAgainstStock(m, stockClip);
            if (c == 0)
                m->draw(camera, false, 3);
            else if (c == 2)
                m->draw(camera, false, 4);
            // A crossing body is drawn twice, by pass 4 and again blended by pass 5; an outside
            // body gets only the blended pass.
            if (c != 0)
                faded.emplace_back(distance2(m->worldBoundingBox().center()), m);
        }
        drawBlended(faded, camera, 5);
    }
    for (const char *name : {SceneLayer::AxisSprite, SceneLayer::NoSave}) {
        for (const MeshRef &m : layers[name]) {
            if (m)
                m->draw(camera, false, 0);
        }
    }
    // Last, because blending needs the colours behind to be there already.
    drawBlended(transparent, camera, 2);
}

bool Scene::drawGbuffer(Camera *camera, Material *gbuffer, std::uint64_t *digest)
{
    if (!camera || !gbuffer)
        return false;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // A caller that passes a digest keeps its buffers uncleared.
    if (!digest)
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    ::setStockClip(&stockClip);
    gbuffer->bind(camera);
    if (digest)
        *digest = gbufferStateDigest(*camera, *gbuffer);
    bool drew = false;
    for (auto &[name, list] : layers) {
        if (!isDrawnLayer(name) || name == SceneLayer::Top)
            continue;
        for (const MeshRef &m : list) {
            if (m && m->kind != MeshKind::Transparent && m->drawGbuffer(camera, gbuffer, 1, digest))
                drew = true;
        }
    }
    if (!stockClip.enabled)
        return drew;
    for (Mesh *m : clipCandidates()) {
        const int c = classifyAgainstStock(m, stockClip);
        // Bodies wholly outside the stock add nothing to the G-buffer.
        if ((c == 0 && m->drawGbuffer(camera, gbuffer, 3, digest)) ||
            (c == 2 && m->drawGbuffer(camera, gbuffer, 4, digest)))
            drew = true;
    }
    return drew;
}
