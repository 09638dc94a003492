#pragma once

#include <gcode/reader/GcodeLineGeometry.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ShaderProgram;

// Draws the moves of a loaded G-code program as one line mesh coloured by cutting power
// (rapid moves red, cuts green by power), up to a display line, optionally without rapid
// moves, with a depth-edge shade, and an axis gizmo at the program origin sized to the
// toolpath (three arrows and billboard letters X, Y, Z). The geometry is a plain value built
// headless by GcodeViewer; the renderer uploads it once and keeps no client copy.
// GUI thread, with the hosting view's GL 3.3 context current for construction, upload, draw
// and destruction.
class GcodeRenderer
{
public:
    // Builds the program and the line mesh and uploads `geometry` (consumed). A geometry that
    // makes its vertices from a program is uploaded while that program is kept.
    explicit GcodeRenderer(GcodeLineGeometry geometry);
    ~GcodeRenderer();
    GcodeRenderer(const GcodeRenderer &) = delete;
    GcodeRenderer &operator=(const GcodeRenderer &) = delete;

    // Replaces the line data (consumed) and rebuilds the gizmo.
    void upload(GcodeLineGeometry geometry);
    void draw(const glm::mat4 &view, const glm::mat4 &projection);
    void setDisplayIndex(std::int32_t index) { displayIndex = index; }
    // Limited to 0..maxLine (any non-negative value while maxLine is 0).
    void setDisplayIndexClamped(std::int32_t index);
    // (displayIndex, maxLine).
    std::pair<std::int32_t, std::int32_t> displayRange() const { return {displayIndex, maxLine}; }

    std::int32_t maxLineNumber() const { return maxLine; }
    // Box of the drawn moves of the last geometry (zero when it drew none), mm.
    const std::array<float, 3> &boxMin() const { return geometryMin; }
    const std::array<float, 3> &boxMax() const { return geometryMax; }
    std::int32_t currentDisplayIndex() const { return displayIndex; }
    std::int32_t lineVertexCount() const { return vertexCount; }
    std::size_t axisTriangleCount() const { return axisIndices.size() / 3; }
    const std::array<glm::vec3, 3> &labelAnchors() const { return axisLabelAnchors; }
    // True when the program built; a broken one draws nothing.
    bool programValid() const;

    // Written by the host: playback state it keeps here, the model translation, the rapid
    // filter and the shading.
    bool playing = false;
    glm::vec3 offset{0.0f};
    std::int32_t playSpeedPercent = 100;
    // Tool filter of the shader: a move is drawn when its tool number shares a bit with the
    // mask; not positive filters nothing.
    std::int32_t vertexTypeMask = -1;
    bool showAxes = true;
    bool hideFastMoves = false;
    bool edlEnabled = true;
    float edlStrength = 100.0f;
    float edlRadius = 5.0f;

private:
    void takeGeometry(GcodeLineGeometry &geometry);
    void buildAxisGizmo(const std::array<float, 3> &boxMin, const std::array<float, 3> &boxMax,
                        std::vector<GcodeVertex> &letters);

    std::unique_ptr<ShaderProgram> shaderProgram;
    std::uint64_t context = 0;
    std::uint32_t lineVao = 0;
    std::uint32_t lineVbo = 0;
    std::uint32_t axisVao = 0;
    std::uint32_t axisVbo = 0;
    std::uint32_t axisEbo = 0;
    std::vector<GcodeVertex> axisVertices;
    std::vector<std::uint32_t> axisIndices;
    std::int32_t displayIndex = 0;
    std::int32_t maxLine = 0;
    std::int32_t vertexCount = 0;
    std::array<glm::vec3, 3> axisLabelAnchors{};
    std::array<float, 3> geometryMin{};
    std::array<float, 3> geometryMax{};
};
