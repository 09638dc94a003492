#pragma once

// The 3D relief as a headless operation: each tool's height-map passes over the part, region
// by region of the chosen boundary (each model's outline, the machine grid, or the selected
// vectors), one toolpath per tool and region.

#include "OperationResult.h"
#include "ReliefRules.h"
#include "TriDexelSimulation.h"

#include <gcode/export/ExportSnapshot.h>
#include <geometry/FlaggedContour.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class JobContext;

namespace simulation::BVHImp {
class BVH;
}

namespace cam {

// Answers of a relief run besides kGenerationDone.
enum ReliefResult : std::int32_t
{
    // A tool whose record cannot make a tool map (a size out of bounds, an angle the flank
    // cannot have) or whose type has no profile here (drill, thread).
    kReliefToolRefused = -5,
    // No tool made any pass.
    kReliefNothingMade = -25,
    // The rest machining could not simulate the stock left by its source toolpaths (no
    // simulation, no program, a simulation that failed or did not end in time).
    kReliefRestFailed = -26,
    // A rest machining whose tool had its lines but found nothing its source toolpaths left.
    kReliefRestNothingLeft = -27,
};

// One object of the relief's selection, in the work frame.
struct ReliefTarget
{
    enum Kind
    {
        Model,     // an ordinary model
        FaceModel, // the model a selected face set belongs to
        Shape,     // a 2D shape
    } kind = Model;
    // Models: the model and its triangle meshes below it, parent before children.
    std::vector<ReliefMeshPiece> pieces;
    // Shapes: the points of the first line mesh under it (depth first).
    std::vector<glm::dvec2> contour;
};

// A z range; empty when nothing gave one.
struct ReliefZRange
{
    bool set = false;
    float low = 0.0f;
    float high = 0.0f;
};

// The source toolpaths of a rest machining as the export reads them: the project and the
// source operations with the toolpath values the store keeps for them.
struct ReliefRestSources
{
    gcode::ExportProject project;
    std::vector<gcode::ExportOperation> operations;
};

// The program of the sources as the export writes one only simulated (mode 0, no thumbnail,
// rapids not held to the stock top): the moves the tri-dexel simulation replays. Empty without
// an operation, or when the writers refuse one or a four-axis job is not alone. Any thread.
std::string reliefRestProgram(const ReliefRestSources &sources);

// Makes the simulation one rest run replays its sources on.
using ReliefSimulationFactory = std::function<std::unique_ptr<toolpath::TriDexelSimulation>()>;

// How a rest run waits for its simulation to load and to play: at most limit each, on the
// clock (the steady clock when unset), running pause between two status reads (1 ms of sleep
// when unset) and reading Stop after it.
struct ReliefRestWait
{
    std::chrono::milliseconds limit{std::chrono::minutes(10)};
    std::function<std::chrono::steady_clock::time_point()> clock;
    std::function<void()> pause;
};

// The stock the sources leave: their program (reliefRestProgram) replayed on a simulation the
// factory makes, with dexels as fine as the project's stock allows (0.2 to 0.6 mm), and
// brought from the scene into the work frame of the axis node with that world matrix as the
// hierarchy the rest passes are trimmed by. 0 with the
// stock; kReliefRestFailed, and no stock, without a factory, a program or a simulation, for a
// simulation that fails, outlasts the wait or leaves no mesh; Stop throws JobCancelled. Any
// thread.
std::int32_t simulateReliefRestStock(const ReliefRestSources &sources,
                                     const ReliefSimulationFactory &factory,
                                     const glm::mat4 &nodeWorld, const ReliefRestWait &wait,
                                     JobContext &job,
                                     std::shared_ptr<simulation::BVHImp::BVH> &stock);

// Everything a relief run reads, copied from the record, its tools and the scene.
struct Relief3DInput
{
    toolpath::PathGenParams primary;
    std::vector<toolpath::PathGenParams> furtherTools;
    // The part the passes rest on: every model of the project with triangles (its index list
    // taken whole, or its positions in threes without one). hasPart false: the project has no
    // model or no work frame.
    bool hasPart = false;
    std::vector<ReliefMeshPiece> part;
    // The selection resolved: models and shapes themselves, face sets by their model, once.
    std::vector<ReliefTarget> targets;
    // Grid boundary: the machine grid's rectangle (empty without a grid) and the targets' z
    // range.
    FlaggedContour gridContour;
    ReliefZRange targetsZ;
    // Vector boundary: the z range of the models the vectors bound (face models too for a
    // parallel run).
    ReliefZRange modelsZ;

    // Rest machining (the primary's useReferencePaths with sources named): the source
    // toolpaths, written by reliefRestProgram on the job's thread and simulated on a fresh
    // tri-dexel stock the factory makes there; the stock left bounds the first tool's passes.
    ReliefRestSources restSources;
    ReliefSimulationFactory restSimulation;
    // The current axis node's world matrix: the simulated stock comes back in the scene's
    // frame.
    glm::mat4 nodeWorld{1.0f};
    bool hasNode = false;
    // How long the simulation may take to load and to play (each), and the clock the waits
    // read (the steady clock when unset).
    std::chrono::milliseconds restWait{std::chrono::minutes(10)};
    std::function<std::chrono::steady_clock::time_point()> clock;
};

// Runs the relief (the primary's path kind Offset: rings, else parallel lines; with rest
// machining the source toolpaths' stock simulated first, then parallel lines trimmed by it). The code is kGenerationDone or a ReliefResult, kInvalidRequest (a depth or
// step the passes cannot use) or kGenerationFailed; the passes are by the tool's place in the
// operation's list, and none are kept after a failure. processingTime is the estimate of the
// last pass list made; a part whose index list names a position it does not have fails the
// run. Progress by stages ("k/N" per region), Stop before each tool and between the batches
// of its drops (JobCancelled). Any thread; the input is the caller's.
OperationResult generateRelief3D(const Relief3DInput &input, JobContext &job);

} // namespace cam
