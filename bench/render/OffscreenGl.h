#pragma once

// The GL context of the drawing benchmarks: the render surface format, made current on an
// offscreen surface with a square framebuffer of depth and stencil bound as the target and the
// viewport set to it. Without a display (run under xvfb-run) or the GL functions there is no
// context, and the benchmarks that draw skip.

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <memory>

class OffscreenGl
{
public:
    explicit OffscreenGl(int viewport);

    // The current context, or null when none could be made.
    QOpenGLContext *context() { return m_ready ? &m_context : nullptr; }

private:
    QOpenGLContext m_context;
    QOffscreenSurface m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_target;
    bool m_ready = false;
};
