#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class DrawnStockBuffer;
struct ToolMeshPart;

// The CPU preview's one program: the tri-dexel stock shaded like the GPU preview's (depth
// colour ramp, wrapped main and fill light, Fresnel specular, rim, filmic tone curve, an
// optional tri-planar picture) and other meshes in a plain light. GUI thread, with the view's
// context current.

namespace tridexel_shading_text {
inline constexpr const char kShaderFailed[] = "TriDexel preview shader: ";
inline constexpr const char kLinkFailed[] = "TriDexel preview link: ";
} // namespace tridexel_shading_text

// What a stock draw reads; millimetres in the simulation's frame.
struct TriDexelShadingInputs
{
    glm::mat4 model{1.0f};
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 stockMin{0.0f};
    glm::vec3 stockMax{0.0f};
    float shadingDepthOffset = 0.0f;
    float maxDepth = 1.0f;
    // Multiplies the stock's depth colours: a material tone where the stock stands on a light
    // background.
    glm::vec3 tint{1.0f};
    // A laser's program: the floors just under the stock's top (stockMax.z) are the beam's
    // burns and are drawn charred.
    bool burnMarks = false;
};

class TriDexelStockShading
{
public:
    TriDexelStockShading() = default;
    ~TriDexelStockShading();
    TriDexelStockShading(const TriDexelStockShading &) = delete;
    TriDexelStockShading &operator=(const TriDexelStockShading &) = delete;

    // Builds the program once. Throws std::runtime_error "TriDexel preview shader: " or
    // "TriDexel preview link: " followed by the log.
    void buildTriDexelPreviewProgram();
    // RGBA rows, top first; empty switches the picture off.
    void setDisplayTexture(std::int32_t width, std::int32_t height,
                           const std::vector<std::uint8_t> &rgba);
    // The stock surface; `stockSurface` false gives the plain light in baseColor.
    void draw(ToolMeshPart &part, const TriDexelShadingInputs &inputs, bool stockSurface,
              const glm::vec3 &baseColor);
    // The stock's ranges of its buffer, the same way.
    void draw(DrawnStockBuffer &stock, const TriDexelShadingInputs &inputs, bool stockSurface,
              const glm::vec3 &baseColor);
    void release();

    unsigned int program() const { return m_program; }

private:
    void drawRanges(ToolMeshPart &part, const std::int32_t *firsts, const std::int32_t *counts,
                    std::int32_t ranges, const TriDexelShadingInputs &inputs, bool stockSurface,
                    const glm::vec3 &baseColor);

    std::uint64_t m_context = 0;
    unsigned int m_program = 0;
    unsigned int m_texture = 0;
    bool m_textured = false;
};

// The largest of 10 x the cell size and 2 x the stock box diagonal.
float triDexelMaxDepth(const glm::vec3 &stockMin, const glm::vec3 &stockMax, float cellSize);
