#pragma once

#include "WindowWrapper.h"

namespace QtImGui {

class ImGuiRenderer;

// A wrapper that knows the renderer it was made for. Deleting it from
// outside destroys that renderer too, unless it is the process-wide one;
// when the renderer deletes it (a new binding, its own destruction) the
// renderer is left alone, so each of the two is destroyed exactly once.
class QWindowWrapper : public WindowWrapper
{
public:
    explicit QWindowWrapper(ImGuiRenderer *renderer);
    ~QWindowWrapper() override;
    QWindowWrapper(const QWindowWrapper &) = delete;
    QWindowWrapper &operator=(const QWindowWrapper &) = delete;

    // Null once the renderer has let go of this wrapper.
    ImGuiRenderer *renderer() const { return m_renderer; }

private:
    friend class ImGuiRenderer;
    void detachRenderer() { m_renderer = nullptr; }

    ImGuiRenderer *m_renderer;
};

} // namespace QtImGui
