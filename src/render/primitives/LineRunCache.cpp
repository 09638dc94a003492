/*
 * Saves redrawing an unchanged run of lines by keeping a copy of the framebuffer as it stood after
 * the run. The expected order is watch(), start(), a take() for each line, then end(). While
 * strokes match the cached ones, their meshes are held back in pending; a full match is answered
 * with one blit from the copy, and a mismatch or an early end draws the held lines after all. A
 * run that differs is recorded and copied for next time.
 */
#include "internal/LineRunCache.h"

#include "Mesh.h"
#include "../core/Camera.h"
#include "../core/internal/FrameBuffer.h"
#include "internal/Gl.h"

#include <cstring>

using namespace fenrik::render::internal;

namespace {

LineRunCache *currentRun = nullptr;

// What a framebuffer's colour and depth hold, as far as copying between two of them goes.
std::array<GLint, 7> layoutOf(GLenum target)
{
    // Zeroed so that the early returns leave comparable arrays. With no attachment there are no
    // sizes to ask for, and GL would raise an error.
    std::array<GLint, 7> l{};
    const GLenum colour = GL_COLOR_ATTACHMENT0;
    glGetFramebufferAttachmentParameteriv(target, colour, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &l[0]);
    if (l[0] == GL_NONE)
        return l;
    glGetFramebufferAttachmentParameteriv(target, colour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE,
                                          &l[1]);
    glGetFramebufferAttachmentParameteriv(target, colour, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                          &l[2]);
    glGetFramebufferAttachmentParameteriv(target, colour, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE,
                                          &l[3]);
    glGetFramebufferAttachmentParameteriv(target, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &l[4]);
    if (l[4] == GL_NONE)
        return l;
    glGetFramebufferAttachmentParameteriv(target, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &l[5]);
    glGetFramebufferAttachmentParameteriv(target, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &l[6]);
    return l;
}

// Compares floats by exact bits inside the integer header: 1.0f becomes 0x3F800000, and 0.0f and
// -0.0f count as different.
std::uint64_t bitsOf(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Copies colour and depth from one framebuffer to the other, whatever the masks and scissor.
void blit(GLuint from, GLuint to, GLint w, GLint h)
{
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    GLboolean colourMask[4];
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // The scissor box would clip the blit, so it is off for the copy and put back with the other
    // saved state.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // GL_NEAREST is required here: a blit that includes depth is an error with linear filtering.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glDepthMask(depthMask);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

} // namespace

void setLineRun(LineRunCache *run)
{
    currentRun = run;
}

LineRunCache *lineRun()
{
    return currentRun;
}

LineRunCache::LineRunCache() = default;
LineRunCache::~LineRunCache() = default;

// Opens the span before a run. A take() or end() that comes before start() sets touched, and
// start() then refuses to cache.
void LineRunCache::watch()
{
    state = State::Watching;
    touched = false;
    pending.clear();
    strokes.clear();
}

void LineRunCache::start(bool fromClear, Camera *cam)
{
    // Worked out before state is overwritten on the next line. A start() without a watch() before
    // it is never clean.
    const bool clean = state == State::Watching && !touched && fromClear && cam && glReady();
    state = State::Off;
    pending.clear();
    strokes.clear();
    // Kept even when nothing is cached; replay() draws the held lines with it.
    camera = cam;
    if (!clean)
        return;
    // The target and the clear the run is drawn onto.
    GLint target = 0, samples = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLfloat clearColour[4] = {0, 0, 0, 0};
    GLfloat clearDepth = 1.0f;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glGetIntegerv(GL_SAMPLES, &samples);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    // Copied whole, a target of its own, single-sampled and drawn whole.
    if (target == 0 || samples != 0 || viewport[0] != 0 || viewport[1] != 0 || viewport[2] <= 0 ||
        viewport[3] <= 0 || glIsEnabled(GL_SCISSOR_TEST) || glIsEnabled(GL_STENCIL_TEST))
        return;
    // Everything that must be equal for the copy to be valid: context, target, size, clear colour
    // and clear depth. store() and restore() read the entries by index, 1 for the target, 2 and 3
    // for the size, so the order matters.
    header = {currentGlContext(),
              static_cast<std::uint64_t>(target),
              static_cast<std::uint64_t>(viewport[2]),
              static_cast<std::uint64_t>(viewport[3]),
              bitsOf(clearColour[0]),
              bitsOf(clearColour[1]),
              bitsOf(clearColour[2]),
              bitsOf(clearColour[3]),
              bitsOf(clearDepth)};
    state = header == cachedHeader && !cachedStrokes.empty() ? State::Matching : State::Recording;
}

// Returns true when the cache has taken charge of the line, which the caller then must not draw,
// and false when the caller draws it now. A held mesh must stay alive until the run is resolved,
// because pending keeps bare pointers.
bool LineRunCache::take(Mesh &mesh, std::uint64_t stroke)
{
    if (state == State::Watching)
        touched = true;
    if (state != State::Matching && state != State::Recording)
        return false;
    // A zero stroke cannot be matched, so the run closes here, before the line is drawn, and the
    // copy does not contain it.
    if (stroke == 0) {
        end();
        return false;
    }
    if (state == State::Recording) {
        strokes.push_back(stroke);
        return false;
    }
    if (pending.size() < cachedStrokes.size() && cachedStrokes[pending.size()] == stroke) {
        pending.push_back(&mesh);
        strokes.push_back(stroke);
        // The last cached stroke has arrived. If restore() fails, replay() draws the whole run
        // including this mesh, which is already in pending, so the answer is true either way.
        if (pending.size() == cachedStrokes.size()) {
            if (restore()) {
                ++reused;
                state = State::Off;
                pending.clear();
                return true;
            }
            replay();
            state = State::Off;
        }
        return true;
    }
    // Another run: the lines matched so far are drawn as they come, and it is kept instead.
    replay();
    state = State::Recording;
    strokes.push_back(stroke);
    return false;
}

void LineRunCache::end()
{
    if (state == State::Watching)
        touched = true;
    if (state == State::Matching) {
        // The run stopped short of the cached one, say 3 lines of 5. The 3 are drawn and the cache
        // is dropped, so the next clean run records afresh.
        replay();
        cachedStrokes.clear();
    } else if (state == State::Recording && !strokes.empty()) {
        // Cleared before store() so that a failed copy cannot be matched against the old strokes.
        cachedStrokes.clear();
        if (store()) {
            cachedStrokes = strokes;
            cachedHeader = header;
        }
    }
    if (state != State::Watching)
        state = State::Off;
    pending.clear();
    strokes.clear();
}

void LineRunCache::replay()
{
    // The list is moved out and the state set to Off first, so that a take() reached from
    // drawLineList() returns false and leaves pending alone. The caller's state comes back
    // afterwards.
    const std::vector<Mesh *> lines = std::move(pending);
    pending.clear();
    const State was = state;
    state = State::Off;
    for (Mesh *m : lines)
        m->drawLineList(camera);
    state = was;
}

bool LineRunCache::store()
{
    const auto w = static_cast<unsigned>(header[2]);
    const auto h = static_cast<unsigned>(header[3]);
    // Framebuffer objects are not shared between contexts, so a copy from another context is of no
    // use in this one.
    if (copy && copyContext != header[0])
        copy.reset();
    if (!copy) {
        copy = std::make_unique<FrameBuffer>(w, h, true, std::vector<int>{GL_UNSIGNED_BYTE});
        copyContext = header[0];
    } else if (copy->width != static_cast<int>(w) || copy->height != static_cast<int>(h))
        copy->resize(w, h);
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    // Only between framebuffers of one layout does a copy keep every value.
    const std::array<GLint, 7> target = layoutOf(GL_DRAW_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy->framebuffer);
    const std::array<GLint, 7> own = layoutOf(GL_DRAW_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    if (target != own || target[0] == GL_NONE || target[4] == GL_NONE)
        return false;
    blit(static_cast<GLuint>(draw), copy->framebuffer, static_cast<GLint>(w),
         static_cast<GLint>(h));
    return true;
}

bool LineRunCache::restore()
{
    // Refuses a copy of another size; take() then draws the held lines instead.
    if (!copy || copy->width != static_cast<int>(header[2]) ||
        copy->height != static_cast<int>(header[3]))
        return false;
    blit(copy->framebuffer, static_cast<GLuint>(header[1]), copy->width, copy->height);
    return true;
}
