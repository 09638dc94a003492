/*
 * Turns a program's moves into coloured line segments, uploads them once and draws a prefix of
 * them. toolpathLineVertices walks the moves in order and records, beside the vertices, how many
 * exist after each move; buildToolpathLines puts the vertices in a GL buffer and keeps that table
 * on the CPU. To draw, toolpathLineDrawCount looks the simulation's move up in the table and
 * drawToolpathLines draws that many vertices, so progress needs no new upload. A changed filter or
 * offset does need a rebuild, since both are baked into the vertices.
 */
#include "ToolpathLineBuffer.h"

#include "../core/ShaderProgram.h"
#include "../internal/Gl.h"
#include "internal/VertexLayout.h"

#include <gcode/reader/CNC.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::GlObject;
using fenrik::render::internal::glReady;
using fenrik::render::internal::releaseGlObject;

namespace {

const glm::vec3 kRapidColour(0.95f, 0.0f, 0.0f);
const glm::vec3 kCutColour(0.0f, 0.0f, 1.0f);

// A vertex behind the camera goes to a clip position outside the view instead of being
// projected through the eye.
const char *const kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aColour;
uniform mat4 uView;
uniform mat4 uProj;
out vec3 vColour;
void main()
{
    vec4 eye = uView * vec4(aPosition, 1.0);
    gl_Position = -eye.z <= 0.001 ? vec4(2.0, 2.0, 1.0, 1.0) : uProj * eye;
    vColour = aColour;
}
)";

const char *const kLineFragment = R"(#version 330 core
in vec3 vColour;
out vec4 fragColour;
void main()
{
    fragColour = vec4(vColour, 1.0);
}
)";

bool passes(const ToolpathLineFilter &filter, std::int32_t number)
{
    if (filter.empty())
        return true;
    // Once the filter has entries, a number missing from it is rejected like one set to false: {1:
    // true, 2: false} passes 1 but neither 2 nor 3.
    const auto found = filter.find(number);
    return found != filter.end() && found->second;
}

void fill(ToolpathLineFilter &filter, const std::vector<std::int32_t> &numbers, bool selected)
{
    // Clearing first drops numbers of an earlier program. With no numbers to enter the filter
    // stays empty, which passes() reads as everything selected, whatever `selected` says.
    filter.clear();
    for (std::int32_t n : numbers)
        filter[n] = selected;
}

} // namespace

std::vector<std::int32_t> collectToolNumbers(const gcode::CNC &cnc)
{
    std::set<std::int32_t> numbers;
    for (const gcode::CncTool &tool : cnc.tools)
        if (tool.number > 0)
            numbers.insert(tool.number);
    // The runs are read as well as the tool table, so a number that only a run uses still gets an
    // entry; the set removes duplicates and sorts.
    for (const gcode::CncRun &run : cnc.runs)
        if (run.toolNumber > 0)
            numbers.insert(run.toolNumber);
    return {numbers.begin(), numbers.end()};
}

std::vector<std::int32_t> collectToolpathNumbers(const gcode::CNC &cnc)
{
    std::set<std::int32_t> numbers;
    for (const gcode::CncRun &run : cnc.runs)
        if (run.toolpathNumber > 0)
            numbers.insert(run.toolpathNumber);
    return {numbers.begin(), numbers.end()};
}

void fillToolFilter(ToolpathLineFilter &filter, const gcode::CNC &cnc, bool selected)
{
    fill(filter, collectToolNumbers(cnc), selected);
}

void fillToolpathFilter(ToolpathLineFilter &filter, const gcode::CNC &cnc, bool selected)
{
    fill(filter, collectToolpathNumbers(cnc), selected);
}

std::vector<ToolpathLineVertex> toolpathLineVertices(const gcode::CNC &cnc,
                                                     const ToolpathLineFilter &toolFilter,
                                                     const ToolpathLineFilter &toolpathFilter,
                                                     const glm::vec3 &stockCenterOffset,
                                                     std::vector<std::int32_t> &verticesAfterMove)
{
    const std::size_t n = cnc.moves.size();
    // Two vertices per move at most, each counted in 32 bits.
    if (n > std::size_t(std::numeric_limits<std::int32_t>::max() / 2))
        throw std::length_error("too many moves for the toolpath lines: " + std::to_string(n));
    // One entry per move even when no line results, so every move index has a count. Entry 0 stays
    // 0 because the first move has no predecessor to draw from.
    verticesAfterMove.assign(n, 0);
    std::vector<ToolpathLineVertex> vertices;
    if (n <= 1)
        return vertices;
    const auto at = [&](const gcode::CncMove &m) {
        return glm::vec3(m.position[0], m.position[1], m.position[2]) + stockCenterOffset;
    };
    // The walker is asked once per move, in program order; pr carries the last answer over, so the
    // previous move is not looked up again.
    gcode::CncRunWalker runs(cnc);
    gcode::CncRun pr = runs.of(cnc.moves[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const gcode::CncMove &p = cnc.moves[i - 1];
        const gcode::CncMove &m = cnc.moves[i];
        const gcode::CncRun mr = runs.of(m);
        const gcode::CncRun previousRun = pr;
        // Has to advance before the `continue` below, or the move after a skipped one would be
        // compared with an outdated run.
        pr = mr;
        // Written before the test so that a skipped move repeats the count so far. Four moves with
        // tools 1, 1, 2, 2 on one toolpath, all passing, give {0, 2, 2, 4}: the tool change at
        // move 2 adds nothing.
        verticesAfterMove[i] = std::int32_t(vertices.size());
        const bool rapid = m.command == gcode::CncMotion::G0;
        // The equality tests make both ends share tool and toolpath, so passing only the later
        // move's numbers through the filters covers the whole segment.
        if (previousRun.toolNumber <= 0 || previousRun.toolNumber != mr.toolNumber ||
            previousRun.toolpathNumber != mr.toolpathNumber || !passes(toolFilter, mr.toolNumber) ||
            !passes(toolpathFilter, mr.toolpathNumber))
            continue;
        const glm::vec3 colour = rapid ? kRapidColour : kCutColour;
        vertices.push_back({at(p), colour});
        vertices.push_back({at(m), colour});
        verticesAfterMove[i] = std::int32_t(vertices.size());
    }
    return vertices;
}

ToolpathLineBuffer buildToolpathLines(const gcode::CNC &cnc, const ToolpathLineFilter &toolFilter,
                                      const ToolpathLineFilter &toolpathFilter,
                                      const glm::vec3 &stockCenterOffset)
{
    ToolpathLineBuffer buffer;
    const std::vector<ToolpathLineVertex> vertices = toolpathLineVertices(
        cnc, toolFilter, toolpathFilter, stockCenterOffset, buffer.verticesAfterMove);
    // The table is already filled here; vertexCount stays 0, so the draw count of such a buffer is
    // 0.
    if (vertices.empty() || !glReady())
        return buffer;
    buffer.context = currentGlContext();
    glGenVertexArrays(1, &buffer.vertexArray);
    glGenBuffers(1, &buffer.vertexBuffer);
    glBindVertexArray(buffer.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(ToolpathLineVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    static_assert(offsetof(ToolpathLineVertex, colour) == 3 * sizeof(float),
                  "the colour follows the position");
    // Runs while both the array and the buffer are bound, because the vertex array captures the
    // buffer bound at this moment. Unbinding the buffer afterwards does not undo that.
    dexel_vertex::bindTwoVec3Attributes();
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    buffer.vertexCount = std::int32_t(vertices.size());
    buffer.program.reset(ShaderProgram::createShared(kLineVertex, kLineFragment));
    return buffer;
}

void releaseToolpathLines(ToolpathLineBuffer &buffer)
{
    // Both releases read the context, so it is cleared only at the end.
    releaseGlObject(buffer.context, GlObject::VertexArray, buffer.vertexArray);
    releaseGlObject(buffer.context, GlObject::Buffer, buffer.vertexBuffer);
    buffer.vertexArray = 0;
    buffer.vertexBuffer = 0;
    buffer.vertexCount = 0;
    buffer.verticesAfterMove.clear();
    buffer.program.reset();
    buffer.context = 0;
}

std::int32_t toolpathLineDrawCount(const ToolpathLineBuffer &buffer,
                                   const ToolpathLineCursor &cursor)
{
    std::int32_t k = buffer.vertexCount;
    if (k <= 0)
        return 0;
    if (cursor.onlyTraversed && cursor.totalSteps > 0 && !buffer.verticesAfterMove.empty()) {
        // A run that is paused or finished leaves currentStep for the placed move, provided a
        // valid pose exists and the run is not a final-result one.
        const bool following = cursor.runKind != 0 || !cursor.toolPoseValid ||
                               (cursor.running && !cursor.paused && !cursor.finished);
        const std::int64_t move = following ? cursor.currentStep : cursor.toolPoseMove;
        const std::int64_t last = std::int64_t(buffer.verticesAfterMove.size()) - 1;
        // The table is not empty here, so last is at least 0 and the clamp range is valid. With
        // {0, 2, 2, 4}, move 2 gives 2 vertices, move 9 is held to entry 3 and gives 4, and move
        // -1 gives 0.
        k = buffer.verticesAfterMove[std::size_t(std::clamp<std::int64_t>(move, 0, last))];
    }
    return std::max(k, 0);
}

void drawToolpathLines(ToolpathLineBuffer &buffer, std::int32_t count, const glm::mat4 &view,
                       const glm::mat4 &projection)
{
    count = std::min(count, buffer.vertexCount);
    // Vertex arrays are not shared between contexts: in another one the same name could denote a
    // different array or none, so nothing is drawn there.
    if (count < 1 || !buffer.vertexArray || !buffer.program || !glReady() ||
        currentGlContext() != buffer.context)
        return;
    buffer.program->use();
    buffer.program->setMat4("uView", view);
    buffer.program->setMat4("uProj", projection);
    glBindVertexArray(buffer.vertexArray);
    // GL_LINES takes vertices in pairs. Counts from the table are even, so no segment is cut in
    // half.
    glDrawArrays(GL_LINES, 0, count);
    glBindVertexArray(0);
}
