/*
 * Builds the context in steps that each need the one before, and returns early when one fails, so
 * the ready flag is set only after the framebuffer is bound.
 */
#include "OffscreenGl.h"

#include <render/core/internal/GlContext.h>

#include <QOpenGLFunctions>

OffscreenGl::OffscreenGl(int viewport)
{
    m_context.setFormat(renderSurfaceFormat());
    if (!m_context.create())
        return;
    m_surface.setFormat(m_context.format());
    m_surface.create();
    if (!m_context.makeCurrent(&m_surface) || !loadGlFunctions())
        return;
    m_target = std::make_unique<QOpenGLFramebufferObject>(
        viewport, viewport, QOpenGLFramebufferObject::CombinedDepthStencil);
    m_target->bind();
    m_context.functions()->glViewport(0, 0, viewport, viewport);
    m_ready = true;
}
