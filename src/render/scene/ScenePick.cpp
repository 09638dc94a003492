/*
 * Finds the meshes under a screen rectangle or point. The main path draws the candidate meshes
 * with their ids as colours, reads the pixels back and turns the ids into meshes again by walking
 * the same root list in the same order, so drawing and lookup must agree on that list. The
 * read-back either blocks or goes through two buffer slots guarded by fences, in which case the
 * caller gets the newest answer that has arrived, possibly one from an earlier call. A separate
 * test on the CPU finds closed line shapes by the area around a point, without drawing.
 */
#include "Scene.h"

#include "../primitives/internal/LineRunCache.h"

#include "AxisNodeMesh.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "../internal/Digest.h"
#include "../internal/Gl.h"
#include "../primitives/internal/GbufferMaterial.h"
#include "../primitives/Geometry.h"
#include "../primitives/internal/OutlineMaterial.h"
#include "../primitives/internal/PickMaterial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::glReady;

namespace {

// Pick ids from RGBA pixels.
std::vector<std::uint32_t> decodeIds(const unsigned char *rgba, std::size_t count)
{
    std::vector<std::uint32_t> ids(count);
    // Red is the low byte and alpha is ignored: the bytes 1, 2, 0 give 1 + 2 * 256 = 513.
    for (std::size_t i = 0; i < count; ++i)
        ids[i] = rgba[4 * i] + 256u * rgba[4 * i + 1] + 65536u * rgba[4 * i + 2];
    return ids;
}

} // namespace

// Pixel-pack buffers and fences of the asynchronous pick: two slots, so a
// request can be in flight while the previous one is read.
struct Scene::PickState
{
    // Slot s owns buffers[s] for colour and buffers[2 + s] for depth.
    GLuint buffers[4] = {0, 0, 0, 0}; // colour 0, colour 1, depth 0, depth 1
    // A non-null fence marks its slot as in flight; the slot's buffers must not be reused until
    // collect has cleared it.
    GLsync fences[2] = {nullptr, nullptr};
    std::uint64_t context = 0;
    // Size of the colour buffer as it was requested, since the rectangle may have another size by
    // the time the answer is collected.
    int pixelCounts[2] = {0, 0};
    int depthCentres[2][2] = {{0, 0}, {0, 0}};
    std::int64_t serials[2] = {0, 0};
    std::int64_t nextSerial = 1;
    // Starts below the first serial, 1, so the first answer that arrives is accepted.
    std::int64_t appliedSerial = 0;
    int nextSlot = 0;
    std::vector<std::uint32_t> ids;
    std::array<float, 9> depths{1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<int, 2> depthCentre{0, 0};
    // What each request and the applied result drew (pickDigest): a hover pick asked again of
    // the same is not drawn again.
    std::uint64_t requestKeys[2] = {0, 0};
    // 0 stands for no answer held; pickDigest never returns it.
    std::uint64_t resultKey = 0;
    glm::mat4 requestViews[2] = {glm::mat4(1.0f), glm::mat4(1.0f)};
    glm::mat4 requestProjections[2] = {glm::mat4(1.0f), glm::mat4(1.0f)};
    glm::mat4 resultView{1.0f};
    glm::mat4 resultProjection{1.0f};

    // Takes the answers of the requests that have come back; fresh is set when one is newer
    // than the answer held.
    void collect(bool &fresh)
    {
        for (int slot = 0; slot < 2; ++slot) {
            if (!fences[slot])
                continue;
            // The zero timeout makes this a poll that never stalls the frame. The flush bit pushes
            // the fence to the GPU, since an unflushed fence might never signal.
            const GLenum state = glClientWaitSync(fences[slot], GL_SYNC_FLUSH_COMMANDS_BIT, 0);
            // A failed wait gives up the request and frees the slot; the answer held so far stays
            // in place.
            if (state == GL_WAIT_FAILED) {
                glDeleteSync(fences[slot]);
                fences[slot] = nullptr;
                continue;
            }
            // Still running: the fence stays, and the next collect asks again.
            if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED)
                continue;
            const auto count = static_cast<std::size_t>(pixelCounts[slot]);
            std::vector<unsigned char> rgba(count * 4);
            std::array<float, 9> depth{};
            // Both buffers must map before anything is applied, so ids and depths in the state
            // come from the same request.
            bool mapped = true;
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[slot]);
            if (const void *p = glMapBufferRange(
                    GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(count * 4), GL_MAP_READ_BIT)) {
                std::memcpy(rgba.data(), p, count * 4);
                glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            } else {
                mapped = false;
            }
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[2 + slot]);
            if (const void *p =
                    glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, sizeof(depth), GL_MAP_READ_BIT)) {
                std::memcpy(depth.data(), p, sizeof(depth));
                glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            } else {
                mapped = false;
            }
            // While a pack buffer is bound, glReadPixels takes its pointer as an offset into that
            // buffer, so the blocking read in pick relies on this unbinding.
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glDeleteSync(fences[slot]);
            fences[slot] = nullptr;
            // Slots are visited by index, not by age. If slot 0 holds serial 3 and slot 1 serial 2
            // and both have signalled, serial 3 is applied and 2 is then dropped instead of
            // overwriting the newer answer.
            if (mapped && serials[slot] > appliedSerial) {
                ids = decodeIds(rgba.data(), count);
                depths = depth;
                depthCentre = {depthCentres[slot][0], depthCentres[slot][1]};
                resultView = requestViews[slot];
                resultProjection = requestProjections[slot];
                appliedSerial = serials[slot];
                resultKey = requestKeys[slot];
                fresh = true;
            }
        }
    }

    void release()
    {
        // GL names belong to the context that made them; without it they
        // died with it.
        if (context == 0 || currentGlContext() != context)
            return;
        for (GLsync &f : fences) {
            if (f)
                glDeleteSync(f);
            f = nullptr;
        }
        if (buffers[0] || buffers[1] || buffers[2] || buffers[3])
            glDeleteBuffers(4, buffers);
        // Zeroed names make a second release harmless and let pick generate buffers again.
        std::memset(buffers, 0, sizeof(buffers));
    }
};

// Constructor and destructor live beside PickState: both need the complete type.
Scene::Scene()
    : pickMaterial(std::make_unique<PickMaterial>()),
      outlineMaterial(std::make_unique<OutlineMaterial>())
{
    pickMaterial->name = "PickMaterial";
    outlineMaterial->name = "OutlineMaterial";
    stockClip.outsideOpacity = 0.35f;
}

Scene::~Scene()
{
    // Null when no pick got as far as creating the state. The GL objects are deleted only if their
    // context is current at this point.
    if (pickState)
        pickState->release();
    // Layers hold their meshes; each is freed unless a command still holds it.
    layers.clear();
    clipboard.clear();
    clipboardParents.clear();
}

namespace {

// The white clear colour as decodeIds sees it: 255 + 256 * 255 + 65536 * 255 = 16777215. A mesh
// drawn with this id would read as background.
constexpr std::uint32_t kNothing = 0xFFFFFF;

// The meshes a pick pass draws, in drawing order.
std::vector<Mesh *> pickRoots(Scene &scene, bool &spritesFrom, std::size_t &firstSprite)
{
    std::vector<Mesh *> roots;
    // In this mode no root counts as a sprite: firstSprite equals the list size, so closedShapeAt
    // searches all of them and pick filters all of them.
    if (scene.pickAllLayers) {
        for (auto &[name, list] : scene.layers) {
            if (name == SceneLayer::NoSave)
                continue;
            for (const MeshRef &m : list) {
                if (m && m->visible)
                    roots.push_back(m.get());
            }
        }
        spritesFrom = false;
        firstSprite = roots.size();
        return roots;
    }
    for (AxisNodeMesh *node : scene.axisNodes()) {
        if (!node->visible)
            continue;
        // The current node goes in as one root with its whole subtree; the other visible nodes
        // contribute selected children instead.
        if (node->isCurrent()) {
            roots.push_back(node);
            continue;
        }
        for (Mesh *child : node->children) {
            if (!child->visible || !child->pickable)
                continue;
            bool draw = false;
            // A child with bit 0x100 is judged by its own children, one of which must have bit 1.
            // Other children need bit 1 or bit 0x400 themselves.
            if (child->kind & 0x100) {
                for (Mesh *grand : child->children)
                    draw = draw || (grand->kind & 1);
            } else {
                draw = (child->kind & 0x401) != 0;
            }
            if (draw)
                roots.push_back(child);
        }
    }
    // Sprites come last, so one index is enough to tell them apart: roots from firstSprite on
    // bypass the filters in pick and are left out of closedShapeAt.
    spritesFrom = true;
    firstSprite = roots.size();
    for (const MeshRef &m : scene.layers[SceneLayer::AxisSprite]) {
        if (m && m->visible)
            roots.push_back(m.get());
    }
    return roots;
}

// What a pick pass over the rectangle draws: the view, the program, the state it inherits and
// each mesh's ids, matrix and buffers, as Mesh::drawPick walks them.
std::uint64_t pickDigest(Camera &camera, Material &pick, const std::vector<Mesh *> &roots, int x,
                         int y, int w, int h)
{
    using fenrik::render::internal::digestMix;
    std::uint64_t d = fenrik::render::internal::digestView(
        0x7069636b31ULL, camera.viewMatrix(), camera.projectionMatrix(),
        pick.shaderProgram ? pick.shaderProgram->program : 0);
    const std::uint64_t rect[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                  static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    for (const std::uint64_t v : rect)
        d = digestMix(d, v);
    d = fenrik::render::internal::digestDrawState(d);
    // Starts at 1 and runs over the roots in the same order as the drawing loop in pick, so that
    // equal digests stand for equal ids.
    unsigned int counter = 1;
    for (Mesh *m : roots)
        m->drawPick(&camera, &pick, counter, &d);
    // 0 is kept for "no answer held", so a digest that happens to be 0 is moved to 1 and cannot
    // match an empty state.
    return d == 0 ? 1 : d;
}

// The segments of a line mesh as window pixels (origin bottom left); false when the mesh is
// not all in front of the camera, where its outline does not map onto the screen.
bool screenSegments(const Mesh &mesh, const glm::mat4 &toClip, const glm::vec2 &viewport,
                    std::vector<std::array<glm::vec2, 2>> &segments)
{
    // The mesh must have a geometry; closedShapeAt checks that before calling.
    const Geometry &g = *mesh.geometry;
    const std::vector<glm::vec3> &at = g.position.values;
    std::vector<std::uint32_t> corners = g.indices.values;
    // Without indices the vertices pair up in storage order: 0-1, 2-3 and so on.
    if (corners.empty())
        for (std::uint32_t k = 0; k < at.size(); ++k)
            corners.push_back(k);
    const glm::mat4 m = toClip * mesh.worldMatrix;
    std::vector<glm::vec2> screen(at.size());
    for (std::size_t k = 0; k < at.size(); ++k) {
        const glm::vec4 c = m * glm::vec4(at[k], 1.0f);
        // At or behind the camera plane the division by w would blow up or mirror the point, so
        // one such vertex rejects the whole mesh.
        if (c.w <= 1e-6f)
            return false;
        // Maps -1..1 to pixels: x = 0.5 in an 800 wide viewport gives (0.25 + 0.5) * 800 = 600.
        screen[k] = (glm::vec2(c) / c.w * 0.5f + 0.5f) * viewport;
    }
    segments.clear();
    // Steps by pairs; an odd index left at the end is ignored.
    for (std::size_t k = 0; k + 1 < corners.size(); k += 2) {
        if (corners[k] >= at.size() || corners[k + 1] >= at.size())
            return false;
        segments.push_back({screen[corners[k]], screen[corners[k + 1]]});
    }
    return !segments.empty();
}

// Even-odd test over the segments, and the area they enclose (the outline's segments run
// end to end, so the shoelace sum over them is its area).
bool enclosesPoint(const std::vector<std::array<glm::vec2, 2>> &segments, const glm::vec2 &p,
                   float &area)
{
    bool inside = false;
    float twice = 0.0f;
    for (const auto &[a, b] : segments) {
        // For the square (0,0), (2,0), (2,2), (0,2) the terms are 0, 4, 4 and 0; half of 8 is the
        // area 4.
        twice += a.x * b.y - b.x * a.y;
        // Counts crossings of a ray going right from p. Comparing with > on both ends counts a
        // corner shared by two segments once, and it leaves out horizontal segments, for which the
        // division would be by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x))
            inside = !inside;
    }
    // The sign of the sum depends on the drawing direction, which does not matter here.
    area = std::fabs(twice) * 0.5f;
    return inside;
}

} // namespace

// Filter shared by pick and closedShapeAt. Mode 1 keeps selected meshes and mode 2 drops the
// excluded mesh, or everything while no excluded mesh is set. A non-zero viewMode then demands an
// exact match of kind, not a shared bit.
bool Scene::keepsPicked(const Mesh *mesh) const
{
    if (pickFilterMode == 1 && std::find(selection.begin(), selection.end(), mesh) == selection.end())
        return false;
    if (pickFilterMode == 2 && (!pickExcludedMesh || mesh == pickExcludedMesh))
        return false;
    return viewMode == 0 || mesh->kind == viewMode;
}

// Returns the smallest closed line shape whose outline surrounds the pixel, or null. The pixel is
// in window coordinates with the origin at the bottom left, as screenSegments produces them. It
// needs no GL context, as the work is done on vertex positions.
Mesh *Scene::closedShapeAt(const Camera &camera, const glm::vec2 &pixel)
{
    if (!pickingEnabled)
        return nullptr;
    bool spritesFrom = false;
    std::size_t firstSprite = 0;
    const std::vector<Mesh *> roots = pickRoots(*this, spritesFrom, firstSprite);
    const glm::mat4 toClip = camera.projectionMatrix() * camera.viewMatrix();
    const glm::vec2 viewport(std::max(1.0f, camera.width), std::max(1.0f, camera.height));
    Mesh *best = nullptr;
    float bestArea = 0.0f;
    std::vector<std::array<glm::vec2, 2>> segments;
    // The meshes the pick pass draws: a hidden or unpickable mesh hides its subtree.
    std::vector<Mesh *> stack(roots.begin(), roots.begin() + static_cast<std::ptrdiff_t>(firstSprite));
    while (!stack.empty()) {
        Mesh *m = stack.back();
        stack.pop_back();
        if (!m->visible || !m->pickable)
            continue;
        // Children are queued before the shape tests below, so a mesh that is no candidate itself
        // still leads to the shapes under it.
        for (Mesh *child : m->children)
            stack.push_back(child);
        if (m->kind != MeshKind::Shape || m->pickChildren || !m->geometry ||
            m->geometry->drawMode != kDrawLines || !m->isClosedPolyline() || !keepsPicked(m))
            continue;
        // screenSegments reads worldMatrix directly, so it has to be current first.
        m->updateMatrixWorld();
        float area = 0.0f;
        if (!screenSegments(*m, toClip, viewport, segments) ||
            !enclosesPoint(segments, pixel, area))
            continue;
        // The smaller area wins, so a shape nested in a larger one can be reached; on equal areas
        // the one met first stays.
        if (!best || area < bestArea) {
            best = m;
            bestArea = area;
        }
    }
    return best;
}

// Without readback the call waits for the GPU and answers for this very rectangle. With readback
// it queues a request and returns what the newest collected answer yields, which is nothing until
// a first one of matching size has arrived. Both ways share the id and mesh steps at the end.
std::vector<Mesh *> Scene::pick(Camera *camera, int x, int y, int w, int h, bool excludeCrossing,
                                bool hover, PickReadback *readback)
{
    if (!camera || !glReady() || !pickingEnabled)
        return {};
    if (!pickState)
        pickState = std::make_unique<PickState>();
    PickState &ps = *pickState;
    const int W = std::max(1, static_cast<int>(camera->width));
    const int H = std::max(1, static_cast<int>(camera->height));
    // The rectangle is shifted into the window rather than cropped: with W = 800, w = 5 and x =
    // 799, wi stays 5 and xi becomes 795.
    const int wi = std::max(1, std::min(W, w));
    const int hi = std::max(1, std::min(H, h));
    const int xi = std::max(0, std::min(W - wi, x));
    const int yi = std::max(0, std::min(H - hi, y));
    // A border of up to 2 pixels is drawn around the rectangle to detect meshes that reach beyond
    // it: xi = 100 and wi = 50 give x0 = 98 and x1 = 152. Asynchronous picks do without it.
    const bool ring = excludeCrossing && !readback;
    const int x0 = ring ? std::max(0, xi - 2) : xi;
    const int y0 = ring ? std::max(0, yi - 2) : yi;
    const int x1 = ring ? std::min(W, xi + wi + 2) : xi + wi;
    const int y1 = ring ? std::min(H, yi + hi + 2) : yi + hi;

    // Pick pass.
    const GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    glEnable(GL_SCISSOR_TEST);
    // The scissor limits clearing and drawing to the rectangle, while the viewport stays full size
    // so that pixels still line up with the camera's projection.
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glViewport(0, 0, W, H);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Blending would mix two id colours into the id of some third mesh.
    glDisable(GL_BLEND);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    pickMaterial->bind(camera);
    bool spritesFrom = false;
    std::size_t firstSprite = 0;
    const std::vector<Mesh *> roots = pickRoots(*this, spritesFrom, firstSprite);
    // A hover pick whose last answer drew what this one would, with nothing still in flight,
    // has that answer already: the same ids and depths without drawing every model again.
    std::uint64_t key = 0;
    bool answered = false;
    if (readback) {
        readback->valid = false;
        readback->fresh = false;
        readback->kept = false;
        // GL names from another context mean nothing here, so the state starts over with no
        // fences, no buffers and no held answer.
        if (ps.context != currentGlContext()) {
            ps.release();
            ps = PickState();
            ps.context = currentGlContext();
        }
        if (!ps.buffers[0])
            glGenBuffers(4, ps.buffers);
        // Collecting comes before the comparison below, so an answer that has just landed can
        // already spare the drawing.
        ps.collect(readback->fresh);
        key = pickDigest(*camera, *pickMaterial, roots, xi, yi, wi, hi);
        // Both slots must be idle, because a pending answer to another view could otherwise
        // replace the matching one later. The size check makes sure the held ids fill this
        // rectangle.
        answered = key == ps.resultKey && !ps.fences[0] && !ps.fences[1] &&
                   ps.ids.size() == static_cast<std::size_t>(wi) * hi;
        readback->kept = answered;
        if (answered)
            readback->fresh = true;
    }
    if (!answered) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // One counter runs across all roots. It starts at 1, and id 0 is left to mean "no mesh" in
        // the steps below.
        unsigned int counter = 1;
        for (Mesh *m : roots)
            m->drawPick(camera, pickMaterial.get(), counter);
    }
    glDisable(GL_DEPTH_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // The caller's scissor box and switch are put back; viewport, clear colour, blending and depth
    // function are not restored here.
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (!scissorWasOn)
        glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    // Read-back.
    std::vector<std::uint32_t> pixels;
    if (!readback) {
        std::vector<unsigned char> rgba(static_cast<std::size_t>(wi) * hi * 4);
        glReadPixels(xi, yi, wi, hi, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        pixels = decodeIds(rgba.data(), static_cast<std::size_t>(wi) * hi);
        if (ring) {
            const int ow = x1 - x0, oh = y1 - y0;
            std::vector<unsigned char> outer(static_cast<std::size_t>(ow) * oh * 4);
            glReadPixels(x0, y0, ow, oh, GL_RGBA, GL_UNSIGNED_BYTE, outer.data());
            const std::vector<std::uint32_t> outerIds =
                decodeIds(outer.data(), static_cast<std::size_t>(ow) * oh);
            std::set<std::uint32_t> crossing;
            for (int j = 0; j < oh; ++j) {
                for (int i = 0; i < ow; ++i) {
                    const int px = x0 + i, py = y0 + j;
                    // Looks at the border pixels alone; an id found there belongs to a mesh that
                    // sticks out of the rectangle.
                    if (px < xi || px >= xi + wi || py < yi || py >= yi + hi)
                        crossing.insert(outerIds[static_cast<std::size_t>(j * ow + i)]);
                }
            }
            // Erases the crossing ids, leaving meshes whose drawn pixels stay inside. Background
            // may turn from kNothing to 0, which changes nothing, as both are skipped later.
            for (std::uint32_t &id : pixels) {
                if (crossing.count(id))
                    id = 0;
            }
        }
    } else {
        // Takes the other slot if the preferred one is busy. When both are in flight no request is
        // made, and the held answer serves this call.
        int slot = ps.fences[ps.nextSlot] ? 1 - ps.nextSlot : ps.nextSlot;
        if (!answered && !ps.fences[slot]) {
            // Corner of the 3x3 depth block around the middle pixel, kept inside the window: xi =
            // 100 and wi = 5 give cx = 101, so the block's centre is 102, the middle of 100..104.
            const int cx = std::max(0, std::min(W - 3, xi - 1 + wi / 2));
            const int cy = std::max(0, std::min(H - 3, yi - 1 + hi / 2));
            glBindBuffer(GL_PIXEL_PACK_BUFFER, ps.buffers[slot]);
            glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(wi) * hi * 4, nullptr,
                         GL_STREAM_READ);
            // With a pack buffer bound the null pointer is offset 0, so the copy is queued and the
            // call need not wait for the pixels.
            glReadPixels(xi, yi, wi, hi, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, ps.buffers[2 + slot]);
            // Nine floats of 4 bytes, the size that collect maps.
            glBufferData(GL_PIXEL_PACK_BUFFER, 36, nullptr, GL_STREAM_READ);
            glReadPixels(cx, cy, 3, 3, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            ps.pixelCounts[slot] = wi * hi;
            ps.depthCentres[slot][0] = cx + 1;
            ps.depthCentres[slot][1] = cy + 1;
            // Key and matrices are stored with the request, since the camera may have moved when
            // the answer comes back.
            ps.requestKeys[slot] = key;
            ps.requestViews[slot] = camera->viewMatrix();
            ps.requestProjections[slot] = camera->projectionMatrix();
            ps.serials[slot] = ps.nextSerial++;
            // Placed after both reads, so its signal covers the colour and the depth buffer.
            ps.fences[slot] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            ps.nextSlot = 1 - slot;
        }
        // Held ids of another size cannot be indexed by this rectangle and are not used. The
        // matrices handed out are those of the request that was answered, not the camera's present
        // ones.
        if (ps.ids.size() == static_cast<std::size_t>(wi) * hi) {
            pixels = ps.ids;
            readback->depths = ps.depths;
            readback->depthCentre = ps.depthCentre;
            readback->view = ps.resultView;
            readback->projection = ps.resultProjection;
            readback->valid = true;
        }
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (pixels.empty())
        return {};

    // Ids.
    std::vector<std::uint32_t> ids;
    // A small rectangle is a click with some tolerance: the id nearest the middle wins, and on
    // equal distance the one scanned first. For 5x5 the start value is 51, well above the largest
    // squared distance, 4 + 4 = 8.
    if (!excludeCrossing && wi <= 7 && hi <= 7) {
        float best = static_cast<float>(wi * wi + hi * hi + 1);
        std::uint32_t bestId = kNothing;
        for (int j = 0; j < hi; ++j) {
            for (int i = 0; i < wi; ++i) {
                const std::uint32_t id = pixels[static_cast<std::size_t>(j * wi + i)];
                if (id == kNothing)
                    continue;
                const float dx = static_cast<float>(i - wi / 2);
                const float dy = static_cast<float>(j - hi / 2);
                const float d = dx * dx + dy * dy;
                if (d < best) {
                    best = d;
                    bestId = id;
                }
            }
        }
        if (bestId != 0 && bestId != kNothing)
            ids.push_back(bestId);
    } else {
        // The set removes repeats and yields ascending ids, which is the order the ids were
        // counted in.
        std::set<std::uint32_t> distinct;
        for (std::uint32_t id : pixels) {
            if (id != 0 && id != kNothing)
                distinct.insert(id);
        }
        ids.assign(distinct.begin(), distinct.end());
    }

    // Meshes.
    std::vector<Mesh *> result;
    for (std::uint32_t id : ids) {
        // The walk restarts at 1 for each id and carries on across the roots, repeating the
        // numbering of the drawing pass.
        unsigned int walk = 1;
        for (std::size_t r = 0; r < roots.size(); ++r) {
            Mesh *hit = roots[r]->pickById(id, walk, pickWholeMeshes, hover);
            if (!hit)
                continue;
            // Sprites are taken without the filters and the duplicate check that apply to other
            // hits.
            if (spritesFrom && r >= firstSprite) {
                result.push_back(hit);
            } else if (std::find(result.begin(), result.end(), hit) == result.end() &&
                       keepsPicked(hit)) {
                result.push_back(hit);
            }
            // An id belongs to one mesh, so the search ends here even if the filter rejected the
            // hit.
            break;
        }
    }

    // Whole meshes.
    std::vector<Mesh *> answer;
    std::set<Mesh *> parentsDone;
    for (Mesh *m : result) {
        const bool part = (m->kind & 0x400) || (m->kind & 0x800);
        if (pickWholeMeshes && part) {
            // The first part met brings in all children of its parent and later parts of that
            // parent add nothing: two picked parts of one body give its children once.
            if (!m->parent || !parentsDone.insert(m->parent).second)
                continue;
            for (Mesh *child : m->parent->children)
                answer.push_back(child);
        } else if (!pickWholeMeshes && m->kind == 2048) {
            continue;
        } else {
            answer.push_back(m);
        }
    }
    return answer;
}
