#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ShaderProgram;

// A ray-cast picture laid over the 3D view: per pixel RGB and the window depth in [0, 1],
// bottom row first, stretched over the viewport. Drawn with the depth test and its own
// depths, so scene meshes in front of the stock hide it and the stock hides what lies
// behind it; pixels with a depth above 1 (nothing hit) leave the view as it is.
// GUI thread; draw with the view's context current.
class DexelFrameOverlay
{
public:
    DexelFrameOverlay();
    ~DexelFrameOverlay();
    DexelFrameOverlay(const DexelFrameOverlay &) = delete;
    DexelFrameOverlay &operator=(const DexelFrameOverlay &) = delete;

    // Four floats a pixel; a short or empty buffer clears the picture.
    void setFrame(int width, int height, std::vector<float> rgbDepth);
    void clear();
    bool hasFrame() const { return m_width > 0 && m_height > 0; }
    void draw();

    // Depth of a pixel that hit nothing.
    static constexpr float kNoHit = 2.0f;

private:
    void release();

    std::unique_ptr<ShaderProgram> m_program;
    std::vector<float> m_pending;
    bool m_dirty = false;
    int m_width = 0;
    int m_height = 0;
    unsigned int m_texture = 0;
    unsigned int m_vao = 0;
    unsigned int m_vbo = 0;
    std::uint64_t m_context = 0;
};
