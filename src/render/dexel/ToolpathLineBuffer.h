#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class ShaderProgram;

namespace gcode {
struct CNC;
}

// The toolpath drawn over the simulated stock: one line segment per move, red for rapids and
// blue for cutting moves, filtered by tool and toolpath number, drawn up to the move the
// simulation has reached.

// Tool or toolpath number -> selected. An empty filter lets everything through.
using ToolpathLineFilter = std::map<std::int32_t, bool>;

// One line vertex: display position, then colour. 24 bytes, as uploaded.
struct ToolpathLineVertex
{
    glm::vec3 position;
    glm::vec3 colour;
};
static_assert(sizeof(ToolpathLineVertex) == 24, "the vertex buffer's stride");

// The lines of one program on the GPU. Build with buildToolpathLines with the view's context
// current; release the previous buffer before taking a new one over. GUI thread.
struct ToolpathLineBuffer
{
    unsigned int vertexArray = 0;
    unsigned int vertexBuffer = 0;
    std::int32_t vertexCount = 0;
    // Per move of the program: line vertices up to and including that move.
    std::vector<std::int32_t> verticesAfterMove;
    // The context that owns the GL objects, and the line program.
    std::uint64_t context = 0;
    std::shared_ptr<ShaderProgram> program;
};

// Where the simulation stands, as far as the drawn prefix of the path goes.
struct ToolpathLineCursor
{
    bool onlyTraversed = true;
    std::int64_t totalSteps = 0;
    std::int64_t currentStep = 0;
    // Not 0: a final-result run.
    std::int32_t runKind = 0;
    bool toolPoseValid = false;
    bool running = false;
    bool paused = false;
    bool finished = false;
    // The move at which a load or a scrub placed the tool.
    std::int64_t toolPoseMove = 0;
};

// The distinct positive tool numbers of the tool table and the moves, sorted.
std::vector<std::int32_t> collectToolNumbers(const gcode::CNC &cnc);
// The distinct positive toolpath numbers of the moves, sorted.
std::vector<std::int32_t> collectToolpathNumbers(const gcode::CNC &cnc);
// Empties the filter, then enters every number of the program with `selected`.
void fillToolFilter(ToolpathLineFilter &filter, const gcode::CNC &cnc, bool selected);
void fillToolpathFilter(ToolpathLineFilter &filter, const gcode::CNC &cnc, bool selected);

// The vertices of the program's lines and, in `verticesAfterMove`, the count after each move.
// A move makes a segment from the move before it when both have the same positive tool and the
// same toolpath, both filters pass it and its command is a motion (G0 to G3). Throws
// std::length_error past 32-bit vertex counts.
std::vector<ToolpathLineVertex> toolpathLineVertices(const gcode::CNC &cnc,
                                                     const ToolpathLineFilter &toolFilter,
                                                     const ToolpathLineFilter &toolpathFilter,
                                                     const glm::vec3 &stockCenterOffset,
                                                     std::vector<std::int32_t> &verticesAfterMove);
// The same uploaded; no GL objects when there are no lines or no current context.
ToolpathLineBuffer buildToolpathLines(const gcode::CNC &cnc, const ToolpathLineFilter &toolFilter,
                                      const ToolpathLineFilter &toolpathFilter,
                                      const glm::vec3 &stockCenterOffset);
void releaseToolpathLines(ToolpathLineBuffer &buffer);

// How many vertices to draw: all of them, or with onlyTraversed those up to the move the
// simulation shows (the current step while it runs or after a final result, else the tool's
// placed move). 0 draws nothing.
std::int32_t toolpathLineDrawCount(const ToolpathLineBuffer &buffer,
                                   const ToolpathLineCursor &cursor);
// Draws the first `count` vertices as lines with the view and projection. Vertices behind the
// camera are moved out of the view, so a segment reaching behind the eye is cut away rather
// than drawn through it.
void drawToolpathLines(ToolpathLineBuffer &buffer, std::int32_t count, const glm::mat4 &view,
                       const glm::mat4 &projection);
