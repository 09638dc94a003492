#pragma once

// The rotary relief as a headless operation: the part sampled around the rotary (A) axis, which
// is the X axis of the work frame, each tool's layered (or finishing) passes made into one
// toolpath with its A angles, radius sides and feed factors, and a machining time estimate.

#include "OperationResult.h"

#include <geometry/Box3.h>
#include <geometry/mesh/MeshData.h>
#include <toolpath/Toolpath.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

class JobContext;

namespace toolpath {

// Answers of a rotary relief besides kGenerationDone, kInvalidRequest (values the passes cannot
// be built from) and kGenerationFailed (a generator failure, or a grid past the memory budget).
enum RotaryReliefResult : std::int32_t
{
    // A tool the rotary passes cannot be cut with: no knife profile for its type (drill,
    // thread), or dimensions no profile can be built from. The work area asks for another
    // tool combination.
    kRotaryToolRefused = -5,
};

// The knife map one tool gets: its profile and the arguments of FBVH::buildKnifeMap, or the
// bull nose map (bullNose, cornerRadius).
struct RotaryKnife
{
    std::int32_t profile = 0;
    float width = 0.0f;
    float angle = 0.0f;
    float tipRadius = 0.0f;
    float taperHeight = 10.0f;
    bool bullNose = false;
    float cornerRadius = 0.0f;
};

// The knife of the request's tool, widened by the side allowance on every side; false, with an
// English reason, for a tool refused (a type without a profile, a radius that is no positive
// number of at most 50 mm, a cone angle outside 0..90 degrees, a tip or corner larger than the
// tool, a taper without height).
bool rotaryKnifeOf(const PathGenParams &tool, float sideAllowance, RotaryKnife &knife,
                   std::string &reason);
// The distance between passes in mm: the request's step-over percent of the tool's effective
// diameter (the tip for engraving tools, the corner ball for tapered ball noses).
float rotaryStepOver(const PathGenParams &tool);

// Seconds to machine the pass list (w > 0.5 ends a pass) with the request's feeds (mm/min),
// every rate limited by what the rotary axis reaches at the point's radius. A point on the
// axis has no such limit, and a length at a rate that is no positive number costs nothing:
// the estimate stays finite. Logs the result.
double estimateRotaryProcessingTime(const std::vector<glm::vec4> &points,
                                    const PathGenParams &request);

// The toolpath the rotary export writes of a pass list and its per-point channels (an entry
// missing reads 0): segment pairs, a pass's last point (w > 0.5) starting a rapid link, one
// into a fresh pass (w exactly 0) written three times at each end; the rest cut. Empty below
// two points.
Toolpath rotaryPassToolpath(const std::vector<glm::vec4> &points,
                            const std::vector<std::int32_t> &codes,
                            const std::vector<std::int32_t> &flags,
                            const std::vector<double> &feeds);

// Most bytes the rotary grids of one tool may take (cells, samples and widened copy).
inline constexpr std::uint64_t kRotaryGridBudgetBytes = std::uint64_t(2) << 30;
// Bytes the rotary grids over these boxes (work frame, the A axis the X axis) need at the cell
// size: per cell the part grid, its sample, the widened grid and the widening's bounds.
std::uint64_t rotaryGridBytes(const Box3 &parts, const Box3 &workArea, float cellSize);

} // namespace toolpath

namespace cam {

// A triangle mesh of the part as the scene holds it: positions and indices (none: the positions
// in threes) and its world matrix.
struct RotaryPartPiece
{
    MeshData mesh;
    glm::mat4 world{1.0f};
};

// Everything a rotary relief reads, copied from the record, its tools and the scene.
struct RotaryReliefInput
{
    toolpath::PathGenParams primary;
    // One request per tool after the first, in tool order; each keeps the first's side
    // allowance.
    std::vector<toolpath::PathGenParams> furtherTools;
    // The work frame: the coordinate node's world matrix. Without a node the run fails.
    bool hasNode = false;
    glm::mat4 nodeWorld{1.0f};
    // The part the passes carve around: every model of the coordinate layer.
    std::vector<RotaryPartPiece> part;
    // The world boxes of the models to carve (the operation's, or every part when it names
    // none): the work area of the grids.
    std::vector<Box3> carvedBoxes;
};

// Carves the part tool by tool (a finishing tool walks the part's surface, the others cut
// layer by layer), each tool's passes one toolpath under its place in the operation's list; a
// tool without passes has none. The code is kGenerationDone, kRotaryToolRefused (refusal
// names why), kInvalidRequest or kGenerationFailed, nothing made but on success;
// processingTime is the estimate of the last tool's passes. Progress by steps, Stop between
// them and inside the grids and passes (JobCancelled). Any thread; the input is the caller's.
OperationResult generateRotaryRelief(const RotaryReliefInput &input, JobContext &job);

} // namespace cam
