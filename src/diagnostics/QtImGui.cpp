/*
 * Binds Qt widgets and windows to renderers and passes later calls to the renderer behind the
 * given RenderRef, or to the shared one when the ref is null.
 */
#include "QtImGui.h"

#include "internal/ImGuiRenderer.h"
#include "internal/QWidgetWindowWrapper.h"
#include "internal/QWindowWindowWrapper.h"

#include <iostream>

namespace QtImGui {

namespace {

std::ostream *g_diagnosticStream = nullptr;

ImGuiRenderer *rendererOf(RenderRef ref)
{
    return ref ? ref->renderer() : ImGuiRenderer::instance();
}

template <typename Wrapper, typename Window> RenderRef bind(Window *window, bool defaultRender)
{
    ImGuiRenderer *renderer = defaultRender ? ImGuiRenderer::instance() : new ImGuiRenderer();
    auto *wrapper = new Wrapper(window, renderer);
    // The renderer takes ownership of the wrapper. Binding the shared renderer again deletes its
    // previous wrapper, so the RenderRef returned for that one must not be used any more.
    renderer->initialize(wrapper);
    return wrapper;
}

} // namespace

RenderRef initialize(QWidget *window, bool defaultRender)
{
    return bind<QWidgetWindowWrapper>(window, defaultRender);
}

RenderRef initialize(QWindow *window, bool defaultRender)
{
    return bind<QWindowWindowWrapper>(window, defaultRender);
}

void newFrame(RenderRef ref)
{
    if (ImGuiRenderer *renderer = rendererOf(ref))
        renderer->newFrame();
}

void render(RenderRef ref)
{
    if (ImGuiRenderer *renderer = rendererOf(ref))
        renderer->render();
}

void logBackendState(const char *stage, RenderRef ref)
{
    if (ImGuiRenderer *renderer = rendererOf(ref))
        renderer->logBackendState(stage);
}

std::ostream &diagnosticStream()
{
    return g_diagnosticStream ? *g_diagnosticStream : std::cerr;
}

// Null sends the output back to std::cerr. The stream is not owned and must outlive its use.
void setDiagnosticStream(std::ostream *stream)
{
    g_diagnosticStream = stream;
}

} // namespace QtImGui
