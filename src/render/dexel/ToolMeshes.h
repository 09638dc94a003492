#pragma once

#include <stocksim/ToolAssemblyProfile.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <vector>

class ShaderProgram;
struct MeshData;

namespace gcode {
struct CNC;
struct CncMove;
struct CncTool;
} // namespace gcode

// The tool over the simulated stock: the cutter and, when the tool has a holder outline, its
// stop collar and spindle, each a lit solid of revolution placed at the tool pose. Vertex
// buffers hold position then normal, 3 floats each (24 bytes a vertex), in triangle order.
// GUI thread; the GL calls need the view's context current.

// One drawable solid. Without a current context at build time only vertexCount is filled and
// no GL object is made, so the drawing skips the part.
struct ToolMeshPart
{
    unsigned int vertexArray = 0;
    unsigned int vertexBuffer = 0;
    std::int32_t vertexCount = 0;
    glm::vec3 baseColor{0.0f};
    glm::vec3 ambientColor{0.0f};
    // The context of the buffer, and of the vertex array (arrays are not shared between
    // contexts, so a draw in another one makes its own).
    std::uint64_t context = 0;
    std::uint64_t arrayContext = 0;
};

struct ToolMeshSet
{
    ToolMeshPart cuttingTool;
    ToolMeshPart stopCollar;
    ToolMeshPart spindle;
};

// Tool number to its meshes.
using ToolMeshMap = std::map<std::int32_t, ToolMeshSet>;
using ToolAssemblyProfileMap = std::map<std::int32_t, stocksim::ToolAssemblyProfile>;

struct ToolPose
{
    bool visible = true;
    // Tool tip in display coordinates (mm).
    glm::vec3 position{0.0f};
    // Degrees about +X.
    float aAngle = 0.0f;
    // 0 draws nothing.
    std::int32_t toolNumber = 0;
};

namespace tool_mesh_colors {
inline const glm::vec3 kCuttingBase(0.82f, 0.68f, 0.22f);
inline const glm::vec3 kCuttingAmbient(0.2f, 0.17f, 0.08f);
inline const glm::vec3 kStopCollarBase(0.2f, 0.22f, 0.24f);
inline const glm::vec3 kStopCollarAmbient(0.05f, 0.055f, 0.06f);
inline const glm::vec3 kSpindleBase(0.62f, 0.66f, 0.7f);
inline const glm::vec3 kSpindleAmbient(0.12f, 0.13f, 0.14f);
} // namespace tool_mesh_colors

inline constexpr int kToolMeshSegments = 48;

// (0, 0, -1) for a program machined from the bottom side, else (0, 0, 1).
glm::vec3 toolMeshAxis(bool bottomSide);
// Where the holder begins above the tip: the lowest first point of the valid stop collar and
// spindle outlines; 0 without a profile or a valid outline.
float holderStartHeight(const stocksim::ToolAssemblyProfile *profile);
// The cutter's display outline as (radius, height) samples: the cutting profile carried up to
// the holder by the shank when a holder starts above 0, else the outline closed by a 20 mm
// stub at full radius. Both empty when the tool has no profile.
void cuttingToolDisplayProfile(const gcode::CncTool &tool, float holderStart,
                               std::vector<float> &radii, std::vector<float> &heights);
// One vertex per triangle corner, each followed by the triangle's unit normal; triangles of no
// area (|n|^2 < 1e-10) are dropped, their normal being undefined.
std::vector<float> flattenMeshForShading(const MeshData &mesh);
// The flattened cutter and holder-part solids. Both throw GeometryError when the samples
// cannot be revolved; an invalid holder outline gives no vertices.
std::vector<float> cuttingToolVertices(const gcode::CncTool &tool, bool bottomSide,
                                       float holderStart);
std::vector<float> holderPartVertices(const std::vector<stocksim::ProfilePoint> &polyline,
                                      bool bottomSide);

ToolMeshPart buildCuttingToolMesh(const gcode::CncTool &tool, bool bottomSide, float holderStart);
ToolMeshPart buildHolderPartMesh(const std::vector<stocksim::ProfilePoint> &polyline,
                                 bool bottomSide, const glm::vec3 &baseColor,
                                 const glm::vec3 &ambientColor);
// `profile` may be null: the tool has no holder description.
ToolMeshSet buildToolMeshSet(const gcode::CncTool &tool,
                             const stocksim::ToolAssemblyProfile *profile, bool bottomSide);
// One set per tool number with a cutting profile; the first tool of a number wins. Release
// the previous map first.
ToolMeshMap buildToolMeshSets(const gcode::CNC &cnc, bool bottomSide,
                              const ToolAssemblyProfileMap &profiles);
// Frees every part's GL objects, zeroes names and counts and empties the map.
void releaseToolMeshes(ToolMeshMap &meshes);

// The pose at move `index` (clamped) in stock coordinates; without moves or a tool there the
// pose draws nothing.
ToolPose toolPoseAt(const gcode::CNC &cnc, std::int64_t index, bool visible);
// The pose matching the stock a renderer shows at frame status `frameStatus`: the move before
// that frame, moved by the display offset.
ToolPose toolPoseForFrame(const gcode::CNC &cnc, std::int64_t frameStatus, bool visible,
                          const glm::vec3 &stockCenterOffset);
// Tip translation, then minus A about +X.
glm::mat4 toolPoseModel(const ToolPose &pose);

// Floats a vertex of a tool mesh part: position, then normal.
inline constexpr std::int32_t kToolMeshFloats = 6;
// The part's vertex array and buffer made in the current context for `floats` floats of that
// layout, filled from vertices (left unfilled when null), static or updated in place.
void makeToolMeshBuffer(ToolMeshPart &part, const float *vertices, std::int64_t floats,
                        bool dynamic);

// Position + normal floats (6 a vertex, triangle order) uploaded as one lit part.
ToolMeshPart uploadToolMeshPart(const std::vector<float> &vertices, const glm::vec3 &baseColor,
                                const glm::vec3 &ambientColor);
void releaseToolMeshPart(ToolMeshPart &part);
// One part with the tool program and its own model matrix (culling and blending off).
void drawToolMeshPart(ToolMeshPart &part, ShaderProgram &toolProgram, const glm::mat4 &model,
                      const glm::mat4 &view, const glm::mat4 &projection);

// The lit tool program (model and normal_matrix through setModel, uView, uProj, uBaseColor,
// uAmbientColor); the caller owns it.
ShaderProgram *createToolProgram();
// Draws the pose's set with face culling and blending off (restored after). Nothing for an
// invisible pose or a tool without a set.
void drawToolPose(ToolMeshMap &meshes, const ToolPose &pose, ShaderProgram &toolProgram,
                  const glm::mat4 &view, const glm::mat4 &projection);
