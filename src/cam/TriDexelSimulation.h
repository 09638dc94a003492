#pragma once

// What the relief's rest machining needs of a tri-dexel stock simulation: load a program, play
// it to its end on the simulation's own worker, read its status and take the stock left as a
// triangle mesh. The simulation itself lives elsewhere; the relief runs only talk to this.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace toolpath {

// A snapshot of a tri-dexel simulation, handed to its readers by value.
struct TriDexelStatus
{
    bool loading = false; // parsing the program and creating the stock
    bool ready = false;   // a program is loaded and the stock exists
    bool playing = false; // advancing towards the target move
    // Set by the simulation when it gave up (a program it cannot run); cleared when it
    // becomes ready.
    bool failed = false;
    // Computed only in a reader's copy: ready and not playing.
    bool refreshNeeded = false;
    std::uint64_t currentMove = 0;
    std::uint64_t moveCount = 0;
    std::uint64_t sourceLine = 0;
    std::uint64_t sourceColumn = 0;
    double elapsedSeconds = 0.0;
    std::string statusText = "Ready";
    bool toolKnown = false;
    // Tool kind 0 or 2, tool kind 2 or 3, and two flags of the tool record.
    std::array<std::uint8_t, 4> toolBytes{};
    std::int32_t toolNumber = 0;
    // Three of them diameters (twice the stored radius).
    std::array<float, 6> toolDimensions{};
    glm::vec3 toolPosition{0.0f};
    glm::vec3 stockMin{0.0f};
    glm::vec3 stockMax{0.0f};
    // w first.
    std::array<float, 4> toolOrientation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::mat4 stockTransform{1.0f};
};

// The stock left by a simulation: vertices of position then normal, triangle indices.
struct TriDexelResultMesh
{
    std::vector<std::array<float, 6>> vertices;
    std::vector<std::uint32_t> indices;
};

// One simulation with its worker thread; destroying it stops the worker. Every call is made
// from the thread that created it.
class TriDexelSimulation
{
public:
    virtual ~TriDexelSimulation() = default;
    // Starts parsing the program and creating the stock of cellSize dexels on the worker.
    virtual void load(const std::string &program, float cellSize) = 0;
    // A copy of the status, taken under the simulation's lock.
    virtual TriDexelStatus status() const = 0;
    // Sets the target to the last move and wakes the worker.
    virtual void play() = 0;
    // When a new result is there, copies it into out, clears its availability and answers
    // true.
    virtual bool takeResultMesh(TriDexelResultMesh &out) = 0;
};

} // namespace toolpath
