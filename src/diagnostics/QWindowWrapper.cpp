#include "internal/QWindowWrapper.h"

#include "internal/ImGuiRenderer.h"

namespace QtImGui {

QWindowWrapper::QWindowWrapper(ImGuiRenderer *renderer) : m_renderer(renderer) {}

QWindowWrapper::~QWindowWrapper()
{
    if (!m_renderer || ImGuiRenderer::isInstance(m_renderer))
        return;
    // The renderer must not delete this wrapper a second time.
    m_renderer->releaseWindow(this);
    delete m_renderer;
}

} // namespace QtImGui
