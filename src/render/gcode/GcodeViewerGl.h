#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <utility>

class GcodeRenderer;
class GcodeToolMeshSet;
class GcodeViewer;

// The drawing of one GcodeViewer: its renderer and tool meshes, the display position of
// playback and where the active tool stands. The viewer stays a plain value read headless
// (possibly on a loader thread); this view takes its line geometry once the read is done.
// The viewer must outlive its use here until clear() or the next finishLoad().
// GUI thread, with the hosting view's GL context current for every call.
class GcodeViewerGl
{
public:
    GcodeViewerGl();
    ~GcodeViewerGl();
    GcodeViewerGl(const GcodeViewerGl &) = delete;
    GcodeViewerGl &operator=(const GcodeViewerGl &) = delete;

    // After viewer.finishLoad(): uploads its line geometry (creating the renderer on the
    // first one), shows the whole program, rebuilds the tool meshes and places the tool.
    void finishLoad(GcodeViewer &viewer);
    // After a visibility change of the viewer: uploads its new geometry, shows all.
    void updateGeometry();
    // Forgets the viewer; the renderer keeps an empty geometry, the tool meshes go.
    void clear();
    // The line mesh, then the tool meshes when the viewer shows tools; nothing while the
    // viewer is not visible.
    void render(const glm::mat4 &view, const glm::mat4 &projection);

    void setDisplayLine(std::int32_t line);
    void setDisplayLineUnclamped(std::int32_t line);
    // Integer part towards zero, unclamped.
    void setDisplayLine(float line);
    void setDisplayFraction(float fraction);
    void rewind();
    // (display line, line count); (0, 0) without a renderer.
    std::pair<std::int32_t, std::int32_t> displayRange() const;
    GcodeRenderer *setPlaying(bool playing);
    void togglePlaying();
    std::int32_t playSpeed() const;
    void setPlaySpeed(float percent);
    // Translation of the drawing, mm; the tool placement follows.
    void setOffset(const glm::vec3 &offset);

    GcodeRenderer *renderer() const { return m_renderer.get(); }
    GcodeToolMeshSet &toolMeshes() const { return *m_toolMeshes; }

private:
    void uploadGeometry();
    void showAll();
    void updateToolPlacement();

    GcodeViewer *m_viewer = nullptr;
    std::unique_ptr<GcodeRenderer> m_renderer;
    std::unique_ptr<GcodeToolMeshSet> m_toolMeshes;
};
